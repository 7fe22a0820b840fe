/*
 * The sink through which a windowed game client hands each of its notices
 * to the HUD's components in the frame it arrives (chat, game information
 * and kill lines, server messages, flag messages, hit directions, the
 * scope), and the game objects' hooks the HUD takes (control point
 * captures, the soldier's weapon index):
 *
 *     client.views().setSink(hudViewSink());   // a client with a menu host
 *     installHudObjectHooks();                 // once, with the menus
 *
 * Peers' names and texts are cut at the message area's column with their
 * control characters as blanks. Main thread only.
 */
#pragma once

#include "TWMultiPlayer/ClientViews.h"

namespace tovi::tw {

// One program-wide sink; it finds the HUD's components at each notice and
// drops the notice when there are none.
IClientViewSink* hudViewSink();
void installHudObjectHooks();

} // namespace tovi::tw

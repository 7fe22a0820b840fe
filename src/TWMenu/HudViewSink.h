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

#include <functional>

#include "TWMultiPlayer/ClientViews.h"

namespace tovi::tw {

class BuddyList;
class GamePlay;
class HudMessages;

// Where the notices go; a null part drops its notices.
struct HudSinkTargets {
    HudMessages* messages = nullptr;
    GamePlay* gamePlay = nullptr;
    BuddyList* buddies = nullptr;
    std::function<void(bool)> scope;
    std::function<void(int, float)> hitDirection;
};

class HudViewSink final : public IClientViewSink {
public:
    // Asked at every notice: the components may come and go between frames.
    explicit HudViewSink(std::function<HudSinkTargets()> targets) : m_targets(std::move(targets)) {}

    void chatLine(const std::string& text, int32_t sender, bool toAll, bool fromServer) override;
    void serverMessage(const std::string& text) override;
    void playerJoinedTeam(int32_t player, int32_t team) override;
    void vehicleShared(int32_t player, bool entered) override;
    void killLine(int32_t killer, const std::string& weapon, int32_t victim, int32_t kind, bool personal) override;
    void hitDirection(int32_t sector, float strength) override;
    void flagMessage(int32_t type, int32_t player) override;
    void scope(bool on) override;
    void playerLeft(int32_t player) override;
    void hudReset() override;

private:
    std::function<HudSinkTargets()> m_targets;
};

// The bound menu host's components, or none.
HudSinkTargets menuHostTargets();

// One program-wide sink over the menu host's components; it drops the
// notices while there are none.
IClientViewSink* hudViewSink();
void installHudObjectHooks();

} // namespace tovi::tw

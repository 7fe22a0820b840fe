/*
 * The AI's managers as the program holds them: made at program start (the
 * AI module's construction, before any module registers), destroyed by
 * AI.kill and made anew by AI.reset. Everything else reaches each manager
 * through its class's getInstance, which is null while it is gone; the
 * console commands whose target is missing are then not found.
 *
 *     AI::createStartupManagers();   // once, at program start
 *     std::string text = AI::kill();  // "AI shut down."
 *     text = AI::reset();             // "AI reseted."
 */
#pragma once

#include <string>

namespace tovi::tw::AI {

// Information manager, AI console, AI template, plug-in, weapon (6) and kit
// template managers, behaviour manager, AI settings, the query container;
// then the bot placement manager. A failed allocation leaves its holder empty.
void createStartupManagers();

// Empties the managers, then deletes those held here and the AI console.
// Absent managers are skipped, so it may run twice in a row.
std::string kill();

// kill, then makes the held managers and the AI console anew and clears
// the game's AI-level flag.
std::string reset();

} // namespace tovi::tw::AI

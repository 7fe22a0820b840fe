/*
 * Level loading makes the level's objective manager in objective mode and
 * drops the old one otherwise. The manager belongs to the game object
 * module, which installs the maker when it starts:
 *
 *     tw::setObjectiveManagerMaker(&world::makeObjectiveManager);
 */
#pragma once

namespace tovi::tw {

using ObjectiveManagerMaker = void (*)(bool objectiveMode);
void setObjectiveManagerMaker(ObjectiveManagerMaker maker);
// Runs the installed maker; nothing without one.
void makeObjectiveManagerFor(bool objectiveMode);

} // namespace tovi::tw

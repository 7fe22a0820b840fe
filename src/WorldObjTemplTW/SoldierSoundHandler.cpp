/*
 * Creates sound handlers through one program-wide maker function; until a maker is set, creation
 * returns null, which callers must check.
 */
#include "WorldObjTemplTW/SoldierSoundHandler.h"

namespace tovi::kov2::world {

namespace {
SoldierSoundHandlerMaker g_soldierSoundHandlerMaker = nullptr;
} // namespace

void setSoldierSoundHandlerMaker(SoldierSoundHandlerMaker maker) { g_soldierSoundHandlerMaker = maker; }

SoldierSoundHandler* createSoldierSoundHandler()
{
    return g_soldierSoundHandlerMaker != nullptr ? g_soldierSoundHandlerMaker() : nullptr;
}

} // namespace tovi::kov2::world

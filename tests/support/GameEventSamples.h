/*
 * One filled event of every registered game event type, and a level event,
 * for the event tests and the fuzz seeds (written by our own writers).
 *
 *     for (const auto& make : everyGameEventType()) { GameEvent* event = make(); ...; delete event; }
 */
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Math/Vector.h"
#include "TWGame/GameEnums.h"
#include "TWMultiPlayer/GameEvents.h"

namespace halvo::test {

using namespace tovi::tw;
using tovi::kov2::Vec3;

// Returns the event by value, so it can be used alone or copied into a heap event, as the list
// below does. Only the path varies between calls.
inline tovi::tw::GESetLevel levelEvent(const std::string& path)
{
    // The numbers set here differ from each other, so two fields swapped between writing and
    // reading show up. Fields not named keep whatever SetLevelRecord starts with.
    SetLevelRecord level;
    level.levelPath = path;
    level.modName = "Halvo";
    level.value1 = 1;
    level.value3 = 300;
    level.value7 = 7;
    level.timeLimit = 1200;
    level.gamePlayMode = GPM_CQ;
    return GESetLevel(level);
}

// One filled event of every registered type.
inline std::vector<std::function<tovi::tw::GameEvent*()>> everyGameEventType()
{
    // Holds factories, not events: each call allocates a new event that the caller owns, so a test
    // may change or delete one without touching the next. The lambdas return different pointer
    // types, which std::function converts to GameEvent*. The list is written by hand, so a newly
    // registered type is covered only once a line for it is added.
    return {
        [] { return new GEAckEvent(0xdeadbeef); },
        [] { return new GEDebugEvent(-77); },
        [] { return new GESimulation(true, 12.5f); },
        [] { return new GEDestroyObject(513); },
        [] { return new GECreateObject(70000, 17, true, Vec3(1.5f, -2.0f, 3.0f), Vec3(90.0f, 0.0f, -45.0f)); },
        [] { return new GECreateMultipleObjects(12, 100, 15); },
        [] {
            // Filled field by field after default construction. The four ids from netId to kitId
            // run from 1000 to 1003, so reading them in the wrong order gives a visible mismatch;
            // remote and isAI are both true and cannot reveal a swap between them.
            auto* e = new GECreatePlayer();
            e->team = 2;
            e->spawnGroup = 9;
            e->remote = true;
            e->playerId = 254;
            e->netId = 1000;
            e->defaultVehicleId = 1001;
            e->controlledId = 1002;
            e->kitId = 1003;
            e->isAI = true;
            e->setName("Bob");
            return e;
        },
        [] { return new GESetDefaultVehicle(3, 40000); },
        [] { return new GEExitVehicle(true, 5); },
        [] { return new GESetVehicle(4, 333); },
        [] { return new GESetTempCamera(65535); },
        [] { return new GEDestroyPlayer(200); },
        [] { return new GEUpdateRate(15); },
        [] { return new GEConnectionType(CTCable256Kbps); },
        [] { return new GECreatePlayerAck(9); },
        [] { return new GEFlagHolder(true, 11); },
        [] { return new GEHandlePickup(1, 2); },
        [] { return new GEGameStatus(c_gameStatusRestart, "abcd", "Halvo"); },
        [] { return new GEControlPointCaptured(1, 2); },
        [] { return new GEScoreMsg(6, 1, 2, 55555, 3); },
        [] { return new GESpawnRequest(3, 4); },
        [] {
            auto* e = new GEStatsKills();
            e->playerId = 3;
            e->count = 1;
            // The entries differ in both numbers, which tells them apart after a round trip; 65535
            // is the largest value sixteen unsigned bits hold.
            e->entries[0] = {77, 5};
            e->entries[1] = {78, 65535};
            return e;
        },
        [] { return new GEStatsShots(); },
        [] { return new GEStatsHits(); },
        [] { return new GESuicide(); },
        [] { return new GEDatabaseComplete(7, 8); },
        [] { return new GEDatabaseCompleteAck(); },
        [] { return new GESetLevel(levelEvent("Levels/Demo/")); },
        [] { return new GESetTeam(2, 4); },
        [] { return new GESessionId("Halvo M1_ClientID_0"); },
        [] { return new GETriggerObjectSpawner(12); },
        [] { return new GEHitFromPos(7, 128); },
        [] {
            auto* e = new GERemoteCommand();
            // strcpy() checks no size: the buffers must hold the text and its terminator, 7 bytes
            // for this password and 18 for the command. Keep that in mind when changing the
            // samples.
            std::strcpy(e->password, "secret");
            std::strcpy(e->command, "admin.listPlayers");
            return e;
        },
        [] { return new GERadioMessage(513, true, 6); },
        [] {
            auto* e = new GEVote();
            // The first five fields count from 1 to 5, so a shift by one field is noticed. Status
            // and type repeat 4 and 3, and so would not show a mix-up with m_votesNeeded or
            // m_votesNo.
            e->m_voteItem = 1;
            e->m_votesYes = 2;
            e->m_votesNo = 3;
            e->m_votesNeeded = 4;
            e->m_voteCaster = 5;
            e->m_voteTime = 30.0f;
            e->m_voteStatus = 4;
            e->m_voteType = 3;
            return e;
        },
        [] { return new GEMap(true, "Demo", GPM_CTF, "Halvo"); },
        [] { return new GEClientOption(2); },
        [] { return new GEWelcomeLine(-3, "Welcome"); },
        [] { return new GERoundStatus(true, false, 0.5f, 1.25f, 600, 42, true); },
        [] { return new GESetPlayerName("Alice", 8); },
        [] { return new GEEnableGhosting(1600); },
        [] { return new GEServerTime(1200, 61); },
        [] { return new GEScope(3, 900); },
        [] { return new GEPlayerStateCode(3); },
        [] { return new GECheckSumEvent("Objects/", "Tank.con", 0x12345678); },
        [] { return new GEServerInfoEvent("game", "Halvo", "Demo"); },
        [] { return new GEServerInfoEvent2("Halvo M1"); },
        [] {
            // The message is a local of the lambda and is gone once the event is returned.
            ChatMessage message;
            std::strcpy(message.text, "hello there");
            // The text's length without its terminator: 5 + 1 + 5 = 11. The same 11 is passed to
            // the constructor below, so a change of text must update both.
            message.length = 11;
            message.senderId = 3;
            return new GEChatFragment(message, 0, 11, true);
        },
    };
}

} // namespace halvo::test

// The registration of every event type and the pool they share. The pool's
// element is the largest event class (download items included), so that
// every event fits one element.
#include <algorithm>
#include <initializer_list>

#include "TWMultiPlayer/DownloadManager.h"
#include "TWMultiPlayer/GameEvents.h"

namespace tovi::tw {

namespace {

// Gives one maker per event class, built on the first call. Being static it lives until the
// process ends, so the pointer handed to the registry stays valid for as long as the registry is
// in use.
template <class T>
const GameEventMaker* makerOf()
{
    static const GameEventMakerOf<T> maker;
    return &maker;
}

// Works out the size of the biggest class in the list at compile time. The classes must be
// complete types here, which is why the headers that define them are included.
template <class... T>
constexpr size_t largest()
{
    return std::max({sizeof(T)...});
}

// The pool's element size is rounded up to a multiple of this, so that elements laid end to end
// keep the same alignment.
constexpr size_t c_elementAlignment = 16;

// Every class allocated from the pool.
constexpr size_t c_largestEvent =
    std::max({largest<GEAckEvent, GEDebugEvent, GESimulation, GEDestroyObject, GECreateObject,
                      GECreateMultipleObjects, GECreatePlayer, GESetDefaultVehicle, GEExitVehicle, GESetVehicle,
                      GESetTempCamera, GEDestroyPlayer, GEUpdateRate, GEConnectionType, GECreatePlayerAck>(),
              largest<GEFlagHolder, GEHandlePickup, GEGameStatus, GEControlPointCaptured, GEScoreMsg, GESpawnRequest,
                      GEStatsKills, GEStatsShots, GEStatsHits, GESuicide, GEDatabaseComplete,
                      GEDatabaseCompleteAck, GESetLevel, GESetTeam, GESessionId>(),
              largest<GETriggerObjectSpawner, GEHitFromPos, GERemoteCommand, GERadioMessage, GEVote, GEMap,
                      GEClientOption, GEWelcomeLine, GERoundStatus, GESetPlayerName, GEEnableGhosting, GEServerTime,
                      GEScope, GEPlayerStateCode, GECheckSumEvent, GEServerInfoEvent, GEServerInfoEvent2,
                      GEChatFragment>(),
              largest<DownloadItem, DownloadCompletion>()});

// One row of the table below: the id an event type travels under and the maker that creates, and
// clones, its class.
struct Registration {
    GameEventType type;
    const GameEventMaker* maker;
};

// A new event type needs a row here and an entry in c_largestEvent: without the row it can be
// neither sent nor read, and without the entry it might outgrow a pool element. DownloadItem and
// DownloadCompletion count towards the size but have no row in this table.
void registerAll()
{
    using T = GameEventType;
    // Id and class must agree in each row, and the compiler does not check it. sendEvent() finds
    // the maker by the event's own type and readEvent() by the id in the stream, so a mixed-up row
    // would build the wrong class.
    const Registration registrations[] = {
        {T::GEAckEvent, makerOf<GEAckEvent>()},
        {T::GEDebugEvent, makerOf<GEDebugEvent>()},
        {T::GESimulation, makerOf<GESimulation>()},
        {T::GEDestroyObject, makerOf<GEDestroyObject>()},
        {T::GECreateObject, makerOf<GECreateObject>()},
        {T::GECreateMultipleObjects, makerOf<GECreateMultipleObjects>()},
        {T::GECreatePlayer, makerOf<GECreatePlayer>()},
        {T::GESetDefaultVehicle, makerOf<GESetDefaultVehicle>()},
        {T::GEExitVehicle, makerOf<GEExitVehicle>()},
        {T::GESetVehicle, makerOf<GESetVehicle>()},
        {T::GESetTempCamera, makerOf<GESetTempCamera>()},
        {T::GEDestroyPlayer, makerOf<GEDestroyPlayer>()},
        {T::GEUpdateRate, makerOf<GEUpdateRate>()},
        {T::GEConnectionType, makerOf<GEConnectionType>()},
        {T::GECreatePlayerAck, makerOf<GECreatePlayerAck>()},
        {T::GEFlagHolder, makerOf<GEFlagHolder>()},
        {T::GEHandlePickup, makerOf<GEHandlePickup>()},
        {T::GEGameStatus, makerOf<GEGameStatus>()},
        {T::GEControlPointCaptured, makerOf<GEControlPointCaptured>()},
        {T::GEScoreMsg, makerOf<GEScoreMsg>()},
        {T::GESpawnRequest, makerOf<GESpawnRequest>()},
        {T::GEStatsKills, makerOf<GEStatsKills>()},
        {T::GEStatsShots, makerOf<GEStatsShots>()},
        {T::GEStatsHits, makerOf<GEStatsHits>()},
        {T::GESuicide, makerOf<GESuicide>()},
        {T::GEDatabaseComplete, makerOf<GEDatabaseComplete>()},
        {T::GEDatabaseCompleteAck, makerOf<GEDatabaseCompleteAck>()},
        {T::GESetLevel, makerOf<GESetLevel>()},
        {T::GESetTeam, makerOf<GESetTeam>()},
        {T::GESessionId, makerOf<GESessionId>()},
        {T::GETriggerObjectSpawner, makerOf<GETriggerObjectSpawner>()},
        {T::GEHitFromPos, makerOf<GEHitFromPos>()},
        {T::GERemoteCommand, makerOf<GERemoteCommand>()},
        {T::GERadioMessage, makerOf<GERadioMessage>()},
        {T::GEVote, makerOf<GEVote>()},
        {T::GEMap, makerOf<GEMap>()},
        {T::GEClientOption, makerOf<GEClientOption>()},
        {T::GEWelcomeLine, makerOf<GEWelcomeLine>()},
        {T::GERoundStatus, makerOf<GERoundStatus>()},
        {T::GESetPlayerName, makerOf<GESetPlayerName>()},
        {T::GEEnableGhosting, makerOf<GEEnableGhosting>()},
        {T::GEServerTime, makerOf<GEServerTime>()},
        {T::GEScope, makerOf<GEScope>()},
        {T::GEPlayerStateCode, makerOf<GEPlayerStateCode>()},
        {T::GECheckSumEvent, makerOf<GECheckSumEvent>()},
        {T::GEServerInfoEvent, makerOf<GEServerInfoEvent>()},
        {T::GEServerInfoEvent2, makerOf<GEServerInfoEvent2>()},
        {T::GEChatFragment, makerOf<GEChatFragment>()},
    };
    // The numeric value of the enum is the registry key and also the id on the wire, so both peers
    // must use the same values, and these must fit the 7-bit type field.
    for (const Registration& registration : registrations)
        gameEventRegistry::registerMaker(uint32_t(registration.type), registration.maker);
}

} // namespace

// Has to run before events are sent or read, because the manager finds no maker in an empty
// registry. The registry is filled on the first call only, while the pool request at the end is
// made on each call.
void registerGameEventTypes()
{
    // The makers are the same for every game object: the registry is filled
    // once per process, so a second game object logs no repeated ids.
    static const bool registered = [] {
        // Initialisation of a function's static runs once even if several threads arrive together;
        // the others wait until the table is registered.
        registerAll();
        return true;
    }();
    (void)registered;
    // Integer division rounds the size up to the next multiple of 16: 100 bytes become 115 / 16 *
    // 16 = 112, while 96 stays 96.
    createGameEventPool((c_largestEvent + c_elementAlignment - 1) / c_elementAlignment * c_elementAlignment);
}

} // namespace tovi::tw

/*
 * ServerPlayers: the game server's players and what they do for
 * themselves. It makes players (the common creation with a free camera and
 * a network id, the server's own players, a client's remote player),
 * destroys, renames and moves them between teams; answers their requests
 * (team-kill answers, suicide, the external camera) and announces default
 * vehicles and triggered object spawners; and moves players in and out of
 * vehicles and between seats. The server hands the part out for the
 * player-move interface, whose references and other ids are the server's.
 * It reaches the connections, the rounds and the messages through the host
 * that owns it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "Engine/Math/Vector.h"
#include "Engine/World/IGame.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::kov2::io {
class PlayerInput;
}
namespace tovi::kov2::rend {
class IRenderView;
}
namespace tovi::kov2::world {
class IObject;
class IPlayer;
}

namespace tovi::tw {

class ServerHost;

class ServerPlayers final : public ServerPart<kov2::world::IServerPlayers> {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    static constexpr size_t c_maxPlayerNameChars = 23;

    // What the players need of the parts above them: the rounds spawn and kill,
    // the administration bans a team killer who leaves. The game server sets
    // them once, at its construction.
    struct Hooks {
        std::function<bool(IPlayer* player)> spawnPlayer;
        std::function<void(IPlayer* player, bool noMessage)> killPlayer;
        std::function<void(IPlayer* player)> banTeamKillerOnLeave;
    };

    explicit ServerPlayers(ServerHost& host) : ServerPart(host) {}
    ServerPlayers(const ServerPlayers&) = delete;
    ServerPlayers& operator=(const ServerPlayers&) = delete;
    ~ServerPlayers() = default;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }


    // ---- players (ServerPlayers.cpp) ----
    // The common creation: name (cut, made unique), team, network id and free camera. Null when refused.
    IPlayer* addPlayer(const std::string& name, int32_t team, int32_t id, const Vec3& position, const Vec3& rotation,
                       bool ai);
    // A player the server makes itself (the local player, a bot): ids from 255 down; -1 when refused.
    int32_t CreatePlayer(const std::string& name, int32_t team, kov2::rend::IRenderView* view, const Vec3& rotation,
                         bool ai);
    // Adds a player played on this machine (CreatePlayer); its id counts down from 255. -1 when refused.
    int32_t addLocalPlayer(const std::string& name, int32_t team);
    // Destroys the player of the id; an unknown id does nothing.
    void removeLocalPlayer(int32_t playerId);
    // A bot player with the kit value, spawned at once in the team's group
    // that the bot spawner chooses; -1 when refused (the AI does not run).
    int32_t createAIPlayer(const std::string& name, int32_t team, int32_t kit, const Vec3& rotation);
    // A bot player that waits in its free camera; -1 when refused.
    int32_t createUnspawnedAIPlayer(const std::string& name, int32_t team);
    // A client's request: one player per connection.
    void createRemotePlayer(int32_t connectionId, const std::string& name, int32_t team);
    bool destroyPlayer(IPlayer* player);
    bool changePlayerName(int32_t playerId, const std::string& name);
    void setTeam(IPlayer* player, int32_t team);
    int32_t getHumanPlayers() const { return m_humanPlayers; }
    int32_t getAllPlayers() const { return m_allPlayers; }
    // Ill-formed UTF-8 replaced, control and format characters, '"' and '\\'
    // dropped (cleanNameCharacters), blanks around it trimmed, at most 23 bytes
    // cut at a character boundary; an empty result is the default name.
    static std::string cleanPlayerName(const std::string& name);
    // The name's first c_maxPlayerNameChars bytes, fewer where that would split a UTF-8
    // character; a longer name is cut with a Warning.
    static std::string cutPlayerName(const std::string& name);
    static std::string trimBlanks(const std::string& name);
    // The localised "DEFAULT_PLAYER_NAME".
    static std::string defaultPlayerName();

    // ---- players' requests (ServerRequests.cpp) ----
    // The victim's answer to his last team killer, who must still be in the
    // game: forgiving (only without punish mode) takes back his team kill,
    // punishing (only in punish mode) adds one and may kick him. Either way
    // the victim forgets him.
    void tkForgive(IPlayer* victim);
    void tkPunish(IPlayer* victim);
    // Only while playing: a living player (-1 the local one) scores a team kill and dies.
    bool suicide(int32_t playerId);
    // The player's camera views from the object with that network id (mode
    // 17), which must be part of the vehicle he is in; no such object brings
    // his earlier view back.
    void externalCamera(int32_t cameraObjectId, int32_t playerId);
    bool hasSavedCameraMode(int32_t playerId) const { return m_savedCameraModes.count(playerId) != 0; }
    // Every connection hears the object (a soldier spawned, a free camera after
    // death) is now the player's default vehicle; nothing without a network id.
    void announceDefaultVehicle(IPlayer* player, IObject* object);
    // Every ready client and, with a local player, this machine trigger the spawner at that index.
    void triggerObjectSpawner(int32_t index);

    // ---- vehicles: entering, leaving, using and changing seats (VehicleActions.cpp) ----
    // The player takes the position the object belongs to; false without one
    // or without a networkable to announce.
    bool putPlayerInVehicle(IPlayer* player, IObject* object, bool isDefault, bool isFake);
    // The player leaves his vehicle for his soldier; false without a vehicle.
    bool takePlayerOutOfVehicle(IPlayer* player, bool isFake);
    // Out of his vehicle and into the object (a weapon's vehicle projectile,
    // an ejection seat); false when he could not enter.
    bool movePlayerIntoObject(IPlayer* player, IObject* object) override;
    // Enters the nearest vehicle on foot, leaves the current one inside; once a second at most.
    void useVehicle(IPlayer* player, bool bot);
    // Moves the player to the vehicle's position with that id when it is free.
    bool changeSeat(IPlayer* player, int32_t positionId);
    // The use key, and in a vehicle the menu keys 1 to 9 as seat changes.
    void handleVehicleKeys(IPlayer* player, const kov2::io::PlayerInput& input);

private:
    Hooks m_hooks;
    int32_t m_humanPlayers = 0;
    int32_t m_allPlayers = 0;
    // The server's own players made so far: the next one's id is 255 minus this.
    int32_t m_createdPlayers = 0;
    // The camera mode the external camera replaced, by player id; dropped when the player goes.
    std::map<int32_t, int32_t> m_savedCameraModes;
};

} // namespace tovi::tw

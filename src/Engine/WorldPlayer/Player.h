/*
 * The engine's player (class 50151, "tovi.kov2.world.Player.Standard"): a
 * named, numbered participant that may sit in one entry point of a vehicle
 * and hands its input to what it sits in. The player manager creates
 * players through the class registry; the game's player class derives from
 * PlayerBase and fills the slots the engine leaves empty (flags A and B,
 * control input):
 *
 *     IPlayer* p = world::playerManager->createPlayer(Player::c_classId, "Ann", -1);
 *     if (p->setVehicle(jeep, -1))
 *         ICamera* view = p->getCamera();      // the vehicle's camera for the seat
 *
 * setVehicle with no object takes the player out of his seat. The player
 * names his entry point, vehicle and camera by object id and looks them up
 * on each use, so a deleted vehicle is simply gone for him; an entry point
 * that keeps its occupant lets him out when it is destroyed.
 *
 * A player saves itself as the console lines that create it again.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"

namespace tovi::kov2::world {

class IEntryPoint;

class PlayerBase : public RefCounted<IPlayer, ObjectSaver> {
public:
    static constexpr uint32_t c_classId = 50151;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.Player.Standard";

    PlayerBase() = default;
    PlayerBase(const PlayerBase&) = delete;
    PlayerBase& operator=(const PlayerBase&) = delete;

    int32_t getClassId() override { return c_classId; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() const override { return m_name; }
    void setFlags(PlayerFlags flags) override { m_flags = (m_flags | flags.set) & ~flags.clear; }
    bool testFlags(PlayerFlags flags) override;
    void handleControlInput(float, int32_t) override {}
    int32_t getInputId() override { return m_inputId; }
    void setInputId(int32_t inputId) override { m_inputId = inputId; }
    void handlePlayerInput(const io::PlayerInput* input, float dt) override;
    ICamera* getCamera() override;
    IObject* getVehicle() override;
    bool setVehicle(IObject* object, int32_t inputId) override;
    int32_t getSeat() override { return m_seat; }
    int32_t getId() override { return m_id; }
    void setId(int32_t id) override;
    void setFlagA(bool) override {}
    bool getFlagA() override { return false; }
    void setFlagB(bool) override {}
    bool getFlagB() override { return false; }
    void setLeftVehicleId(int32_t objectId) override { m_leftVehicleId = objectId; }
    int32_t getLeftVehicleId() override { return m_leftVehicleId; }
    void setLeftVehicleTime(double time) override { m_leftVehicleTime = time; }
    double getLeftVehicleTime() override { return m_leftVehicleTime; }

    // "Player.create <class> <name>", then the AI and network lines that apply.
    bool save(IStream* stream) override;

    IEntryPoint* getEntryPoint();

protected:
    ~PlayerBase() override = default;

private:
    // Leaves the occupied entry point; false when it refuses.
    bool leaveEntryPoint();
    void clearVehicle();

    uint32_t m_flags = 0;
    std::string m_name;
    // Object ids, 0 for none: the object manager owns the objects, which
    // may go at any time.
    uint32_t m_entryPointId = 0;
    uint32_t m_vehicleId = 0;
    uint32_t m_cameraId = 0;
    int32_t m_seat = -1;
    int32_t m_inputId = 0;
    int32_t m_id = -1;
    int32_t m_leftVehicleId = -1;
    double m_leftVehicleTime = 0.0;
};

class Player final : public PlayerBase {
protected:
    ~Player() override = default;
};

} // namespace tovi::kov2::world

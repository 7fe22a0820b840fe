/*
 * Keeps one player's seat, team, counters and flags, and mirrors the network part of them in a
 * ring of 16 state records. On the sending side takeSnapshot compares a new record with the one
 * before to get a change mask, and writeState sends the masked fields of that record, so the
 * snapshot must come first. On the receiving side readState starts from a copy of the previous
 * record, overwrites the fields that arrived, and applyRecord carries them into the player.
 * setVehicle is the path for seats: it sends the events, sets the position and rebuilds the list
 * of owned objects.
 */
#include "TWGame/TWPlayer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/BitStream.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/IoNetwork/NetworkStats.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/PlayerAction.h"

namespace tovi::tw {

using namespace kov2;
using namespace kov2::world;


namespace {

constexpr const char* c_twPlayerSource = "TWMainNewRend\\TWPlayer";

// Object events a vehicle receives from the player in it.
constexpr int32_t c_eventPlayerEntered = 2;
constexpr int32_t c_eventPlayerLeft = 3;
constexpr int32_t c_eventStart = 4;
constexpr int32_t c_eventStop = 5;

constexpr int32_t c_mouseLookInputMode = 1;
constexpr int32_t c_maxScoreMagnitude = 0x7FFF;
constexpr int32_t c_maxPing = 1023;

// A float as the wire's integer; huge and non-finite values stay inside int
// so that the ranged write reports them rather than the conversion.
int32_t wireInt(float value)
{
    // The negated test is also true for a NaN, which fails every ordered comparison: NaN gives 0,
    // and anything at or below -1.0e9 gives the floor. Converting a NaN or a float beyond the
    // range of int directly is undefined behaviour.
    if (!(value > -1.0e9f))
        return value != value ? 0 : -1000000000;
    return value < 1.0e9f ? static_cast<int32_t>(value) : 1000000000;
}

IPositionState* positionStateOf(IPlayerControlObject* position)
{
    return queryInterfaceAs<IPositionState>(position);
}

bool sameTeamAsLocalPlayer(int32_t team)
{
    // Without a player manager, or without a local player of this class, no team matches.
    TWPlayer* local = playerManager != nullptr ? TWPlayer::from(playerManager->getLocalPlayer()) : nullptr;
    return local != nullptr && local->getTeam() == team;
}

void increment(TemplateCountMap& map, int32_t templateId) { ++map[templateId]; }

// A 16-bit count stops at its top rather than wrapping to none.
void countUpTo16Bits(TemplateCountMap& map, int32_t templateId)
{
    // operator[] creates a missing entry at 0, so the first call leaves 1; at 65535 further calls
    // change nothing.
    uint16_t& count = map[templateId];
    if (count < UINT16_MAX)
        ++count;
}

// The eight byte-sized counters in wire order; their mask bits run up from SBDeaths.
template <class Counters>
auto byteCounters(Counters& c)
{
    // Const counters give pointers to const for writing and comparing, mutable ones give pointers
    // that can be read into. Entry i belongs to bit SBDeaths << i: defences is entry 3, and bit 3
    // shifted by 3 is bit 6, SBDefences. Reordering the list changes both the wire order and the
    // meaning of the bits.
    return std::array{&c.deaths,     &c.kills,              &c.captures, &c.defences,
                      &c.objectives, &c.objectiveTeamKills, &c.attacks,  &c.teamKills};
}

bool writeRanged(BitStream& stream, int32_t value, uint32_t max)
{
    // A negative value turns into a huge unsigned one, -1 into 4294967295, so it falls outside the
    // range just like a value that is too large.
    return stream.writeRange(static_cast<uint32_t>(value), 0, max);
}

// Sign and a 15-bit magnitude; a larger magnitude is a range error, not a
// silently shortened score.
void writeScore(BitStream& stream, int32_t score)
{
    // A score of 40000 goes to a range write that ends at 32767 and so raises the error writeState
    // checks for; -200 goes out as a signed 16-bit value. Subtracting from 0u gets the magnitude
    // without overflow even for the lowest int32_t.
    if (score < -c_maxScoreMagnitude || score > c_maxScoreMagnitude)
        stream.writeRange(score < 0 ? 0u - static_cast<uint32_t>(score) : static_cast<uint32_t>(score), 0,
                          c_maxScoreMagnitude);
    else
        stream.writeSignedInt(score, 16);
}

} // namespace

TWPlayer::TWPlayer() : m_history(new StateRecord[c_historySize])
{
    // A failed allocation gives null here instead of throwing, so the player is still created and
    // getActionBuffer answers null.
    m_actionBuffer.reset(new (std::nothrow) ActionBuffer());
    if (m_actionBuffer == nullptr)
        DebugMessage(DTError, c_twPlayerSource, __LINE__) << "Failed to create actionBuffer";
    // Slot 0 becomes the base that the first takeSnapshot compares with. fillRecord leaves the
    // team alone, hence the extra line.
    fillRecord(m_history[0]);
    m_history[0].team = m_team;
    m_historyCount = 1;
}

// Defined here, where ActionBuffer is a complete type: the header just declares it, and unique_ptr
// needs the full type to delete it.
TWPlayer::~TWPlayer()
{
    // The owned objects go before the other members.
    m_owned.clear();
}

TWPlayer* TWPlayer::from(IPlayer* player)
{
    // The class id does the work of a dynamic_cast: the downcast is made just for an object that
    // reports this class.
    return player != nullptr && player->getClassId() == static_cast<int32_t>(c_classId) ? static_cast<TWPlayer*>(player)
                                                                                        : nullptr;
}

IBase* TWPlayer::queryInterface(uint32_t iid)
{
    // With several base classes the interfaces can sit at different addresses inside the object,
    // so each case casts to the exact one asked for. IBase answers with the IPlayer pointer. No
    // reference is added here.
    switch (iid) {
    case IBase::c_iid:
    case IPlayer::c_iid:
        return static_cast<IPlayer*>(this);
    case ObjectSaver::c_iid:
        return static_cast<ObjectSaver*>(this);
    case Networkable::c_iid:
        return static_cast<Networkable*>(this);
    case IGamePlayer::c_iid:
        return static_cast<IGamePlayer*>(this);
    case IPlayerRoundStats::c_iid:
        return static_cast<IPlayerRoundStats*>(this);
    default:
        return nullptr;
    }
}

void TWPlayer::setName(const std::string& name)
{
    if (playerManager != nullptr) {
        // The lookup can also find this same player, so setting the name he already has changes
        // nothing.
        if (playerManager->getPlayerByName(name) != nullptr)
            return;
        // The manager re-indexes the player and stores the name through us.
        if (playerManager->renamePlayer(this, name))
            return;
    }
    // Reached without a manager, or when the manager declines the rename; the base then stores the
    // name directly.
    PlayerBase::setName(name);
}

void TWPlayer::handlePlayerInput(const io::PlayerInput* input, float dt)
{
    IObject* vehicle = m_vehicle.get();
    if (vehicle == nullptr || input == nullptr)
        return;
    IPositionState* state = positionStateOf(getPosition());
    // The input passes unchanged when he controls his own body or when his position is not in the
    // mouse-look mode.
    if (vehicle == getBodyObject() || state == nullptr || state->getInputMode() != c_mouseLookInputMode) {
        vehicle->handlePlayerInput(this, input, dt);
        return;
    }
    // The caller's input is const, so the axes are cleared in a copy. While mouse look is active
    // the look axes stay and pitch, roll and yaw become 0; otherwise the look axes become 0 and
    // the steering stays.
    io::PlayerInput copy = *input;
    if (copy.isActive(io::PIMouseLook)) {
        copy.values[io::PIPitch] = 0.0f;
        copy.values[io::PIRoll] = 0.0f;
        copy.values[io::PIYaw] = 0.0f;
    } else {
        copy.values[io::PIMouseLookX] = 0.0f;
        copy.values[io::PIMouseLookY] = 0.0f;
    }
    vehicle->handlePlayerInput(this, &copy, dt);
}

ICamera* TWPlayer::getCamera()
{
    IPlayerControlObject* position = getPosition();
    return position != nullptr ? position->getCurrentCamera() : nullptr;
}

void TWPlayer::setPosition(IPlayerControlObject* position) { m_position = asObject(position); }

void TWPlayer::setConnected(bool connected)
{
    m_connected = connected;
    // Clearing the flag keeps the time of the last connection.
    if (connected)
        m_connectTime = kov2::io::getTime();
}

void TWPlayer::setRenderView(kov2::rend::IRenderView* view)
{
    // The reference is added before the old view is let go, so setting the same view again cannot
    // drop its last reference.
    if (view != nullptr)
        view->addRef();
    m_renderView = kov2::RefPtr<kov2::rend::IRenderView>(view);
}

bool TWPlayer::setVehicle(IObject* object, int32_t seat)
{
    // Null both when he has no vehicle and when it was deleted under him; the stored id, compared
    // with 0 below, tells the two apart.
    IObject* current = m_vehicle.get();
    // A vehicle deleted under him still needs letting go of (its id, his position, his ownerships).
    if ((object != nullptr && object == current && seat == m_seat) || (object == nullptr && m_vehicle.id() == 0))
        return true;
    auto* control = static_cast<IPlayerControlObject*>(object != nullptr ? findPlayerControlObject(object) : nullptr);
    // An object without a player control object, or with one that has no positions, is handled
    // like null: he ends up without vehicle and position.
    if (control != nullptr && !control->getPositions().empty()) {
        if (current != nullptr) {
            current->handleEvent(c_eventStop, static_cast<IPlayer*>(this));
            current->handleEvent(c_eventPlayerLeft, static_cast<IPlayer*>(this));
        }
        // Seat and vehicle are stored before the events go out, so a handler that asks the player
        // finds the new vehicle.
        m_seat = seat;
        m_vehicle = object;
        object->handleEvent(c_eventPlayerEntered, static_cast<IPlayer*>(this));
        object->handleEvent(c_eventStart, static_cast<IPlayer*>(this));
        setPosition(control->getPositions().begin()->second);
    } else {
        m_vehicle.reset();
        m_position.reset();
    }
    // Old ownerships end before new ones are taken. On a change of seat within one vehicle the
    // same objects get owner -1 first and then his id again; in the other order they would be left
    // without an owner.
    clearOwnership();
    // The enter events may have taken the vehicle out of the world.
    if (IObject* vehicle = m_vehicle.get())
        takeOwnership(vehicle, true);
    return true;
}

void TWPlayer::clearOwnership()
{
    for (RefPtr<IObject>& object : m_owned) {
        if (auto* ownership = queryInterfaceAs<IObjectOwnership>(object.get()))
            ownership->setOwnerId(-1);
        object.reset();
    }
    m_owned.clear();
}

// The vehicle itself, then the soldiers and flags below it that are no
// position of their own. Owned objects are referenced: one may be destroyed
// before the player gives it up.
void TWPlayer::takeOwnership(IObject* object, bool root)
{
    bool owned = root || ((hasTemplateClass(object, c_templateClassSoldier) ||
                           hasTemplateClass(object, c_templateClassFlag)) &&
                          object->queryInterface(IPlayerControlObject::c_iid) == nullptr);
    if (owned) {
        if (auto* ownership = queryInterfaceAs<IObjectOwnership>(object)) {
            ownership->setOwnerId(getId());
            m_owned.push_back(RefPtr<IObject>::share(object));
        }
    }
    // The walk goes on below objects that were not taken, so a flag under a soldier with a
    // position of his own is still found.
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        takeOwnership(child, false);
}

bool TWPlayer::save(IStream* stream)
{
    if (stream == nullptr)
        return false;
    // The script is built whole and written in one call, and a short write makes the answer false.
    // The two optional lines follow the base player's flags, not m_isAi and m_isRemote.
    std::string className =
        playerManager != nullptr ? playerManager->getPlayerClassName(getClassId()) : "UnknownPlayerClass";
    std::string text = "TWPlayer.create " + className + " " + getName() + "\n";
    if (testFlags(c_playerIsAi))
        text += "TWPlayer.isAi 1\n";
    if (testFlags(c_playerIsNetwork))
        text += "TWPlayer.isNetwork 1\n";
    return stream->write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}

void TWPlayer::getRankingKeys(int32_t& key1, int32_t& key2, int32_t& key3, float& key4)
{
    key1 = m_counters.score;
    key2 = m_counters.kills;
    key3 = m_counters.deaths;
    key4 = m_playStartTime;
}

PlayerRoundStats TWPlayer::getRoundStats()
{
    PlayerRoundStats stats;
    // Either mark is enough: the one set through setFlagB or the base player's flag.
    stats.isAi = m_isAi || testFlags(c_playerIsAi);
    stats.team = m_team;
    stats.score = m_counters.score;
    stats.kills = m_counters.kills;
    stats.deaths = m_counters.deaths;
    stats.teamKills = m_counters.teamKills;
    stats.captures = m_counters.captures;
    stats.attacks = m_counters.attacks;
    stats.defences = m_counters.defences;
    stats.objectives = m_counters.objectives;
    stats.objectiveTeamKills = m_counters.objectiveTeamKills;
    return stats;
}

void TWPlayer::setTeam(int32_t team)
{
    if (team <= 0)
        DebugMessage(DTAssert, c_twPlayerSource, __LINE__, "value > 0") << team;
    // Must be compared before m_team is overwritten. Going from team 1 to 2 turns a group of 5
    // into 0; setting team 2 again keeps the group.
    if (team != m_team)
        m_spawnGroup = 0;
    m_team = team;
}

void TWPlayer::setCameraObject(IObject* object)
{
    // The control object takes the player before the camera refers to the object. An object
    // without one is just stored, and null clears the camera.
    if (object != nullptr)
        if (auto* control = static_cast<IPlayerControlObject*>(findPlayerControlObject(object)))
            control->enter(this, 0);
    m_cameraObject = object;
}

void TWPlayer::setReady(bool ready)
{
    m_ready = ready;
    if (ready)
        m_readyTime = io::getTime();
}

void TWPlayer::setCall(bool called, bool& call, double& callTime)
{
    // Withdrawing a call works for any team. A new call from another team leaves flag and time as
    // they were, and a repeated call from the local player's team restarts the time.
    if (!called) {
        call = false;
        callTime = 0.0;
    } else if (sameTeamAsLocalPlayer(m_team)) {
        call = true;
        callTime = gameTime();
    }
}

void TWPlayer::setCalledForMedic(bool called) { setCall(called, m_medicCall, m_medicCallTime); }

void TWPlayer::setCalledForRepairs(bool called) { setCall(called, m_repairCall, m_repairCallTime); }

// Stops at zero: 0.25 seconds left and a dt of 0.5 give 0, not -0.25.
void TWPlayer::countDown(float dt) { m_countDown = std::max(0.0f, m_countDown - dt); }

void TWPlayer::setFire(bool fire, bool altFire)
{
    m_fire = fire;
    m_altFire = altFire;
}

// The cap equals the top of the range writeState uses for the ping, so 2500 is kept as 1023 and
// can still be sent.
void TWPlayer::setPing(int32_t milliseconds) { m_ping = std::min(milliseconds, c_maxPing); }

void TWPlayer::addVehicleDestroyed(int32_t templateId)
{
    // Both sets count each event; resetStatistics empties m_round, while m_total outlasts the
    // round. The two bullet counters below follow the same pattern.
    increment(m_round.vehiclesDestroyed, templateId);
    increment(m_total.vehiclesDestroyed, templateId);
}

void TWPlayer::addBulletFired(int32_t templateId)
{
    increment(m_round.bulletsFired, templateId);
    increment(m_total.bulletsFired, templateId);
}

void TWPlayer::addBulletGivingDamage(int32_t templateId)
{
    increment(m_round.bulletsGivingDamage, templateId);
    increment(m_total.bulletsGivingDamage, templateId);
}

void TWPlayer::addWeaponKill(int32_t weapon) { countUpTo16Bits(m_game.killsByWeapon, weapon); }

void TWPlayer::addWeaponShot(int32_t weapon) { countUpTo16Bits(m_game.shotsByWeapon, weapon); }

void TWPlayer::resetStatistics()
{
    // m_total and m_game.gameCounters are left alone on purpose of scope: they cover more than one
    // round. The times go back to their initial values.
    m_counters = PlayerRoundCounters();
    m_round = PlayerTemplateCounters();
    m_game.killsByWeapon.clear();
    m_game.shotsByWeapon.clear();
    m_game.hitsByWeapon.clear();
    m_game.lastVehicleUseTime = -99999.0;
    m_game.roundSpawns = 0;
    m_playStartTime = -99999.0f;
    m_game.hudTimer = 0.0f;
    m_timeOutside = 0.0f;
}

float TWPlayer::getVehicleHp()
{
    IArmor* armor = armorOf(m_vehicle.get());
    return armor != nullptr ? armor->getHitPoints() : -1.0f;
}

void TWPlayer::setVehicleHp(float hitPoints)
{
    if (IArmor* armor = armorOf(m_vehicle.get()))
        armor->setHitPoints(hitPoints);
}

// ---- network state ----

void TWPlayer::fillRecord(StateRecord& record)
{
    // Values are stored in the form the wire carries, with whole seconds and a spawn group in
    // range. Since the timers are rounded here, takeSnapshot sees them change once a second: spawn
    // timers of 12.9 and 12.1 both give 12, and the initial -1 gives 0. Team and time stamp are
    // left to the caller.
    record.counters = m_counters;
    record.spawnGroup = m_spawnGroup >= 0 && m_spawnGroup <= c_maxSpawnGroup ? m_spawnGroup : 0;
    // Cleared first, so that a player without a position reports state 0 and no flag instead of
    // what the reused ring slot held.
    record.positionState = 0;
    record.positionFlag = false;
    if (IPositionState* state = positionStateOf(getPosition()))
        state->getState(record.positionState, record.positionFlag);
    record.flagA = m_flagA;
    record.medicCall = m_medicCall;
    record.fire = m_fire;
    record.altFire = m_altFire;
    record.ping = m_ping;
    record.spawnTimer = m_spawnTimer > 0.0f ? wireInt(m_spawnTimer) : 0;
    record.timeOutside = wireInt(std::floor(m_timeOutside));
    std::copy(std::begin(m_bytes), std::end(m_bytes), std::begin(record.bytes));
    record.lastByte = m_lastByte;
    record.ready = m_ready;
}

uint32_t TWPlayer::takeSnapshot()
{
    // Each call advances the ring, slot 15 being followed by slot 0, and so sets a new base for
    // the next comparison, even if the caller throws the mask away.
    const StateRecord& old = m_history[m_current];
    m_current = (m_current + 1) % c_historySize;
    StateRecord& now = m_history[m_current];
    fillRecord(now);
    // fillRecord leaves these two out; without the copy the slot would keep what it held from an
    // earlier use.
    now.team = old.team;
    now.timeStamp = old.timeStamp;

    // The spawn group is compared as the player holds it, so that one out
    // of range is flagged on every snapshot though it travels as 0.
    uint32_t mask = m_spawnGroup != old.spawnGroup ? uint32_t(SBSpawnGroup) : 0u;
    auto flag = [&mask](bool changed, uint32_t bit) {
        if (changed)
            mask |= bit;
    };
    flag(now.flagA != old.flagA, SBFlagA);
    const auto nowCounters = byteCounters(now.counters);
    const auto oldCounters = byteCounters(old.counters);
    // If kills go from 4 to 5 while fire is switched on, i = 1 gives SBDeaths << 1 = 0x10 and
    // SBFire adds 0x4000, so the mask becomes 0x4010.
    for (size_t i = 0; i < nowCounters.size(); ++i)
        flag(*nowCounters[i] != *oldCounters[i], SBDeaths << i);
    flag(now.counters.score != old.counters.score, SBScore);
    flag(now.medicCall != old.medicCall, SBMedicCall);
    flag(now.spawnTimer != old.spawnTimer, SBSpawnTimer);
    flag(now.fire != old.fire, SBFire);
    flag(now.altFire != old.altFire, SBAltFire);
    flag(now.ping != old.ping, SBPing);
    flag(now.positionState != old.positionState || now.positionFlag != old.positionFlag, SBPositionState);
    flag(now.timeOutside != old.timeOutside, SBTimeOutside);
    flag(now.bytes[0] != old.bytes[0], SBByte0);
    flag(now.bytes[1] != old.bytes[1], SBByte1);
    flag(now.bytes[2] != old.bytes[2], SBByte2);
    flag(now.lastByte != old.lastByte, SBLastByte);
    // The ready flag has no bit and adds nothing to the mask, because writeState puts it into each
    // record.
    return mask;
}

bool TWPlayer::writeState(BitStream& stream, uint32_t mask)
{
    // Bits without a field are dropped before the mask is written, so the mask on the wire names
    // exactly the fields that follow.
    mask &= SBAll;
    const StateRecord& r = m_history[m_current];
    const PlayerRoundCounters& c = r.counters;
    const uint32_t start = stream.getBitPosition();
    stream.writeUInt(mask, c_maskBits);
    // From here on the order of the fields is the wire format and must match readState. It is not
    // the order of the bits: the spawn timer, bit 13, comes after the ping, bit 16.
    if (mask & SBSpawnGroup)
        writeRanged(stream, r.spawnGroup, c_maxSpawnGroup);
    if (mask & SBFlagA)
        stream.writeBool(r.flagA);
    const auto counters = byteCounters(c);
    for (size_t i = 0; i < counters.size(); ++i)
        if (mask & (SBDeaths << i))
            writeRanged(stream, *counters[i], 255);
    if (mask & SBScore)
        writeScore(stream, c.score);
    if (mask & SBMedicCall)
        stream.writeBool(r.medicCall);
    if (mask & SBFire)
        stream.writeBool(r.fire);
    if (mask & SBAltFire)
        stream.writeBool(r.altFire);
    if (mask & SBPing)
        writeRanged(stream, r.ping, c_maxPing);
    if (mask & SBSpawnTimer)
        writeRanged(stream, r.spawnTimer, 127);
    if (mask & SBPositionState) {
        writeRanged(stream, r.positionState, c_positionStates - 1);
        stream.writeBool(r.positionFlag);
    }
    if (mask & SBTimeOutside)
        writeRanged(stream, r.timeOutside, 255);
    for (int i = 0; i < 3; ++i)
        if (mask & (SBByte0 << i))
            writeRanged(stream, r.bytes[i], 255);
    if (mask & SBLastByte)
        writeRanged(stream, r.lastByte, 255);
    stream.writeBool(r.ready);
    // Errors of all the writes above are looked for once, after the last field. Bits already
    // written are not taken back here, and a failed record is left out of the statistics.
    if (stream.isError()) {
        stream.clearError();
        return false;
    }
    io::NetworkStats::addWritten(io::NSPlayer, stream.getBitPosition() - start);
    return true;
}

TWPlayer::StateRecord& TWPlayer::advanceForRead(bool reset)
{
    // A reset makes the latest record slot 0 and the whole history. Its values are kept, since the
    // packet may carry just some of the fields.
    if (reset) {
        if (m_current != 0)
            m_history[0] = m_history[m_current];
        m_current = 0;
        m_oldest = 0;
        m_historyCount = 1;
        return m_history[0];
    }
    // A full ring gives up its oldest record for the new one: with current 15 and oldest 0, the
    // oldest becomes 1, the new record goes to slot 0 and the count ends at 16 again.
    if (m_historyCount == c_historySize) {
        m_oldest = (m_oldest + 1) % c_historySize;
        --m_historyCount;
    }
    ++m_historyCount;
    const int previous = m_current;
    m_current = (m_current + 1) % c_historySize;
    // A packet names just the flagged fields, so the new record begins as a copy of the previous
    // one and the rest keep their values.
    m_history[m_current] = m_history[previous];
    return m_history[m_current];
}

void TWPlayer::readState(BitStream& stream, float timeStamp, bool reset)
{
    const uint32_t start = stream.getBitPosition();
    // While m_awaitingFirstRead is set, the read counts as a reset even if the caller did not ask
    // for one.
    StateRecord& r = advanceForRead(reset || m_awaitingFirstRead);
    m_awaitingFirstRead = false;
    r.timeStamp = timeStamp;

    // Fields are taken one by one: one that fails (short packet, value out
    // of range) ends the read, and only those before it are applied.
    uint32_t applied = 0;
    bool ready = r.ready;
    bool ok = true;
    // Once ok is false, later fields are skipped without touching the stream, as the position of
    // their bits can no longer be relied on. So applied can end up smaller than mask.
    auto field = [&](uint32_t mask, uint32_t bit, auto read) {
        if (!ok || (mask & bit) == 0)
            return;
        read();
        ok = !stream.isError();
        if (ok)
            applied |= bit;
    };
    // The target is written after the error check, so a refused value leaves the previous one in
    // the record.
    auto ranged = [&stream](int32_t& target, uint32_t max) {
        int32_t value = static_cast<int32_t>(stream.readRange(0, max));
        if (!stream.isError())
            target = value;
    };
    const uint32_t mask = stream.readUInt(c_maskBits) & SBAll;
    // If the mask itself cannot be read, no field is taken, whatever bits the variable holds.
    ok = !stream.isError();
    PlayerRoundCounters& c = r.counters;
    field(mask, SBSpawnGroup, [&] { ranged(r.spawnGroup, c_maxSpawnGroup); });
    field(mask, SBFlagA, [&] { r.flagA = stream.readBool(); });
    const auto counters = byteCounters(c);
    for (size_t i = 0; i < counters.size(); ++i)
        field(mask, SBDeaths << i, [&] { ranged(*counters[i], 255); });
    field(mask, SBScore, [&] {
        int32_t score = stream.readSignedInt(16);
        if (!stream.isError())
            c.score = score;
    });
    field(mask, SBMedicCall, [&] { r.medicCall = stream.readBool(); });
    field(mask, SBFire, [&] { r.fire = stream.readBool(); });
    field(mask, SBAltFire, [&] { r.altFire = stream.readBool(); });
    field(mask, SBPing, [&] { ranged(r.ping, c_maxPing); });
    field(mask, SBSpawnTimer, [&] { ranged(r.spawnTimer, 127); });
    field(mask, SBPositionState, [&] {
        // State and flag share one mask bit, so both are read before either is stored; a packet
        // that ends between them changes neither.
        int32_t number = static_cast<int32_t>(stream.readRange(0, c_positionStates - 1));
        bool flag = stream.readBool();
        if (!stream.isError()) {
            r.positionState = number;
            r.positionFlag = flag;
        }
    });
    field(mask, SBTimeOutside, [&] { ranged(r.timeOutside, 255); });
    for (int i = 0; i < 3; ++i)
        field(mask, SBByte0 << i, [&] { ranged(r.bytes[i], 255); });
    field(mask, SBLastByte, [&] { ranged(r.lastByte, 255); });
    // The ready bit sits at the very end and has a meaning just when all before it was read, so
    // the ready flag changes with a complete record alone.
    if (ok) {
        bool bit = stream.readBool();
        ok = !stream.isError();
        if (ok)
            ready = bit;
    }
    if (!ok) {
        // Peer data: reported, never fatal.
        DebugMessage(DTWarning, c_twPlayerSource, __LINE__) << "read error";
        stream.clearError();
    } else {
        r.ready = ready;
    }
    // Unlike in writeState, the bits of a failed record are counted too.
    io::NetworkStats::addRead(io::NSPlayer, stream.getBitPosition() - start);
    // Runs after an error as well, with the fields that arrived before it. m_ready is then
    // assigned directly, so a read does not stamp m_readyTime.
    applyRecord(r, applied);
    if (ok)
        m_ready = r.ready;
}

void TWPlayer::applyRecord(const StateRecord& r, uint32_t mask)
{
    auto take = [mask](uint32_t bit, int32_t& target, int32_t value) {
        if (mask & bit)
            target = value;
    };
    const auto from = byteCounters(r.counters);
    const auto to = byteCounters(m_counters);
    for (size_t i = 0; i < to.size(); ++i)
        take(SBDeaths << i, *to[i], *from[i]);
    take(SBScore, m_counters.score, r.counters.score);
    take(SBSpawnGroup, m_spawnGroup, r.spawnGroup);
    take(SBPing, m_ping, r.ping);
    take(SBByte0, m_bytes[0], r.bytes[0]);
    take(SBByte1, m_bytes[1], r.bytes[1]);
    take(SBByte2, m_bytes[2], r.bytes[2]);
    take(SBLastByte, m_lastByte, r.lastByte);
    if (mask & SBFlagA)
        m_flagA = r.flagA;
    // Goes through the setter, which checks the team and stamps the time. The history record keeps
    // the value as sent, so it can differ from hasCalledForMedic.
    if (mask & SBMedicCall)
        setCalledForMedic(r.medicCall);
    if (mask & SBFire)
        m_fire = r.fire;
    if (mask & SBAltFire)
        m_altFire = r.altFire;
    // Whole seconds arrive, so a timer of 12.9 at the sender is 12.0 here.
    if (mask & SBSpawnTimer)
        m_spawnTimer = static_cast<float>(r.spawnTimer);
    if (mask & SBTimeOutside)
        m_timeOutside = static_cast<float>(r.timeOutside);
    // Needs a position that takes states; without one the value stays in the history record alone.
    if (mask & SBPositionState)
        if (IPositionState* state = positionStateOf(getPosition()))
            state->setState(r.positionState, 0, r.positionFlag);
}

void TWPlayer::sampleState(uint32_t* mask)
{
    uint32_t changed = takeSnapshot();
    // Added to the caller's mask rather than stored over it, so bits of earlier snapshots survive.
    // The snapshot is taken even when no mask is given.
    if (mask != nullptr)
        *mask |= changed;
}

bool TWPlayer::writeState(BitStream* stream, BaselineRecord*, uint32_t stateMask, int32_t, bool)
{
    // The baseline record and the other unnamed arguments play no part: the mask alone decides
    // what is sent.
    return stream != nullptr && writeState(*stream, stateMask);
}

void TWPlayer::readState(BitStream* stream, float timeStampMs, bool reset, BaselineRecord*, bool)
{
    if (stream != nullptr)
        readState(*stream, timeStampMs, reset);
}

} // namespace tovi::tw

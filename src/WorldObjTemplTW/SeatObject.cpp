/*
 * Builds seats and attaches a player's soldier to them. The template keeps the seat flags and
 * animation names and writes them back as console lines; a seat reads them through seatTemplate()
 * at the moment it seats someone. seatPlayer takes a counted reference, moves the soldier under
 * the seat and then passes him his pose, and releaseSoldier detaches him and drops that reference.
 */
#include "WorldObjTemplTW/SeatObject.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IPlayer.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

struct SeatFlagName {
    int32_t value;
    const char* name;
};

// save walks this table, so its order is the order of the written lines, and a flag without an
// entry is not written.
constexpr SeatFlagName c_seatFlagNames[] = {
    {c_SeatShowHalfBodySoldier, "c_SeatShowHalfBodySoldier"},
    {c_SeatShowFullBodySoldier, "c_SeatShowFullBodySoldier"},
    {c_SeatShowHeadOfSoldier, "c_SeatShowHeadOfSoldier"},
    {c_SeatIsOutside, "c_SeatIsOutside"},
    {c_SeatShowStandingSoldier, "c_SeatShowStandingSoldier"},
};

const char* const c_seatObjectSource = "WorldObjTemplTW\\SeatObject";

// The five flags together, 1 + 2 + 4 + 8 + 16; save warns about bits outside them but still
// succeeds.
constexpr int32_t c_knownFlags = 31;
constexpr int32_t c_poseFlags =
    c_SeatShowHalfBodySoldier | c_SeatShowFullBodySoldier | c_SeatShowHeadOfSoldier | c_SeatShowStandingSoldier;

} // namespace

IBase* SeatObjectTemplate::queryInterface(uint32_t iid)
{
    if (iid == ISeatTemplate::c_iid)
        return static_cast<ISeatTemplate*>(this);
    return BundleTemplate::queryInterface(iid);
}

IObjectTemplate* SeatObjectTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : BundleTemplate::queryImplementation(classId);
}

IObject* SeatObjectTemplate::createObject() { return new SeatObject(this); }

bool SeatObjectTemplate::save(IStream* stream)
{
    if (!BundleTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    for (const SeatFlagName& flag : c_seatFlagNames)
        if ((m_seatFlags & flag.value) != 0)
            line.text("ObjectTemplate.seatFlags", flag.name);
    if ((m_seatFlags & ~c_knownFlags) != 0)
        DebugMessage(DTWarning, c_seatObjectSource, __LINE__) << "Error: Unknown SeatFlag";
    if (!m_seatAnimationUpperBody.empty())
        line.text("ObjectTemplate.seatAnimationUpperBody", m_seatAnimationUpperBody);
    if (!m_seatAnimationLowerBody.empty())
        line.text("ObjectTemplate.seatAnimationLowerBody", m_seatAnimationLowerBody);
    return writeBlock(stream, text);
}

IBase* SeatObject::queryInterface(uint32_t iid)
{
    if (iid == ISeat::c_iid)
        return static_cast<ISeat*>(this);
    return Bundle::queryInterface(iid);
}

// The flags come back uncut: 9 (half body, outside) stays 9, while 8 alone gives 0.
int32_t SeatObject::poseFlags(int32_t seatFlags) { return (seatFlags & c_poseFlags) != 0 ? seatFlags : 0; }

void SeatObject::seatPlayer(IPlayer* player)
{
    m_soldier = RefPtr<IObject>::share(player != nullptr ? player->getVehicle() : nullptr);
    IObject* soldier = m_soldier.get();
    if (soldier == nullptr)
        return;
    if (soldier->getParent() != nullptr)
        soldier->getParent()->removeChild(soldier);
    // This must come before sitInVehicle, which searches from the soldier's parent for the
    // position and its camera.
    addChild(soldier);
    soldier->setMatrix(Mat4::identity());
    if (auto* tw = dynamic_cast<TWSoldier*>(soldier)) {
        const SeatObjectTemplate& t = *seatTemplate();
        tw->sitInVehicle(poseFlags(t.m_seatFlags), t.m_seatAnimationLowerBody, t.m_seatAnimationUpperBody);
    }
}

void SeatObject::releaseSoldier()
{
    IObject* soldier = m_soldier.get();
    if (soldier == nullptr)
        return;
    // He may hang under another parent by now, so he is removed only from this seat.
    if (soldier->getParent() == this)
        removeChild(soldier);
    // Done before the reset, since this reference may be the last one.
    soldier->setFlags(0, OFRemoved);
    m_soldier.reset();
}

} // namespace tovi::kov2::world

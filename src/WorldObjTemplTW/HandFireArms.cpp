// Hand fire arms: the template's item side and deviation lines, and the
// weapon as a carried item that is shown, hidden, picked up and dropped,
// with a spread that follows the soldier.
#include "WorldObjTemplTW/HandFireArms.h"

#include <algorithm>
#include <cmath>

#include "Engine/Io/Input.h"
#include "Engine/Io/System.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

constexpr uint32_t c_handFlagHidden = 0x1;
constexpr uint32_t c_handFlagShown = 0x1000;
// Input must exceed this in either direction to count; a value of exactly 0.01 is still treated as
// no input.
constexpr float c_inputThreshold = 0.01f;
constexpr float c_handTicksPerSecond = 30.0f;

// Joins the values with single spaces, as the arguments of one console line. The emptiness test
// puts a space before each value but the first.
std::string floats(std::initializer_list<float> values)
{
    std::string text;
    for (float value : values) {
        if (!text.empty())
            text += ' ';
        formatConsoleFloat(text, value);
    }
    return text;
}

// One part's step: a = this update's growth, w the stance modifier and r
// the recovery scale.
float stepPart(float c, float a, const HandFireArmsTemplate::DeviationPart& part, float w, float r)
{
    // The stance works in both directions: with maximum 10, recovery 0.5 and a modifier of 0.5,
    // the cap drops to 5 while the recovery per update rises to 1.
    float recovery = r * part.recovery;
    float cap = w * part.maximum;
    // The exact comparison works because the caller starts each growth at 0 and adds to it only
    // past the input threshold.
    if (a == 0.0f)
        return std::max(c - recovery, 0.0f);
    // Below the cap, growth and recovery apply together. With w and r at 1, maximum 10 and
    // recovery 0.5, a part at 9.8 growing by 2 would reach 11.3 and is held at 10. The inner max
    // keeps the upper bound from falling below 0, which std::clamp requires.
    if (cap > c)
        return std::clamp(c + w * a - recovery, 0.0f, std::max(cap, 0.0f));
    // At or above the cap the part only sinks, and not below the cap. A soldier who crouches with
    // a part at 10 and a new cap of 5 sees it fall by the recovery each update instead of jumping
    // to 5.
    return std::max(c - recovery, cap);
}

} // namespace

// ---- the template ----

HandFireArmsTemplate::HandFireArmsTemplate()
{
    setFlags(c_templateFlag, 0);
    // Set in the constructor body, after the base class has been constructed, so it replaces the
    // base's default.
    m_delayToUse = 0.5f;
}

IBase* HandFireArmsTemplate::queryInterface(uint32_t iid)
{
    if (iid == IItemTemplate::c_iid)
        return static_cast<IItemTemplate*>(this);
    return FireArmsTemplate::queryInterface(iid);
}

IObjectTemplate* HandFireArmsTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    // Asking for the base class's id also succeeds, which lets commands bound to the fire arms
    // template reach this one.
    return FireArmsTemplate::queryImplementation(classId);
}

IObject* HandFireArmsTemplate::createObject() { return new HandFireArms(this); }

void HandFireArmsTemplate::setTurnDev(float maximum, float lookUpDown, float lookLeftRight, float recovery)
{
    m_turnDev = {maximum, lookUpDown, lookLeftRight, recovery};
}

void HandFireArmsTemplate::setSpeedDev(float maximum, float throttle, float strafe, float recovery)
{
    m_speedDev = {maximum, throttle, strafe, recovery};
}

void HandFireArmsTemplate::setMiscDev(float maximum, float added, float recovery)
{
    // This part has a single growth factor, so factor2 is filled with 0 to keep recovery in the
    // fourth place.
    m_miscDev = {maximum, added, 0.0f, recovery};
}

void HandFireArmsTemplate::setDevMod(float standing, float crouching, float lying)
{
    m_devMod = {standing, crouching, lying};
}

bool HandFireArmsTemplate::save(IStream* stream)
{
    if (!FireArmsTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    // An index or type of -1 means not set and is left out. The deviation lines are written even
    // when they hold defaults.
    if (m_itemType != -1)
        line.number("ObjectTemplate.itemType", m_itemType);
    if (m_itemIndex != -1)
        line.number("ObjectTemplate.itemIndex", m_itemIndex);
    line.text("ObjectTemplate.setTurnDev",
              floats({m_turnDev.maximum, m_turnDev.factor1, m_turnDev.factor2, m_turnDev.recovery}));
    line.text("ObjectTemplate.setSpeedDev",
              floats({m_speedDev.maximum, m_speedDev.factor1, m_speedDev.factor2, m_speedDev.recovery}));
    // Leaves out factor2, so that the line has the three arguments setMiscDev takes.
    line.text("ObjectTemplate.setMiscDev", floats({m_miscDev.maximum, m_miscDev.factor1, m_miscDev.recovery}));
    line.text("ObjectTemplate.setDevMod", floats({m_devMod[0], m_devMod[1], m_devMod[2]}));
    return writeBlock(stream, text);
}

// ---- the object ----

HandFireArms::HandFireArms(HandFireArmsTemplate* objectTemplate)
    : FireArms(objectTemplate), m_itemType(objectTemplate->getItemType()), m_hideTime(io::getTime())
{
    m_waitingForReady = true;
}

IBase* HandFireArms::queryInterface(uint32_t iid)
{
    if (iid == IItem::c_iid)
        return static_cast<IItem*>(this);
    return FireArms::queryInterface(iid);
}

void HandFireArms::init()
{
    FireArms::init();
    // Cleared before the search, so a repeated init does not keep an old child. Only direct
    // children are looked at, and the first fire arm among them wins.
    m_childWeapon.reset();
    for (IObject* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (auto* weapon = dynamic_cast<FireArms*>(child)) {
            m_childWeapon = weapon;
            break;
        }
}

int32_t HandFireArms::pickUp(IPlayer* player, IObject* soldier)
{
    // Stored before the item is handed over, so the owner is already known while the holder adds
    // it.
    if (player != nullptr)
        m_ownerId = player->getId();
    IItemHolder* holder = queryInterfaceAs<IItemHolder>(soldier);
    if (holder == nullptr)
        return 0;
    return holder->addItem(static_cast<IObject*>(this), -1) ? 1 : 0;
}

int32_t HandFireArms::drop(IPlayer*, IObject* soldier)
{
    m_reloadTimer = 0.0f;
    // A running interval means a shot whose round is not accounted yet. It is settled here, while
    // the owner id is still set.
    if (m_fireIntervalTimer > 0.0f)
        accountRound();
    m_ownerId = -1;
    IItemHolder* holder = queryInterfaceAs<IItemHolder>(soldier);
    if (holder == nullptr)
        return 0;
    return holder->removeItemObject(static_cast<IObject*>(this)) != nullptr ? 1 : 0;
}

bool HandFireArms::show()
{
    HandFireArmsTemplate* t = handFireArmsTemplate();
    if (m_shown || (t->m_cantSelectWhenNoAmmo && getTotalAmmo() == 0))
        return false;
    if (t->m_fireOnce) {
        m_fireOnceLatch = true;
        m_lastFireTime = m_clock;
    }
    if (t->m_altFireOnce)
        setAltFireLatch(true);
    if (t->m_velocityDependentOnHeat)
        m_heat = 0.0f;
    m_charging = false;
    m_firePending = false;
    // A hide still in progress is cancelled, and the first child, which it may have hidden, is
    // made visible again.
    if (m_hideTimer > 0.0f) {
        m_hideTimer = 0.0f;
        if (IObject* child = getFirstChild())
            child->setFlags(0, c_handFlagHidden);
    }
    m_fireDelayTimer = t->m_fireDelay;
    // The first argument holds the bits to set, the second those to clear. Whether the weapon is
    // selected is kept in m_shown, which show and hide test.
    setFlags(0, c_handFlagShown | c_handFlagHidden);
    m_showTimer = 0.0f;
    if (t->m_magType == 1)
        rechargeWhileHidden();
    m_waitingForReady = true;
    if (objectManager != nullptr)
        objectManager->postMessage(static_cast<IObject*>(this), c_eventReady, c_readyDelay);
    m_shown = true;
    return true;
}

void HandFireArms::rechargeWhileHidden()
{
    std::vector<int32_t>& magazines = getMagazines();
    if (magazines.empty())
        return;
    HandFireArmsTemplate* t = handFireArmsTemplate();
    // The span starts at the last hide, or at construction if the weapon was never hidden. A clock
    // that ran backwards counts as no time.
    double hidden = std::max(io::getTime() - m_hideTime, 0.0);
    // The reload time acts here as charge per tick: 2 seconds hidden at 0.5 are 2 * 30 * 0.5 = 30
    // units. A magazine at 80 with a size of 100 would reach 110 and is filled to 100.
    int64_t gained = truncateToInt32(float(hidden * c_handTicksPerSecond * double(t->m_reloadTime)));
    // Added in 64 bits, so a large gain cannot overflow before the magazine size limits it.
    int64_t charge = std::min<int64_t>(int64_t(magazines.front()) + gained, t->boundedMagazineSize());
    magazines.front() = int32_t(std::max<int64_t>(charge, INT32_MIN));
}

void HandFireArms::hide()
{
    // A second hide must not go further, as it would move m_hideTime forward and lose the charge
    // gained since the first.
    if (!m_shown)
        return;
    if (handFireArmsTemplate()->m_velocityDependentOnHeat)
        m_heat = 0.0f;
    m_shown = false;
    setFlags(c_handFlagHidden, c_handFlagShown);
    m_showTimer = 0.0f;
    m_waitingForReady = true;
    m_reloadTimer = 0.0f;
    m_fireIntervalTimer = 0.0f;
    zoom(false);
    if (SoundObject* sound = getSoundObject())
        sound->stop();
    // Read by rechargeWhileHidden at the next show.
    m_hideTime = io::getTime();
}

// ---- the spread ----

float HandFireArms::getDeviationModifier()
{
    TWSoldier* soldier = soldierOf(getRootParent(this));
    if (soldier == nullptr)
        return 1.0f;
    const std::array<float, 3>& modifiers = handFireArmsTemplate()->m_devMod;
    int32_t stance = soldier->getStance();
    // Any stance other than 0 and 1 takes the lying modifier, so no stance value can index outside
    // the array.
    return stance == 0 ? modifiers[0] : stance == 1 ? modifiers[1] : modifiers[2];
}

void HandFireArms::updateDeviation(bool action)
{
    TWSoldier* soldier = soldierOf(getRootParent(this));
    if (soldier == nullptr) {
        // A weapon with no soldier at its root has no input or stance to follow and uses the plain
        // fire arm spread.
        FireArms::updateDeviation(action);
        return;
    }
    HandFireArmsTemplate* t = handFireArmsTemplate();
    const io::PlayerInput& input = soldier->getPlayerInput();
    float yaw = input.getInput(io::PIYaw);
    float throttle = input.getInput(io::PIThrottle);
    float lookX = input.getInput(io::PIMouseLookX);
    float lookY = input.getInput(io::PIMouseLookY);
    float w = getDeviationModifier();
    // A modifier of 0 would divide: such a weapon does not grow and recovers at the plain rate.
    float r = w != 0.0f ? 1.0f / w : 1.0f;
    // Movement adds a fixed amount per direction, however far the input is pushed; moving forward
    // and strafing together add both factors.
    float speed = 0.0f;
    if (std::fabs(throttle) > c_inputThreshold)
        speed += w * t->m_speedDev.factor1;
    if (std::fabs(yaw) > c_inputThreshold)
        speed += w * t->m_speedDev.factor2;
    float misc = action ? w * t->m_miscDev.factor1 : 0.0f;
    // Turning, unlike movement, grows with the amount of input: a look input of -3 up or down with
    // factor 1 and modifier 1 adds 3.
    float turn = 0.0f;
    if (std::fabs(lookY) > c_inputThreshold)
        turn += w * std::fabs(lookY) * t->m_turnDev.factor1;
    if (std::fabs(lookX) > c_inputThreshold)
        turn += w * std::fabs(lookX) * t->m_turnDev.factor2;
    m_turnDeviation = stepPart(m_turnDeviation, turn, t->m_turnDev, w, r);
    m_speedDeviation = stepPart(m_speedDeviation, speed, t->m_speedDev, w, r);
    m_miscDeviation = stepPart(m_miscDeviation, misc, t->m_miscDev, w, r);
    // The parts are capped one by one, so their sum can exceed any single maximum. The recovery
    // scale goes along for the base class's share of the work.
    completeDeviation(m_turnDeviation + m_miscDeviation + m_speedDeviation, r);
}

IPlayer* HandFireArms::getControllingPlayer()
{
    // Only the owner's id is stored, so the player is looked up on each call and no pointer to him
    // is kept; -1 means nobody owns the weapon.
    return playerManager != nullptr && m_ownerId != -1 ? playerManager->getPlayerById(m_ownerId) : nullptr;
}

} // namespace tovi::kov2::world

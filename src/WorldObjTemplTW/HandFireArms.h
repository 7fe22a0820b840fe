/*
 * Hand fire arms (template class 38039, class name "HandFireArms"): the
 * weapons a soldier carries as items. A hand fire arm is a fire arm that is
 * also an item (IItem; its template IItemTemplate gives the slot): the
 * soldier picks it up into its item slot, shows it to select it (it is
 * ready 0.1 s later) and hides it to put it away. Its spread grows with the
 * soldier's turning, movement and actions, scaled by his stance:
 *
 *     ObjectTemplate.create HandFireArms Rifle
 *     ObjectTemplate.itemIndex 3
 *     ObjectTemplate.setTurnDev 10 1 0 0.5      (maximum, look up/down, look left/right, recovery)
 *     ObjectTemplate.setDevMod 1 0.5 0.25       (standing, crouching, lying)
 *
 * Every FireArms command acts on a HandFireArms template too.
 */
#pragma once

#include <array>
#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/World/IItem.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/Item.h"

namespace tovi::kov2::world {

class HandFireArmsTemplate : public FireArmsTemplate, public IItemTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassHandFireArms;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.HandFireArms";
    static constexpr const char* c_className = "HandFireArms";
    // Template flag of carried weapons.
    static constexpr uint32_t c_templateFlag = 0x2;

    // One deviation part: grows by its factors, recovers per update, capped.
    struct DeviationPart {
        float maximum = 0.0f;
        float factor1 = 0.0f;
        float factor2 = 0.0f;
        float recovery = 0.0f;
    };

    HandFireArmsTemplate();

    int addRef() override { return FireArmsTemplate::addRef(); }
    int release() override { return FireArmsTemplate::release(); }
    // The fire arms template's answers and 50330.
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The fire arm's lines, then the item's and the four deviation lines.
    bool save(IStream* stream) override;

    void setItemIndex(int32_t index) override { m_itemIndex = index; }
    int32_t getItemIndex() override { return m_itemIndex; }
    void setItemType(int32_t type) override { m_itemType = type; }
    int32_t getItemType() override { return m_itemType; }

    // factor1 looking up/down (c_PIMouseLookY), factor2 left/right (c_PIMouseLookX).
    void setTurnDev(float maximum, float lookUpDown, float lookLeftRight, float recovery);
    // factor1 with the throttle (c_PIThrottle), factor2 strafing (c_PIYaw).
    void setSpeedDev(float maximum, float throttle, float strafe, float recovery);
    // factor1 per update of the soldier's own action.
    void setMiscDev(float maximum, float added, float recovery);
    void setDevMod(float standing, float crouching, float lying);

    bool m_cantSelectWhenNoAmmo = false;
    DeviationPart m_turnDev;
    DeviationPart m_speedDev;
    DeviationPart m_miscDev;
    std::array<float, 3> m_devMod{1.0f, 1.0f, 1.0f};

protected:
    ~HandFireArmsTemplate() override = default;

private:
    int32_t m_itemIndex = -1;
    int32_t m_itemType = -1;
};

class HandFireArms : public FireArms, public IItem {
public:
    static constexpr int32_t c_eventReady = EReadyAfterSelection;
    // Seconds from show to the ready event.
    static constexpr float c_readyDelay = 0.1f;

    explicit HandFireArms(HandFireArmsTemplate* objectTemplate);

    int addRef() override { return FireArms::addRef(); }
    int release() override { return FireArms::release(); }
    // The fire arm's answers and 50332.
    IBase* queryInterface(uint32_t iid) override;
    // Also finds the child weapon.
    void init() override;

    // ---- IItem ----
    // Into the soldier's slot of the template's index.
    int32_t pickUp(IPlayer* player, IObject* soldier) override;
    // A running reload stops and a running shot is accounted at once.
    int32_t drop(IPlayer* player, IObject* soldier) override;
    void setOwnerId(int32_t id) override { m_ownerId = id; }
    int32_t getOwnerId() override { return m_ownerId; }
    void setItemType(int32_t type) override { m_itemType = type; }
    int32_t getItemType() override { return m_itemType; }
    // Selects the weapon; false when shown already or, with
    // cantSelectWhenNoAmmo, without rounds.
    bool show() override;
    // Puts the weapon away; an interrupted reload keeps its magazine.
    void hide() override;
    int32_t getItemIndex() override { return handFireArmsTemplate()->getItemIndex(); }
    bool canFire() override { return FireArms::canFire(); }

    // ---- the spread ----
    // The carrying soldier's stance modifier; 1 without a soldier.
    float getDeviationModifier() override;
    void updateDeviation(bool action = false) override;
    // The owner, found by id.
    IPlayer* getControllingPlayer() override;

    bool isShown() const { return m_shown; }
    float getTurnDeviation() const { return m_turnDeviation; }
    float getSpeedDeviation() const { return m_speedDeviation; }
    float getMiscDeviation() const { return m_miscDeviation; }

    HandFireArmsTemplate* handFireArmsTemplate() const { return static_cast<HandFireArmsTemplate*>(m_template); }

protected:
    ~HandFireArms() override = default;

private:
    // The charge a recharging tool gained while hidden.
    void rechargeWhileHidden();

    int32_t m_ownerId = -1;
    int32_t m_itemType;
    bool m_shown = false;
    float m_turnDeviation = 0.0f;
    float m_speedDeviation = 0.0f;
    float m_miscDeviation = 0.0f;
    double m_hideTime;
};
static_assert(fitsObjectPool<HandFireArms>, "HandFireArms is larger than an object pool element");

} // namespace tovi::kov2::world

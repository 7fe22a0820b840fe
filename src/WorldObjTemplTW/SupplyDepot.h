/*
 * Supply depots (template class 38052, class name "SupplyDepot"): places
 * that refill what stands near them every half second: ammunition for the
 * weapons of soldiers and vehicles by ammunition type, health for soldiers,
 * armor for vehicles of listed templates. Each kind draws on a stock that
 * regains over time; a stock of -1 never runs out. A depot may sit inside a
 * vehicle; a soldier inside a vehicle is served only by a depot of that
 * vehicle:
 *
 *     ObjectTemplate.create SupplyDepot Depot
 *     ObjectTemplate.setHealth -1 10 0        // unlimited, 10 a second
 *     ObjectTemplate.addAmmoType 1 200 2 0.5  // type 1: 200 rounds, 2 a second
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"

namespace tovi::kov2::world {

class SupplyDepotTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassSupplyDepot;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.SupplyDepot";
    static constexpr const char* c_className = "SupplyDepot";
    // Seconds between two supply steps.
    static constexpr float c_stepInterval = 0.5f;

    // One stock: what it holds at the start, its greatest value, what it hands
    // out a second (and the reciprocal) and what it regains a second.
    struct Supply {
        float stock;
        float maximum;
        float perSecond;
        float secondsPerUnit;
        float restored;
    };

    SupplyDepotTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    bool save(IStream* stream) override;

    void addAmmoType(int32_t type, int32_t amount, float perSecond, float restored);
    void addVehicleType(const std::string& templateName, int32_t amount, float perSecond, float restored);
    // Replaces the health supply.
    void setHealth(int32_t amount, float perSecond, float restored);
    // A rate of 0 hands out nothing: its reciprocal is kept 0, not infinite.
    static Supply makeSupply(int32_t amount, float perSecond, float restored);

    float m_radius = 2.0f;
    int32_t m_team = 0;
    bool m_workOnVehicles = false;
    bool m_workOnSoldiers = true;
    std::vector<int32_t> m_ammoTypes;
    std::vector<Supply> m_ammoSupplies;
    Supply m_health;
    std::vector<std::string> m_vehicleTemplates;
    std::vector<Supply> m_vehicleSupplies;

protected:
    ~SupplyDepotTemplate() override = default;
};

class SupplyDepot : public SimpleObject {
public:
    explicit SupplyDepot(SupplyDepotTemplate* objectTemplate);

    void init() override;
    void removeFromWorld() override;
    // The base's update, then a supply step when the interval has passed.
    void updateInGroup(float dt, uint32_t updateFlags) override;
    // The depot ignores every event.
    void handleEvent(int32_t, const void*) override {}

    // One supply step over the elapsed seconds.
    void step(float dt);
    // Round restart: stocks and accounts as at creation.
    void reset();

    bool hasSupplies() const { return !depotTemplate()->m_ammoTypes.empty(); }
    bool hasVehicleSupplies() const { return !depotTemplate()->m_vehicleTemplates.empty(); }
    bool worksOnSoldiers() const { return depotTemplate()->m_workOnSoldiers; }
    bool worksOnVehicles() const { return depotTemplate()->m_workOnVehicles; }
    bool healsSoldiers() const { return depotTemplate()->m_health.perSecond > 0.0f; }
    bool servesAmmoType(int32_t type) const;
    bool servesVehicleTemplate(int32_t templateId) const;
    // The tests of a step, handing nothing out.
    bool canSupplySoldier(IPlayer* player);
    bool canSupplyVehicle(IPlayer* player);
    // Logs every field, "QXV: " first (Warning).
    void dump();

    float getAmmoStored(size_t index) const { return m_ammoStored[index]; }
    int32_t getUnitsDue(size_t index) const { return m_unitsDue[index]; }
    int32_t getHealthStored() const { return m_healthStored; }
    float getArmorStored(size_t index) const { return m_armorStored[index]; }
    float getTimeStamp() const { return m_timeStamp; }
    SupplyDepotTemplate* depotTemplate() const { return static_cast<SupplyDepotTemplate*>(m_template); }

protected:
    ~SupplyDepot() override = default;

private:
    void fillStocks();
    bool runAmmoAccounts(float dt);
    void serveSoldiers(float dt, bool handsOutAmmo);
    void serveVehicles(float dt, bool handsOutAmmo);
    bool teamServed(int32_t team) const;
    bool withinReach(IObject* object);
    void serveAmmo(IObject* holder);
    void serveHealth(IObject* soldier);
    void serveArmor(IObject* vehicle);

    int32_t m_team;
    std::vector<float> m_ammoStored;
    std::vector<int32_t> m_unitsDue;
    std::vector<float> m_timeAccounts;
    int32_t m_healthStored = -1;
    std::vector<float> m_armorStored;
    std::vector<int32_t> m_vehicleTemplateIds;
    float m_healthAmount = 0.0f;
    bool m_vehiclesListed = false;
    bool m_healthEnabled = false;
    float m_timeStamp = 0.0f;
    // Seconds of updates since creation or the last reset.
    float m_clock = 0.0f;
};
static_assert(fitsObjectPool<SupplyDepot>, "SupplyDepot is larger than an object pool element");

} // namespace tovi::kov2::world

/*
 * Hands out ammunition, health and repairs to soldiers and vehicles near a depot. The template
 * keeps the limits and rates, the depot the running stocks, and entry i of a stock list belongs to
 * entry i of the template's list. Ticks add up on the depot's clock until a step is due; the step
 * first works out how many ammunition units are due, then serves soldiers and vehicles from that
 * one result. A stock of -1 is unlimited and is neither regained nor charged. Asking whether a
 * player can be supplied changes no stock.
 */
#include "WorldObjTemplTW/SupplyDepot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/TemplateLines.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/GameObjectServices.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_supplyDepotSource = "WorldObjTemplTW\\SupplyDepot";

// Exactly -1 means unlimited, so a limited stock must never be brought down to that value.
bool isLimited(float stock) { return stock != -1.0f; }

// A limited stock regains restored a second, up to its greatest value.
void regain(float& stock, const SupplyDepotTemplate::Supply& supply, float dt)
{
    if (isLimited(stock))
        stock = std::min(stock + supply.restored * dt, supply.maximum);
}

void appendSupplyLine(std::string& text, const std::string& head, const SupplyDepotTemplate::Supply& s)
{
    std::string line = head;
    formatConsoleInt(line.append(" "), static_cast<int32_t>(s.maximum));
    formatConsoleFloat(line.append(" "), s.perSecond);
    formatConsoleFloat(line.append(" "), s.restored);
    text += line + "\n";
}

// The soldier a player controls and the root of the vehicle he sits in (null on foot).
struct SoldierPlace {
    IObject* soldier = nullptr;
    IObject* vehicleRoot = nullptr;
};

// A soldier on foot gives himself and a null root, a position gives its soldier and the root of
// its vehicle, and anything else gives two nulls.
SoldierPlace placeOf(IObject* controlled)
{
    SoldierPlace place;
    if (controlled == nullptr)
        return place;
    if (hasTemplateClass(controlled, c_templateClassSoldier)) {
        place.soldier = controlled;
        return place;
    }
    if (auto* position = static_cast<IPlayerControlObject*>(findPlayerControlObject(controlled))) {
        place.soldier = position->getSoldier();
        place.vehicleRoot = getRootParent(controlled);
    }
    return place;
}

// Adds the weapons at any depth below the object, also those under another weapon; the object
// itself is not tested and the list is not cleared.
void collectFireArms(IObject* object, std::vector<FireArms*>& out)
{
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (auto* weapon = dynamic_cast<FireArms*>(child))
            out.push_back(weapon);
        collectFireArms(child, out);
    }
}

} // namespace

// ---- SupplyDepotTemplate ----

SupplyDepotTemplate::SupplyDepotTemplate() : m_health{-1.0f, -1.0f, 0.5f, 2.0f, 0.25f} {}

IObjectTemplate* SupplyDepotTemplate::queryImplementation(uint32_t classId)
{
    if (classId == c_classId)
        return this;
    return SimpleObjectTemplate::queryImplementation(classId);
}

IObject* SupplyDepotTemplate::createObject() { return new SupplyDepot(this); }

SupplyDepotTemplate::Supply SupplyDepotTemplate::makeSupply(int32_t amount, float perSecond, float restored)
{
    const float stock = static_cast<float>(amount);
    // A rate of 0 would divide by zero, so it gets 0 seconds per unit; a rate of 4 gives 0.25.
    return {stock, stock, perSecond, perSecond != 0.0f ? 1.0f / perSecond : 0.0f, restored};
}

// Type and supply go into two lists that must grow together, since the depot finds the index in
// one and uses it in the other. Weapons of a type added twice are served from its first entry
// only.
void SupplyDepotTemplate::addAmmoType(int32_t type, int32_t amount, float perSecond, float restored)
{
    m_ammoTypes.push_back(type);
    m_ammoSupplies.push_back(makeSupply(amount, perSecond, restored));
}

void SupplyDepotTemplate::addVehicleType(const std::string& templateName, int32_t amount, float perSecond,
                                         float restored)
{
    m_vehicleTemplates.push_back(templateName);
    m_vehicleSupplies.push_back(makeSupply(amount, perSecond, restored));
}

void SupplyDepotTemplate::setHealth(int32_t amount, float perSecond, float restored)
{
    m_health = makeSupply(amount, perSecond, restored);
}

// Radius, team and the two work switches are written only when they differ from 2, 0, true and
// false; the health line is written even when unchanged.
bool SupplyDepotTemplate::save(IStream* stream)
{
    if (!SimpleObjectTemplate::save(stream))
        return false;
    std::string text;
    LineWriter line(text);
    if (m_radius != 2.0f)
        line.number("ObjectTemplate.radius", m_radius);
    if (m_team != 0)
        line.number("ObjectTemplate.team", m_team);
    if (!m_workOnSoldiers)
        line.boolean("ObjectTemplate.workOnSoldiers", false);
    if (m_workOnVehicles)
        line.boolean("ObjectTemplate.workOnVehicles", true);
    for (size_t i = 0; i < m_ammoTypes.size(); ++i)
        appendSupplyLine(text, "ObjectTemplate.addAmmoType " + std::to_string(m_ammoTypes[i]), m_ammoSupplies[i]);
    for (size_t i = 0; i < m_vehicleTemplates.size(); ++i)
        appendSupplyLine(text, "ObjectTemplate.addVehicleType " + m_vehicleTemplates[i], m_vehicleSupplies[i]);
    appendSupplyLine(text, "ObjectTemplate.setHealth", m_health);
    return writeBlock(stream, text);
}

// ---- SupplyDepot ----

SupplyDepot::SupplyDepot(SupplyDepotTemplate* objectTemplate)
    : SimpleObject(objectTemplate), m_team(objectTemplate->m_team)
{
    setFlags(OFInUpdateList | OFUpdate, 0);
    for (const std::string& name : objectTemplate->m_vehicleTemplates) {
        IObjectTemplate* found = objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(name)
                                                                  : nullptr;
        // An unknown name still gets an entry, -1, to keep this list in step with the vehicle
        // supplies.
        m_vehicleTemplateIds.push_back(found != nullptr ? found->getId() : -1);
    }
    fillStocks();
}

// Shared by the constructor and reset: stocks go to their maximum, due units and time accounts to
// 0. The depot's team is left as it is.
void SupplyDepot::fillStocks()
{
    const SupplyDepotTemplate* t = depotTemplate();
    m_ammoStored.clear();
    for (const SupplyDepotTemplate::Supply& s : t->m_ammoSupplies)
        m_ammoStored.push_back(s.maximum);
    m_unitsDue.assign(t->m_ammoSupplies.size(), 0);
    m_timeAccounts.assign(t->m_ammoSupplies.size(), 0.0f);
    m_healthStored = static_cast<int32_t>(t->m_health.maximum);
    m_armorStored.clear();
    for (const SupplyDepotTemplate::Supply& s : t->m_vehicleSupplies)
        m_armorStored.push_back(s.maximum);
    m_vehiclesListed = !t->m_vehicleTemplates.empty();
    m_healthEnabled = t->m_health.perSecond != 0.0f;
    // Depots step at a random phase so that they do not all step in one tick.
    m_clock = 0.0f;
    // Gives 0 to 29/30 s. The clock starts at 0, so a depot that drew 15 waits 0.5 s longer for
    // its first step.
    m_timeStamp = isGameServer() ? static_cast<float>(std::rand() % 30) / 30.0f : 0.0f;
}

void SupplyDepot::reset() { fillStocks(); }

void SupplyDepot::init()
{
    SimpleObject::init();
    if (objectManager != nullptr)
        objectManager->addSupplyDepot(this);
}

void SupplyDepot::removeFromWorld()
{
    if (objectManager != nullptr)
        objectManager->removeSupplyDepot(this);
    SimpleObject::removeFromWorld();
}

void SupplyDepot::updateInGroup(float dt, uint32_t updateFlags)
{
    SimpleObject::updateInGroup(dt, updateFlags);
    // The depot's own clock, the sum of the ticks it was updated with: the
    // server's game clock is not advanced by every game.
    m_clock += dt;
    if (m_clock - m_timeStamp <= SupplyDepotTemplate::c_stepInterval)
        return;
    // The step gets the time that really passed, which is longer than the interval, so ammunition
    // and healing follow real time whatever the tick length.
    step(m_clock - m_timeStamp);
    m_timeStamp = m_clock;
}

bool SupplyDepot::servesAmmoType(int32_t type) const
{
    const auto& types = depotTemplate()->m_ammoTypes;
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool SupplyDepot::servesVehicleTemplate(int32_t templateId) const
{
    return templateId != -1 &&
           std::find(m_vehicleTemplateIds.begin(), m_vehicleTemplateIds.end(), templateId) != m_vehicleTemplateIds.end();
}

bool SupplyDepot::teamServed(int32_t team) const { return m_team == 0 || m_team == team; }

bool SupplyDepot::withinReach(IObject* object)
{
    return distanceBetween(object->getAbsolutePosition(), getAbsolutePosition()) <= depotTemplate()->m_radius;
}

// ---- the step ----

void SupplyDepot::step(float dt)
{
    if (isObjectDestroyed(this))
        return;
    // Once a step and before anyone is served, because serveAmmo reads the due units set here for
    // soldiers and vehicles alike.
    const bool handsOutAmmo = runAmmoAccounts(dt);
    if (depotTemplate()->m_workOnSoldiers)
        serveSoldiers(dt, handsOutAmmo);
    if (depotTemplate()->m_workOnVehicles)
        serveVehicles(dt, handsOutAmmo);
}

// Each account falls by the time passed and is paid back in whole units, so fractions carry over.
// At 2 units a second and steps of 0.3 s: -0.3 gives 0.6, no unit; -0.6 gives 1.2, one unit due,
// and paying back 0.5 s leaves -0.1. True when some type has units to hand out.
bool SupplyDepot::runAmmoAccounts(float dt)
{
    const auto& supplies = depotTemplate()->m_ammoSupplies;
    bool handsOut = false;
    for (size_t i = 0; i < supplies.size(); ++i) {
        const SupplyDepotTemplate::Supply& s = supplies[i];
        regain(m_ammoStored[i], s, dt);
        // While a stock is empty its account stands still, so the empty time does not come due
        // later all at once.
        if (m_ammoStored[i] == 0.0f)
            continue;
        m_timeAccounts[i] -= dt;
        if (m_timeAccounts[i] >= 0.0f)
            continue;
        m_unitsDue[i] = static_cast<int32_t>(-m_timeAccounts[i] * s.perSecond);
        if (m_unitsDue[i] > 0) {
            m_timeAccounts[i] += static_cast<float>(m_unitsDue[i]) * s.secondsPerUnit;
            handsOut = true;
        }
    }
    return handsOut;
}

void SupplyDepot::serveSoldiers(float dt, bool handsOutAmmo)
{
    const SupplyDepotTemplate::Supply& health = depotTemplate()->m_health;
    if (m_healthEnabled) {
        if (m_healthStored != -1)
            m_healthStored = std::min(m_healthStored + static_cast<int32_t>(health.restored * dt),
                                      static_cast<int32_t>(health.maximum));
        // What each soldier can get in this step; serveHealth reads it, so it must be set before
        // the loop. At 2 a second over 0.5 s it is 1 point.
        m_healthAmount = health.perSecond * dt;
    }
    IObject* depotRoot = getRootParent(this);
    for (const LivingPlayer& p : livingPlayers()) {
        SoldierPlace place = placeOf(p.object);
        if (place.soldier == nullptr || !teamServed(p.team) || !withinReach(place.soldier))
            continue;
        // A soldier in a vehicle is served only when the depot belongs to that same vehicle.
        if (place.vehicleRoot != nullptr && place.vehicleRoot != depotRoot)
            continue;
        if (handsOutAmmo)
            serveAmmo(place.soldier);
        if (m_healthEnabled)
            serveHealth(place.soldier);
    }
}

// Ammunition goes to vehicles of any type in reach, repairs only to the listed types.
void SupplyDepot::serveVehicles(float dt, bool handsOutAmmo)
{
    const auto& supplies = depotTemplate()->m_vehicleSupplies;
    if (m_vehiclesListed)
        for (size_t i = 0; i < supplies.size(); ++i)
            regain(m_armorStored[i], supplies[i], dt);
    if (objectManager == nullptr)
        return;
    std::vector<IObject*> vehicles;
    for (const auto& [id, object] : objectManager->getAllObjects()) {
        // Only root objects count, so a vehicle's own positions and parts are not served a second
        // time.
        if (object == nullptr || object->getParent() != nullptr || hasTemplateClass(object, c_templateClassSoldier))
            continue;
        auto* position = static_cast<IPlayerControlObject*>(object->queryInterface(IPlayerControlObject::c_iid));
        if (position != nullptr && teamServed(position->getVehicleTeam()) && withinReach(object))
            vehicles.push_back(object);
    }
    // Served only after the walk, so adding ammunition and repairing do not run while the
    // manager's objects are being walked.
    for (IObject* vehicle : vehicles) {
        if (handsOutAmmo)
            serveAmmo(vehicle);
        if (m_vehiclesListed)
            serveArmor(vehicle);
    }
}

// Each matching weapon is offered the full due amount, not a share, and sees the stock that the
// weapon before it left.
void SupplyDepot::serveAmmo(IObject* holder)
{
    std::vector<FireArms*> weapons;
    collectFireArms(holder, weapons);
    const auto& types = depotTemplate()->m_ammoTypes;
    for (FireArms* weapon : weapons) {
        auto found = std::find(types.begin(), types.end(), weapon->getAmmoType());
        if (found == types.end())
            continue;
        const size_t i = static_cast<size_t>(found - types.begin());
        const int32_t due = m_unitsDue[i];
        if (due == 0)
            continue;
        float& stock = m_ammoStored[i];
        if (!isLimited(stock)) {
            weapon->addAmmo(due);
        } else if (stock > static_cast<float>(due)) {
            // addAmmo gives back what did not fit, and only the rest is charged: 5 due and 2
            // returned take a stock of 20 to 17.
            stock -= static_cast<float>(due - weapon->addAmmo(due));
        } else {
            // The stock covers no more than the due amount, so it is offered whole and what did
            // not fit becomes the new stock: 3 offered and 1 returned leaves 1.
            stock = static_cast<float>(weapon->addAmmo(static_cast<int32_t>(stock)));
        }
    }
}

void SupplyDepot::serveHealth(IObject* soldierObject)
{
    auto* soldier = dynamic_cast<TWSoldier*>(soldierObject);
    auto* armor = soldier != nullptr ? static_cast<IArmor*>(soldier->getComponent(c_iidArmor, c_iidArmor)) : nullptr;
    if (armor == nullptr)
        return;
    if (m_healthStored == -1) {
        soldier->handleDamage(-m_healthAmount);
        return;
    }
    // Read before the healing changes the hit points: what the soldier lacks, at most this step's
    // amount, decides what the stock is charged.
    const float needed = std::min(armor->getMaxHitPoints() - armor->getHitPoints(), m_healthAmount);
    const float given = std::min(m_healthAmount, static_cast<float>(m_healthStored));
    if (given <= 0.0f)
        return;
    soldier->handleDamage(-given);
    // The stock never falls below 0 (a negative stock would read as unlimited).
    m_healthStored -= std::min(static_cast<int32_t>(std::ceil(std::max(needed, 0.0f))), m_healthStored);
}

void SupplyDepot::serveArmor(IObject* vehicle)
{
    IObjectTemplate* vehicleTemplate = vehicle->getTemplate();
    if (vehicleTemplate == nullptr)
        return;
    const int32_t templateId = vehicleTemplate->getId();
    auto found = std::find(m_vehicleTemplateIds.begin(), m_vehicleTemplateIds.end(), templateId);
    // Unresolved names are stored as -1, so a template with that id must be refused even when the
    // search finds it.
    if (templateId == -1 || found == m_vehicleTemplateIds.end())
        return;
    // An abandoned vehicle (its countdown run out) is left to decay.
    if (auto* pco = dynamic_cast<PlayerControlObject*>(vehicle)) {
        const float countdown = pco->getAbandonCountdown();
        // A countdown of -1 is no countdown at all, so it must not fall under the test for 0 or
        // less.
        if (countdown != -1.0f && countdown <= 0.0f)
            return;
    }
    auto* armor = static_cast<IArmor*>(findArmor(vehicle));
    if (armor == nullptr)
        return;
    const size_t i = static_cast<size_t>(found - m_vehicleTemplateIds.begin());
    const float perSecond = depotTemplate()->m_vehicleSupplies[i].perSecond;
    float& stock = m_armorStored[i];
    const float offered = isLimited(stock) ? std::min(stock, perSecond) : perSecond;
    // Measured before the repair, so that only what is missing is charged: 10 offered and 3
    // missing cost 3. As taken is never above the stock, a limited stock cannot fall below 0 and
    // reach -1. offered must not be negative, since std::clamp needs its bounds in order.
    const float taken = std::clamp(armor->getMaxHitPoints() - armor->getHitPoints(), 0.0f, offered);
    armor->repair(offered);
    if (isLimited(stock))
        stock -= taken;
}

// ---- eligibility ----

bool SupplyDepot::canSupplySoldier(IPlayer* player)
{
    IGamePlayer* gamePlayer = asGamePlayer(player);
    if (!depotTemplate()->m_workOnSoldiers || gamePlayer == nullptr)
        return false;
    SoldierPlace place = placeOf(player->getVehicle());
    if (place.soldier == nullptr || (place.vehicleRoot != nullptr && place.vehicleRoot != getRootParent(this)))
        return false;
    if (!teamServed(gamePlayer->getGameTeam()) || !withinReach(place.soldier))
        return false;
    return m_healthEnabled;
}

bool SupplyDepot::canSupplyVehicle(IPlayer* player)
{
    IGamePlayer* gamePlayer = asGamePlayer(player);
    if (!depotTemplate()->m_workOnVehicles || gamePlayer == nullptr)
        return false;
    IObject* controlled = player->getVehicle();
    if (controlled == nullptr || hasTemplateClass(controlled, c_templateClassSoldier))
        return false;
    IObject* vehicle = getRootParent(controlled);
    // The team here is the player's, while serveVehicles goes by the vehicle's.
    if (!teamServed(gamePlayer->getGameTeam()) || !withinReach(vehicle) || vehicle->getTemplate() == nullptr)
        return false;
    // Answers for repairs by type alone; neither the stock left nor the vehicle's damage is looked
    // at.
    return servesVehicleTemplate(vehicle->getTemplate()->getId());
}

// Logs the running state as warnings and changes nothing.
void SupplyDepot::dump()
{
    auto log = [](const std::string& name, auto value) {
        DebugMessage(DTWarning, c_supplyDepotSource, __LINE__) << "QXV: " << name << " " << value;
    };
    const SupplyDepotTemplate* t = depotTemplate();
    log("m_timeStamp", m_timeStamp);
    log("m_clock", m_clock);
    log("m_team", m_team);
    for (size_t i = 0; i < m_ammoStored.size(); ++i) {
        std::string index = std::to_string(i);
        index.insert(index.begin(), '[');
        index.push_back(']');
        log(std::string("m_ammoStored").append(index), m_ammoStored[i]);
        log(std::string("m_unitsDue").append(index), m_unitsDue[i]);
        log(std::string("m_timeAccounts").append(index), m_timeAccounts[i]);
    }
    log("m_healthStored", m_healthStored);
    for (size_t i = 0; i < m_armorStored.size(); ++i) {
        log("m_armorStored[" + std::to_string(i) + "]", m_armorStored[i]);
        log("m_vehicleTemplateIds[" + std::to_string(i) + "]", m_vehicleTemplateIds[i]);
    }
    log("m_healthAmount", m_healthAmount);
    log("m_vehiclesListed", m_vehiclesListed);
    log("m_healthEnabled", m_healthEnabled);
    log("m_templ->m_radius", t->m_radius);
    log("m_templ->m_team", t->m_team);
    log("m_templ->m_workOnSoldiers", t->m_workOnSoldiers);
    log("m_templ->m_workOnVehicles", t->m_workOnVehicles);
}

} // namespace tovi::kov2::world

/*
 * Kits (template class 38038, class name "Kit"): the item that equips a
 * soldier with a class. A kit's children are the items and kit parts of
 * that class; a soldier takes them out when he picks the kit up (addKit)
 * and puts them back when he drops it (dropKit). A dropped kit nobody takes
 * disappears timeToLiveAftherDeath seconds after it was shown.
 *
 *     ObjectTemplate.create Kit AssaultKit
 *     ObjectTemplate.type KTAssault
 *     ObjectTemplate.addTemplate Rifle
 *     ObjectTemplate.setKitName 0 Assault
 *
 * The template keeps the item indexes of its items, in child order, as the
 * first kit object made from it found them; the soldier walks that list to
 * choose a usable weapon.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "WorldObjTemplTW/Item.h"

namespace tovi::kov2::world {

class KitTemplate : public ItemTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassKit;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Kit";
    static constexpr const char* c_className = "Kit";
    // The kit type that names no kit.
    static constexpr int32_t c_noKitType = 6;

    KitTemplate();

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;

    // Each key keeps the first text entered for it.
    void setKitIcon(int32_t key, const std::string& text) { m_kitIcons.emplace(key, text); }
    void setKitName(int32_t key, const std::string& text) { m_kitNames.emplace(key, text); }
    void setKitActiveName(int32_t key, const std::string& text) { m_kitActiveNames.emplace(key, text); }
    // The text of the key, empty when absent.
    const std::string& getKitIcon(int32_t key) const { return lookUp(m_kitIcons, key); }
    const std::string& getKitName(int32_t key) const { return lookUp(m_kitNames, key); }
    const std::string& getKitActiveName(int32_t key) const { return lookUp(m_kitActiveNames, key); }

    std::vector<int32_t>& getItemIndexes() { return m_itemIndexes; }

    float m_timeToLiveAftherDeath = 30.0f;
    int32_t m_type = c_noKitType;
    int32_t m_kitTeam = 0;
    std::string m_healthBarIcon;
    std::string m_healthBarFullIcon;
    std::vector<std::string> m_weaponIcons;

protected:
    ~KitTemplate() override = default;

private:
    static const std::string& lookUp(const std::map<int32_t, std::string>& map, int32_t key);

    std::map<int32_t, std::string> m_kitIcons;
    std::map<int32_t, std::string> m_kitNames;
    std::map<int32_t, std::string> m_kitActiveNames;
    std::vector<int32_t> m_itemIndexes;
};

class Kit : public Item {
public:
    // The timed event after which a dropped kit nobody took goes.
    static constexpr int32_t c_expireEvent = 22;

    // Hides the children and checks their item indexes (see the .cpp).
    explicit Kit(KitTemplate* objectTemplate);

    // ---- IItem ----
    // Only a soldier takes a kit, through addKit.
    int32_t pickUp(IPlayer* player, IObject* soldier) override;
    // Silences the soldier's active kit parts, then the item's drop.
    int32_t drop(IPlayer* player, IObject* soldier) override;
    // The item's show, and on a server the expiry event after the kit's time to live.
    bool show() override;

    // ---- IObject ----
    // On a server, a kit that still holds its children goes.
    void handleEvent(int32_t type, const void* data) override;
    void removeFromWorld() override;
    void createNetworkable() override;

    // The network manager takes (and gives back) the networkables of the kit's fire arms.
    void registerWeaponNetworkables();
    void releaseWeaponNetworkables();
    const std::vector<uint16_t>& getWeaponNetworkIds() const { return m_weaponNetworkIds; }

    KitTemplate* kitTemplate() const { return static_cast<KitTemplate*>(m_template); }

protected:
    ~Kit() override = default;

private:
    void checkChildren();

    std::vector<uint16_t> m_weaponNetworkIds;
};
static_assert(fitsObjectPool<Kit>, "Kit is larger than an object pool element");

// Set-up of an object made for the network: a kit registers its weapons'
// networkables; anything else is left alone.
void setUpNetworkKit(IObject* object);

// The network ids of the weapons a kit registered; none for anything else.
// A client that makes the kit registers them itself.
std::vector<uint16_t> networkKitWeaponIds(IObject* object);

} // namespace tovi::kov2::world

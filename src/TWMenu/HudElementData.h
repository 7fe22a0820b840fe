/*
 * The HUD's element components: each owns a few data objects that the
 * in-game menu file draws (the soldier and vehicle displays with seats, the
 * ammunition, the crosshair and scope, the overheat and recovery bar, the
 * reload and artillery direction bars, the depth display and the weapon
 * selection). InGameComponents makes them and hands the shared ones to the
 * soldier and vehicle displays; the HUD update feeds them from its frame:
 *
 *     HudElementSet elements;            // registered with the in-game components
 *     elements.soldier.update(frame);    // the held weapon's ammunition and crosshair
 *
 * Main thread only.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "TWMenu/HudElements.h"
#include "TWMenu/HudFrame.h"
#include "TWMenu/HudValues.h"
#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class TwOccupiedVehicleData;
}

namespace tovi::tw {

// A text data object whose text is written only when it changes.
struct HudText {
    lumo::Data* data = nullptr;
    std::string value;
    bool registerAt(lumo::System* system, const char* name, const char* path);
    // True when the text changed.
    bool set(lumo::System* system, const std::string& text);
};

class HudElement : public MenuComponent {
public:
    bool registerActions() override { return true; }
    virtual void show() {}
    virtual void hide() {}

protected:
    bool addInt(int* member, const char* name, const char* path) { return registerIntData(m_system, member, name, path); }
    bool addBool(bool* member, const char* name, const char* path)
    {
        return registerBoolData(m_system, member, name, path);
    }
    bool addFloat(float* member, const char* name, const char* path);
    bool addText(HudText& text, const char* name, const char* path) { return text.registerAt(m_system, name, path); }
    void setText(HudText& text, const std::string& value) { text.set(m_system, value); }
};

class PrimaryAmmo : public HudElement {
public:
    bool registerData() override;
    void set(const AmmoCount& count);
    int m_primaryAmmo = 0, m_maxPrimaryAmmo = 0, m_primaryMag = 0;
};

class SoldierAmmo : public HudElement {
public:
    bool registerData() override;
    void set(const HudWeapon& weapon);
    int m_ammoType = 0;
    int m_posX = 0, m_posY = 0, m_textPosX = 0, m_textPosY = 0, m_barSize = 0;
    bool m_hasMag = false;
    HudText m_bar, m_barFill, m_icon;
};

class VehicleAmmo : public HudElement {
public:
    bool registerData() override;
    void redraw() { m_redrawPrimary = m_redrawSecondary = true; }
    int m_numberOfWeaponIcons = 0, m_primaryText = 0, m_primaryBar = 0;
    bool m_redrawPrimary = false;
    int m_secondary = 0, m_secondaryText = 0, m_maxSecondary = 0, m_secondaryBar = 0;
    bool m_redrawSecondary = false, m_unlimitedPrimary = false, m_unlimitedSecondary = false;
    HudText m_primaryIcon, m_secondaryIcon;
};

class CrossHair : public HudElement {
public:
    bool registerData() override;
    void show() override { m_show = true; }
    void hide() override { m_show = false; }
    void setWeapon(const HudWeapon& weapon);
    // Radius and Deviation from a weapon's deviation and the console's scales.
    void setDeviation(float deviation);
    bool m_sniperSight = false;
    HudText m_scopeIcon, m_sightIcon, m_crossHairIcon;
    int m_scopeIndex = 0;
    float m_radius = 0, m_deviation = 0;
    bool m_show = true;
    int m_crossHairType = 0;
    bool m_showCenterPoint = true;
    CrosshairScales m_scales;
};

class Overheat : public HudElement {
public:
    bool registerData() override;
    void hide() override { m_showRecover = 0; }
    float m_overHeat = 0;
    int m_showRecover = 0;
    float m_recover = 0;
};

class ReloadBar : public HudElement {
public:
    bool registerData() override;
    void hide() override { m_reloadTime = 0; }
    float m_reloadTime = 0, m_reloadTimeSecondary = 0;
};

class DirectionBar : public HudElement {
public:
    static constexpr float c_noPosition = 999.0f;
    bool registerData() override;
    void show() override { m_show = true; }
    void hide() override { m_show = false; }
    // The position an artillery shot was fired at.
    void storePosition() { m_oldX = m_x, m_oldY = m_y; }
    // The bar of an artillery gun: its traverse (X) and elevation (Y) on a
    // 256-unit bar, the resting elevation's mark, and with a target its
    // bearing and the gun's angle off it. Settings that span nothing leave
    // their value as it was.
    void setArtillery(const HudArtilleryGun& gun);
    bool m_show = false;
    float m_x = 0, m_y = 0, m_yNormal = 0, m_oldX = c_noPosition, m_oldY = c_noPosition, m_dofAngle = 0, m_posAngle = 0;
};

class Submarine : public HudElement {
public:
    bool registerData() override;
    bool registerActions() override;
    void show() override { m_show = true; }
    void hide() override { m_show = m_showPeriscope = m_showDepthHud = false; }
    bool showDepthHudDone();
    // The depth display of a frame with the view's forward vector; true when
    // the boat has come back up to its periscope (the full-screen map goes off).
    bool update(const HudFrame& frame, const float cameraForward[3]);
    bool m_show = false, m_showPeriscope = false;
    float m_diveAngle = 0, m_directionAngle = 0, m_depth = 0, m_maxDepth = 0, m_waterDepth = 0, m_wantedDepth = 0;
    int m_maximumDepth = 100, m_oxygen = 0;
    bool m_showDepthHud = false;
    // Set by the done action: the full-screen map goes on.
    bool m_mapWanted = false;
    // Below the periscope since the depth recorded then.
    bool m_dived = false;
    float m_divedDepth = 0;
};

class WeaponSelect : public HudElement {
public:
    static constexpr int c_icons = 10;
    bool registerData() override;
    void show() override { m_showIcon = true; }
    void hide() override { m_showIcon = false; }
    void setIcons(const std::vector<std::string>& icons);
    // Publishes the selection's values (its data read the members below).
    void sync();
    WeaponSelection m_selection;
    int m_weaponSelect = 1, m_activeWeapon = 2, m_numberOfItems = 0;
    bool m_selecting = false, m_showIcon = false;
    float m_currentTimeOut = 0, m_timeOut = 0;
    std::array<HudText, c_icons> m_iconTexts;
};

// The template ids of the five items whose rounds are counted as items;
// -1 until looked up (-2: no "MedPack", not looked up again).
struct HudItemIds {
    static constexpr const char* c_names[5] = {"MedPack", "ExpPack", "LandmineProjectile", "RepairPack", "Detonator"};
    std::array<int, 5> ids{-1, -1, -1, -1, -1};
    bool isItem(int templateId) const
    {
        for (int id : ids)
            if (id >= 0 && id == templateId)
                return true;
        return false;
    }
    bool isDetonator(int templateId) const { return ids[4] >= 0 && ids[4] == templateId; }
};

// The soldier display: pose, health and the held weapon's ammunition.
class SoldierHud : public HudElement {
public:
    SoldierHud(PrimaryAmmo& primary, SoldierAmmo& ammo, CrossHair& crossHair, Overheat& overheat)
        : m_primary(primary), m_ammo(ammo), m_crossHair(crossHair), m_overheat(overheat)
    {
    }
    bool registerData() override;
    void show() override { m_showIcon = true; }
    void hide() override { m_showIcon = false; }
    void setPose(int pose, const std::string& icon);
    void resetPose() { setPose(0, m_standingIcon); }
    void setHealthBarIcons(const std::string& bar, const std::string& full);
    void setHitPoints(float current, float maximum) { m_hitPoints = current, m_maxHitPoints = maximum; }
    void update(const HudFrame& frame, const HudItemIds& items = HudItemIds{});
    const std::string& icon() const { return m_icon.value; }

    int m_pose = 0;
    bool m_showIcon = false;
    float m_hitPoints = 1, m_maxHitPoints = 1;

private:
    PrimaryAmmo& m_primary;
    SoldierAmmo& m_ammo;
    CrossHair& m_crossHair;
    Overheat& m_overheat;
    HudText m_icon, m_healthBar, m_healthBarFull;
    std::string m_standingIcon;
};

// The vehicle display: hit points, seats, its weapons' ammunition and reload, the engine's heat.
class VehicleHud : public HudElement {
public:
    static constexpr int c_seats = 10;
    static constexpr int c_playerTexts = 7;
    VehicleHud(PrimaryAmmo& primary, VehicleAmmo& ammo, CrossHair& crossHair, Overheat& overheat)
        : m_primary(primary), m_ammo(ammo), m_crossHair(crossHair), m_overheat(overheat)
    {
    }
    bool registerData() override;
    bool registerActions() override { return m_submarine.registerActions(); }
    void attach(lumo::System* system, MenuHost* menu) override;
    void show() override { m_showIcon = true; }
    void hide() override { m_showIcon = false; }
    void update(const HudFrame& frame);
    // The seat states (0 empty, 1 the local player, 2 unusable, 3 team mate, 4 other) and the occupants' texts.
    void refreshSeats(const HudFrame& frame);

    bool m_showIcon = false, m_showTurretIcon = false;
    float m_hitPoints = 0, m_maxHitPoints = 0;
    bool m_redrawIcon = false, m_showPlayers = false;
    std::array<int, c_seats> m_seatStates{}, m_seatX{}, m_seatY{};
    ReloadBar m_reload;
    DirectionBar m_directionBar;
    Submarine m_submarine;

private:
    bool addOccupied();
    PrimaryAmmo& m_primary;
    VehicleAmmo& m_ammo;
    CrossHair& m_crossHair;
    Overheat& m_overheat;
    HudText m_icon;
    lumo::TwOccupiedVehicleData* m_occupied = nullptr;
    std::array<HudText, c_playerTexts> m_playerTexts;
    int m_vehicleId = -1;
};

// All of them, in the order the in-game components hold them.
struct HudElementSet {
    PrimaryAmmo primary;
    SoldierAmmo soldierAmmo;
    VehicleAmmo vehicleAmmo;
    CrossHair crossHair;
    Overheat overheat;
    WeaponSelect weapons;
    SoldierHud soldier{primary, soldierAmmo, crossHair, overheat};
    VehicleHud vehicle{primary, vehicleAmmo, crossHair, overheat};
    std::vector<HudElement*> all()
    {
        return {&primary, &soldierAmmo, &vehicleAmmo, &crossHair, &overheat, &weapons, &soldier, &vehicle};
    }
};

} // namespace tovi::tw

/*
 * The HUD's element values that the per-frame update computes from the
 * game: the ammunition triple of a held fire arm, the weapon selection's
 * wrap, the round time text and the followed player's name with health.
 * The element components write the results into their data objects:
 *
 *     AmmoCount ammo = handFireArmAmmo({12, 30, 30}, 30);   // (12, 30, 2)
 *     std::string time = roundTimeText(125);                // "02:05"
 *
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

namespace tovi::tw {

// The primary ammunition element: rounds, maximum, spare magazines.
struct AmmoCount {
    int ammo = 0;
    int maximum = 0;
    int magazines = 0;
    bool operator==(const AmmoCount&) const = default;
};

// Rounds of the first magazine, the magazine size, magazines beyond the first.
AmmoCount handFireArmAmmo(const std::vector<int>& magazineRounds, int magazineSize);

// The weapon selection: WeaponSelect wraps over 1..items.
class WeaponSelection {
public:
    static constexpr float c_scrollTimeOut = 3.0f;
    static constexpr float c_directTimeOut = 1.5f;

    void setItems(const std::vector<std::string>& icons);
    void next();
    void previous();
    void select(int index);
    // True when a scrolled selection was running (the caller then holds input off).
    bool stopSelecting();

    int m_weaponSelect = 1;
    int m_activeWeapon = 2;
    bool m_selecting = false;
    int m_numberOfItems = 0;
    float m_currentWeaponTimeOut = 0.0f;
    float m_weaponTimeOut = 0.0f;
    std::vector<std::string> m_icons;

private:
    void start();
};

// "%.2d:%.2d" of the whole minutes and seconds; a negative time reads "00:00".
std::string roundTimeText(int secondsLeft);
// The followed player's name and "[%d%%]" of int(hit points / maximum x 100); -1 without armour.
std::u16string chaseCameraText(const std::u16string& name, bool hasArmour, float hitPoints, float maximum);

} // namespace tovi::tw

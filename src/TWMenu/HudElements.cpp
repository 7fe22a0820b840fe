/*
 * Turns plain counts, times and hit points into the values and texts the HUD shows. The weapon
 * selection is the one part with state: scrolling and direct selection share a highlighted item,
 * an elapsed time and a time-out. The other functions depend on their arguments alone.
 */
#include "TWMenu/HudElements.h"

#include <cstdio>

#include "Engine/Core/StringUtil.h"

namespace tovi::tw {

AmmoCount handFireArmAmmo(const std::vector<int>& magazineRounds, int magazineSize)
{
    AmmoCount count;
    count.maximum = magazineSize;
    // With no magazines the spare count stays 0 instead of becoming -1.
    if (!magazineRounds.empty()) {
        count.ammo = magazineRounds.front();
        count.magazines = static_cast<int>(magazineRounds.size()) - 1;
    }
    return count;
}

void WeaponSelection::setItems(const std::vector<std::string>& icons)
{
    m_icons = icons;
    m_numberOfItems = static_cast<int>(icons.size());
}

void WeaponSelection::start()
{
    // The time-out is set on opening only, so scrolling a list opened by select() keeps its 1.5
    // seconds and just restarts the elapsed time.
    if (!m_selecting) {
        m_selecting = true;
        m_weaponTimeOut = c_scrollTimeOut;
    }
    m_currentWeaponTimeOut = 0.0f;
}

void WeaponSelection::next()
{
    start();
    m_weaponSelect = m_weaponSelect >= m_numberOfItems ? 1 : m_weaponSelect + 1;
}

void WeaponSelection::previous()
{
    start();
    m_weaponSelect = m_weaponSelect <= 1 ? (m_numberOfItems > 0 ? m_numberOfItems : 1) : m_weaponSelect - 1;
}

void WeaponSelection::select(int index)
{
    m_activeWeapon = index;
    // While a selection is open this confirms and closes it, leaving the highlight alone.
    if (m_selecting) {
        m_selecting = false;
        return;
    }
    m_weaponSelect = index;
    m_currentWeaponTimeOut = 0.0f;
    m_selecting = true;
    m_weaponTimeOut = c_directTimeOut;
}

bool WeaponSelection::stopSelecting()
{
    const bool was = m_selecting;
    m_selecting = false;
    return was;
}

std::string roundTimeText(int secondsLeft)
{
    const int s = secondsLeft < 0 ? 0 : secondsLeft;
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d", (s - s % 60) / 60, s % 60);
    return text;
}

std::u16string chaseCameraText(const std::u16string& name, bool hasArmour, float hitPoints, float maximum)
{
    // The cast truncates: 2 of 3 hit points read 66.
    const int health = !hasArmour || maximum <= 0.0f ? -1 : static_cast<int>(hitPoints / maximum * 100.0f);
    char text[32];
    std::snprintf(text, sizeof text, "[%d%c]", health, '%');
    return name + kov2::widenString(text);
}

} // namespace tovi::tw

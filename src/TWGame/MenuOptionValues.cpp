/*
 * Holds the rules some option values pass through before they are kept: seeding an unset menu
 * sensitivity, finding a custom-game row by its key, and bringing names, colour components and
 * refresh rates into an accepted form.
 */
#include "TWGame/MenuOptionValues.h"

#include <cmath>

namespace tovi::tw {

bool ControlTabValues::setMouseSensitivity(float value)
{
    mouseSensitivitySaved = value;
    // -1 marks the menu's value as unset; once it holds another value, calls change only the saved
    // one.
    if (mouseSensitivity != -1.0f)
        return false;
    mouseSensitivity = value;
    return true;
}

bool FilterValues::selectCustomGame(const std::string& key)
{
    for (size_t row = 0; row < customGameRows.size(); ++row) {
        if (customGameRows[row].key != key)
            continue;
        customGameRow = int(row);
        customGameFilter = key;
        customGameShown = customGameRows[row].shown;
        return true;
    }
    return false;
}

std::string cleanPlayerName(const std::string& name, const std::string& fallback)
{
    std::string clean;
    for (char c : name)
        if (c != '\n' && c != '\r' && c != '"' && c != '\\')
            clean.push_back(c);
    return clean.empty() ? fallback : clean;
}

int crossHairComponent(float value)
{
    // Negated so that NaN, which fails every comparison, also ends here.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return int(std::trunc(value));
}

int storedRefreshRate(int refresh, bool allowAllRefreshRates)
{
    if (!allowAllRefreshRates || refresh < 0)
        return allowAllRefreshRates ? 60 : 0;
    return refresh == 0 ? 60 : refresh;
}

} // namespace tovi::tw

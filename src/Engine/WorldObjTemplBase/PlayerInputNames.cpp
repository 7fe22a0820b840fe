/*
 * Translates between player input numbers and their constant names through one fixed table,
 * searched from the front in both directions. Writing gives the full constant, while parsing
 * expects it without its prefix.
 */
#include "Engine/WorldObjTemplBase/PlayerInputNames.h"

#include <string_view>

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::world {

namespace {

const char* const c_playerInputNamesSource = "Engine\\WorldObjTemplBase\\PlayerInputNames";

// One input number with its full constant name, which must begin with the prefix that parsing cuts
// off.
struct InputName {
    int32_t value;
    const char* constant;
};

// The numbers have gaps: 30 to 43, 49 and 52 to 54 have no entry, so writing them logs the
// warning.
constexpr InputName c_inputNames[] = {
    {0, "c_PIYaw"},           {1, "c_PIPitch"},         {2, "c_PIRoll"},
    {3, "c_PIThrottle"},      {4, "c_PIMouseLookX"},    {5, "c_PIMouseLookY"},
    {6, "c_PICameraX"},       {7, "c_PICameraY"},       {8, "c_PIFire"},
    {9, "c_PIAction"},        {10, "c_PIUse"},          {11, "c_PIMouseLook"},
    {12, "c_PIWalk"},         {13, "c_PIRun"},          {14, "c_PIMenuSelect1"},
    {15, "c_PIMenuSelect2"},  {16, "c_PIMenuSelect3"},  {17, "c_PIMenuSelect4"},
    {18, "c_PIMenuSelect5"},  {19, "c_PIMenuSelect6"},  {20, "c_PIMenuSelect7"},
    {21, "c_PIMenuSelect8"},  {22, "c_PIMenuSelect9"},  {23, "c_PIAltFire"},
    {24, "c_PIReload"},       {25, "c_PIDrop"},         {26, "c_PIToggleCameraMode"},
    {27, "c_PIToggleCamera"}, {28, "c_PILie"},          {29, "c_PICrouch"},
    {44, "c_PISayAll"},       {45, "c_PISayTeam"},      {46, "c_PINextItem"},
    {47, "c_PIPrevItem"},     {48, "c_PICommunication"}, {50, "c_PIMap"},
    {51, "c_PIZoomMap"},      {55, "c_PINone"},
};

// Cutting two characters turns "c_PIYaw" into "PIYaw".
constexpr size_t c_prefixLength = 2; // "c_"

} // namespace

void appendPlayerInputName(std::string& out, int32_t input)
{
    for (const InputName& entry : c_inputNames) {
        if (entry.value == input) {
            out += entry.constant;
            return;
        }
    }
    DebugMessage(DTWarning, c_playerInputNamesSource, __LINE__) << "Error: Unknown PlayerInputMap";
}

int32_t parsePlayerInputName(const std::string& name)
{
    // Only the shortened form matches here; "c_PIYaw" with its prefix is not found.
    for (const InputName& entry : c_inputNames)
        if (std::string_view(entry.constant).substr(c_prefixLength) == name)
            return entry.value;
    DebugMessage(DTWarning, c_playerInputNamesSource, __LINE__) << "Error: " << name << " is not a known PlayerInputMap";
    // No entry has the value -1, so it cannot be mistaken for an input. The console type stores it
    // and still reports success.
    return -1;
}

} // namespace tovi::kov2::world

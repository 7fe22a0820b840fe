/*
 * The small enumerations of the game's template properties as the console
 * reads and writes them, and the integer constants the game object module
 * defines for scripts.
 *
 * Each enumeration is read from one word compared exactly with the names of
 * its table (CameraShakeTriggers ignores case) and written as its first
 * name. A word no row has never fails a command: it is a Warning beginning
 * "Error: ", and the type's fallback value is used, or for AsmFlags and
 * CameraShakeTriggers the destination keeps what it held. A value no row
 * has writes nothing, with the same kind of Warning:
 *
 *     auto s_type = consoleInstanceCommand(methods(), "setVehicleType", &activeVehicle,
 *                                          [](VehicleTemplate& t, world::VehicleType v) { t.m_type = v; });
 *
 * The soldier's kit type is tw::KitType (TWGame/GameEnums.h).
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ConsoleTypes.h"

namespace tovi::kov2::world {

// How a fire arm shows its ammunition on the HUD.
enum AmmoType : int32_t {
    ATNone = 0,
    ATAmmoBar,
    ATIcon,
    ATIconAndStrengthBar,
    ATIconAndReloadBar,
    ATIconNoText,
    ATIconAndHeatBar,
    ATUnknown, // a word that names none
};

// The ammunition bar of a vehicle weapon.
enum AmmoBar : int32_t {
    ABNone = 0,
    ABAmmoBarOnly,
    ABAmmoBarHeatBar,
    ABAmmoBarReloadBar,
    ABHeatBarOnly,
    ABReloadBarOnly,
    ABIconOnly,
    ABUnknown,
};

enum CrossHairType : int32_t {
    CHTNone = 0,
    CHTIcon,
    CHTCrossHair,
    CHTUnknown,
};

enum VehicleCategory : int32_t {
    VCLand = 0,
    VCSea,
    VCAir,
    VCUnknown,
};

enum VehicleType : int32_t {
    VTHeavyTank = 0,
    VTLightTank,
    VTArtillery,
    VTApc,
    VTScoutCar,
    VTFighter,
    VTDiveBomber,
    VTBomber,
    VTAAGun,
    VTStationaryMG,
    VTDestroyer,
    VTBattleship,
    VTCarrier,
    VTSubmarine,
    VTLcvp,
    VTDefGun,
    VTLevelBomber,
    VTArmoredCar,
    VTTankHunter,
    VTATGun,
    VTUnknown, // also a new vehicle template's type
};

// The HUD tool tip of a vehicle: the names are a table of 47 (ToolTipTypeName).
enum ToolTipType : int32_t {
    TTUnknown = 47,
};

// One flag of the soldier's animation states, as its bit value.
enum AsmFlags : int32_t {
    AFHideWeapon = 2,
    AFLockFreeLook = 4,
    AFIsSwimming = 8,
    AFIsClimbing = 16,
    AFIsCrouching = 32,
    AFIsLying = 64,
    AFIsJumping = 128,
};

enum CameraShakeTriggers : int32_t {
    CstNoShake = -1,
    CstExplosion = 0,
    CstMachinegun = 1,
    CstHitShake = 2,
    CstDieShake = 3,
};

// A table row: the value, the name written, and up to two other words read.
struct EnumerationName {
    int32_t value;
    const char* name;
    const char* other1 = nullptr;
    const char* other2 = nullptr;
};

// How a table is read and written: its rows, whether names ignore case,
// the length of a prefix that a name may also be read without ("VT" of
// "VTApc"), and the type's Warning text (" is an unknown AmmoType.").
struct EnumerationTable {
    const EnumerationName* rows;
    size_t count;
    bool ignoreCase;
    size_t strippablePrefix;
    const char* sentence;
};

// False, having warned, for a word no row has.
bool readEnumeration(const EnumerationTable& table, const std::string& text, int32_t& value);
// Appends nothing, having warned (the sentence without its full stop), for a value no row has.
void writeEnumeration(const EnumerationTable& table, std::string& out, int32_t value);

// Defines the game's integer console constants, in their order; a name the
// console holds already keeps its first value.
void defineGameConstants();

} // namespace tovi::kov2::world

namespace tovi::kov2 {

// The console forms of the enumerations above.
#define HALVO_GAME_ENUMERATION(Type, TypeName)                                   \
    template <>                                                                  \
    struct ConsoleType<world::Type> {                                            \
        static const char* name() { return TypeName; }                           \
        static bool parse(const std::string& text, world::Type& value);          \
        static void format(std::string& out, world::Type value);                 \
    };

HALVO_GAME_ENUMERATION(AmmoType, "tovi::kov2::world::AmmoType")
HALVO_GAME_ENUMERATION(AmmoBar, "tovi::kov2::world::AmmoBar")
HALVO_GAME_ENUMERATION(CrossHairType, "tovi::kov2::world::CrossHairType")
HALVO_GAME_ENUMERATION(VehicleCategory, "tovi::kov2::world::VehicleCategory")
HALVO_GAME_ENUMERATION(VehicleType, "tovi::kov2::world::VehicleType")
HALVO_GAME_ENUMERATION(ToolTipType, "tovi::kov2::world::ToolTipType")
HALVO_GAME_ENUMERATION(AsmFlags, "TWSoldierTemplate::AsmFlags")
HALVO_GAME_ENUMERATION(CameraShakeTriggers, "CameraShakeTriggers")

#undef HALVO_GAME_ENUMERATION

} // namespace tovi::kov2

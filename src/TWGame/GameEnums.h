/*
 * The game's enumerations and their console text forms: the game play mode
 * of a level, the connection class a client claims and a server caps, and
 * the kit of a soldier. Console commands read and print them through
 * ConsoleType; the application's files and logs write them with the writers
 * here:
 *
 *     std::string text = connectionTypeName(CTLanT1);   // "CTLanT1"
 *     GamePlayMode mode = readGamePlayMode("GPM_CTF");  // GPM_CTF
 *
 * Reading takes one word and compares it exactly, case included.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ConsoleTypes.h"

namespace tovi::tw {

enum GamePlayMode : int {
    GPM_CTF = 1,
    GPM_CQ = 2,
    GPM_TDM = 3,
    GPM_COOP = 4,
    GPM_OBJECTIVEMODE = 5,
};

enum ConnectionType : int {
    CTConnecting = 0,
    CTModem28Kbps = 1,
    CTModem56Kbps = 2,
    CTCable128Kbps = 3,
    CTCable256Kbps = 4,
    CTLanT1 = 5,
    CTNumTypes = 6,
};

enum TWGameMode : int {
    GMSingle = 0,
    GMClient = 1,
    GMServer = 2,
    GMClientServer = 3,
    GMInvalid = 4,
};

enum KitType : int {
    KTScout = 0,
    KTAssault = 1,
    KTAT = 2,
    KTMedic = 3,
    KTEngineer = 4,
    KTRocketPack = 5,
    KTUnknown = 6, // a word that names no kit
};

// "GPM_CQ" ...; "GPM_CQ" also for a value outside 1 to 5.
std::string gamePlayModeName(int mode);
// An unknown word gives GPM_CQ, silently.
GamePlayMode readGamePlayMode(const std::string& text);
// The level's script of a game play mode ("conquest.con", ...); null outside 1 to 5.
const char* gamePlayModeScript(int mode);
// "CTLanT1" ...; "CTNumTypes" for any value outside 0 to 5.
std::string connectionTypeName(int type);
// An unknown word, "CTNumTypes" included, gives CTNumTypes.
ConnectionType readConnectionType(const std::string& text);
// "GMServer" ...; "GMInvalid" for any value outside 0 to 3.
std::string gameModeName(int mode);
// Any word but the four names gives GMInvalid.
TWGameMode readGameMode(const std::string& text);
// Each kit answers to three words ("KTAT", "AT", "2"); any other word gives
// KTUnknown and a Warning.
KitType readKitType(const std::string& text);
// Appends the kit's first name ("KTEngineer"); a value that names no kit
// appends nothing and is a Warning.
void writeKitType(std::string& out, int type);

} // namespace tovi::tw

namespace tovi::kov2 {

template <>
struct ConsoleType<tw::GamePlayMode> {
    static const char* name() { return "GamePlayMode"; }
    static bool parse(const std::string& text, tw::GamePlayMode& value)
    {
        value = tw::readGamePlayMode(text);
        return true;
    }
    static void format(std::string& out, tw::GamePlayMode value) { out += tw::gamePlayModeName(value); }
};

template <>
struct ConsoleType<tw::ConnectionType> {
    static const char* name() { return "ConnectionType"; }
    static bool parse(const std::string& text, tw::ConnectionType& value)
    {
        value = tw::readConnectionType(text);
        return true;
    }
    static void format(std::string& out, tw::ConnectionType value) { out += tw::connectionTypeName(value); }
};

template <>
struct ConsoleType<tw::TWGameMode> {
    static const char* name() { return "TWGameMode"; }
    static bool parse(const std::string& text, tw::TWGameMode& value)
    {
        value = tw::readGameMode(text);
        return true;
    }
    static void format(std::string& out, tw::TWGameMode value) { out += tw::gameModeName(value); }
};

template <>
struct ConsoleType<tw::KitType> {
    static const char* name() { return "tw::KitType"; }
    static bool parse(const std::string& text, tw::KitType& value)
    {
        value = tw::readKitType(text);
        return true;
    }
    static void format(std::string& out, tw::KitType value) { tw::writeKitType(out, value); }
};

} // namespace tovi::kov2

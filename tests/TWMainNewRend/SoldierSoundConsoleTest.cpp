// The SoldierSound console object: the movement sound timings and the
// ground materials' sound types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/ConsoleMethod.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "WorldObjTemplSoundTW/SoldierSound.h"

using namespace tovi::tw;
using namespace tovi::kov2;

namespace {

// Keeps the rows in the order the registry lists them, so a test can compare the whole list and
// catch a missing, extra or moved row.
std::vector<ConsoleMethod*> soldierSoundRows()
{
    std::vector<ConsoleMethod*> rows;
    for (ConsoleMethod* method : twMainConsoleMethods(GCGSound).methods())
        if (std::string(method->getObjectName()) == "SoldierSound")
            rows.push_back(method);
    return rows;
}

// Executes the first SoldierSound row of that name and returns its result text. The arguments come
// by value because execute gets a pointer to their storage. An unknown name records a failure and
// returns an empty string, so the test runs on.
std::string run(const char* name, std::vector<std::string> arguments = {})
{
    for (ConsoleMethod* method : soldierSoundRows())
        if (std::string(method->getName()) == name) {
            std::string result;
            method->execute(result, arguments.data(), int(arguments.size()));
            return result;
        }
    ADD_FAILURE() << name;
    return "";
}

TEST(SoldierSoundConsole, TheRowsReadAndSetTheTimingsAndFillTheMaterialTable)
{
    const std::vector<std::string> names = {
        "standFrequency",      "runFrequency",          "randomRunFrequency",    "walkFrequency",
        "randomWalkFrequency", "swimFrequency",         "randomSwimFrequency",   "crouchFrequency",
        "randomCrouchFrequency", "crawlFrequency",      "randomCrawlFrequency",  "ladderFrequency",
        "randomLadderFrequency", "hitDamageFrequency",  "randomHitDamageFrequency", "addMaterialToSound"};
    std::vector<std::string> rows;
    for (ConsoleMethod* method : soldierSoundRows()) {
        rows.push_back(method->getName());
        EXPECT_EQ(method->getAccess(), c_fullAccess);
    }
    EXPECT_EQ(rows, names);

    // The timings are shared by the whole process, so they go back to their defaults here and once
    // more after runFrequency has been changed.
    sound::soldierSoundTimings() = sound::SoldierSoundTimings();
    EXPECT_EQ(run("standFrequency"), "1.5");
    EXPECT_EQ(run("randomWalkFrequency"), "0.04");
    EXPECT_EQ(run("hitDamageFrequency"), "0");
    EXPECT_EQ(run("runFrequency", {"0.3"}), "");
    EXPECT_EQ(run("runFrequency"), "0.3");
    EXPECT_FLOAT_EQ(sound::soldierSoundTimings().runInterval, 0.3f);
    EXPECT_FLOAT_EQ(sound::soldierSoundTimings().walkInterval, 0.66f);
    sound::soldierSoundTimings() = sound::SoldierSoundTimings();

    run("addMaterialToSound", {"5", "wood_floor"});
    run("addMaterialToSound", {"6", "ShallowWater"});
    EXPECT_EQ(sound::getMaterialSoundTable().at(5), sound::MSTOther);
    EXPECT_EQ(sound::getMaterialSoundTable().at(6), sound::MSTWater);

    // Level scripts come with mods: any bytes in a name; an id past 32 bits
    // enters nothing (it does not wrap onto a real id).
    run("addMaterialToSound", {"7", std::string("\xff\x01Wo\0od\x7fMetal", 13)});
    // The explicit length of 13 keeps the zero byte inside the name; without it the string would
    // end after "Wo" and "Metal" would never reach the row.
    EXPECT_EQ(sound::getMaterialSoundTable().at(7), sound::MSTMetal);
    // A copy, not a reference, since the table may change below. Cut to 32 bits, 4294967297 would
    // become 1 and 4294967296 would become 0; the last id does not fit 64 bits either.
    const auto before = sound::getMaterialSoundTable();
    for (const char* id : {"4294967297", "4294967296", "99999999999999999999"})
        run("addMaterialToSound", {id, "Gravel"});
    for (const auto& [id, type] : sound::getMaterialSoundTable())
        if (before.count(id) == 0)
            ADD_FAILURE() << "entered " << id << " as " << type;
}

} // namespace

// AI scripts from arbitrary bytes: AI scripts come with downloaded levels.
// Each input runs on a fresh AI (AI.reset) line by line: console lines with
// the AI's commands, and lines that hand a word to the AI's text readers.
// Afterwards the settings hold only values their checks allow.
//
//   "#b <word>"      a brush
//   "#n <text>"      a list of numbers
//   "#p <text>"      a list of points
//   "#e<k> <word>"   enumeration k (a to q), read and written back (q, a
//                    radio message, is read only)
//   "#t"             one AI frame of a 1/30 s tick, once AI.init made the
//                    AI main object (deleted after each input)
//   anything else    a console line with full rights
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "AI/AIConsoleMethods.h"
#include "AI/AIMain.h"
#include "AI/AIManagers.h"
#include "AI/AISettings.h"
#include "AI/AIStreamOperators.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::tw;

namespace {

using halvo::fuzz::require;

// Unknown words and refused values are expected here, by the thousand.
using halvo::fuzz::quiet;

template <class E>
void readAndWrite(const std::string& word)
{
    E value{};
    std::istringstream in(word);
    in >> value;
    std::ostringstream out;
    out << value;
}

void readEnumeration(int kind, const std::string& word)
{
    switch (kind) {
    case 0: readAndWrite<ai::InformationType>(word); break;
    case 1: readAndWrite<ai::TemperatureTreeNode>(word); break;
    case 2: readAndWrite<ai::CombatStrengthType>(word); break;
    case 3: readAndWrite<ai::ConditionType>(word); break;
    case 4: readAndWrite<ai::ConditionStrength>(word); break;
    case 5: readAndWrite<ai::CompareType>(word); break;
    case 6: readAndWrite<ai::ConditionSide>(word); break;
    case 7: readAndWrite<ai::Compare>(word); break;
    case 8: readAndWrite<ai::StrategicObjectType>(word); break;
    case 9: readAndWrite<ai::Conditional>(word); break;
    case 10: readAndWrite<ai::KitType>(word); break;
    case 11: readAndWrite<ai::BotLodLevel>(word); break;
    case 12: readAndWrite<ai::BAPStatementType>(word); break;
    case 13: readAndWrite<ai::LandingZoneDirection>(word); break;
    case 14: readAndWrite<ai::MapStatus>(word); break;
    case 16: {
        ai::RadioMessage message{};
        std::istringstream in(word);
        in >> message;
        break;
    }
    default: {
        io::PlayerInputMap input{};
        std::istringstream in(word);
        ai::readPlayerInputMap(in, input);
        std::ostringstream out;
        ai::writePlayerInputMap(out, input);
    }
    }
}

void readWord(const std::string& line)
{
    std::string rest = line.size() > 3 ? line.substr(3) : std::string();
    std::istringstream in(rest);
    switch (line[1]) {
    case 'b': {
        Brush brush;
        in >> brush;
        require(uint64_t(brush.getWidth()) * brush.getHeight() <= rest.size() + 1, "brush larger than its word");
        std::ostringstream out;
        out << brush;
        break;
    }
    case 'n': {
        std::vector<uint32_t> numbers;
        ai::readNumberList(in, numbers);
        require(numbers.size() <= rest.size(), "more numbers than characters");
        break;
    }
    case 'p': {
        std::list<Vec2> points;
        ai::readPointList(in, points);
        break;
    }
    case 'e':
        if (line.size() > 2)
            readEnumeration((line[2] - 'a') & 31, line.size() > 4 ? line.substr(4) : std::string());
        break;
    case 't':
        if (AIMain* main = AIMain::getInstance()) {
            main->addTime(1.0f / 30.0f);
            main->update();
        }
        break;
    default:
        break;
    }
}

// A line that could open a loop of 1000 passes is left out.
bool opensLoop(const std::string& line)
{
    std::string lower;
    for (char c : line)
        lower += (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    return lower.find("while") != std::string::npos;
}

void checkSettings()
{
    auto* settings = static_cast<AISettings*>(IAISettings::getInstance());
    if (settings == nullptr)
        return;
    int32_t bots = settings->getMaxBotCount();
    require(bots == -1 || (bots >= 1 && bots <= AISettings::c_maxBots), "bot count outside 1 to 256");
    int32_t vehicles = settings->getVehicleCount();
    require(vehicles == -1 || (vehicles >= 1 && vehicles <= AISettings::c_maxVehicleTypes), "vehicle count outside 1 to 256");
    int32_t behaviours = settings->getBehaviourCount();
    require(behaviours == -1 || (behaviours >= 1 && behaviours <= AISettings::c_maxBehaviours),
            "behaviour count outside 1 to 256");
}

} // namespace

HALVO_FUZZ_TARGET(ai_script)(const uint8_t* data, size_t size)
{
    for (int type : {DTDebug, DTInfo, DTWarning, DTAssert, DTError, DTLog})
        setDebugHandler(type, &quiet);
    static bool started = [] {
        AI::createStartupManagers();
        AI::registerAIConsoleMethods();
        return true;
    }();
    (void)started;
    AI::reset();

    Console console(true);
    console.setQuitCallback([] {});
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() >= 2 && line[0] == '#') {
            readWord(line);
        } else if (!line.empty() && !opensLoop(line)) {
            std::string result;
            console.executeLine(line, result, c_totalAccess);
        }
    }
    checkSettings();
    // AI.init's main object lives until the process ends in the program;
    // here each input starts without one.
    delete AIMain::getInstance();
    return 0;
}

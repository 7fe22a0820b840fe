// A list box of 2,000 rows with 10 visible against one of 10 rows: the same
// node drawing the same ten rows of two columns a frame on the tests'
// recording menu System, so that only the rows beyond the view set them
// apart. Both are timed by the wall clock in alternation (each side first
// in every other run), 20 runs of 1,000 frames (an update and a draw).
// Goal: the long list's frame time at most 1.5 times the short one's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TwLumo/Effect.h"
#include "TwLumo/ListBox.h"
#include "support/RecordingLumoSystem.h"

namespace lumo = tovi::lumo;

namespace {

constexpr int c_runs = 20;
constexpr int c_frames = 1000;
constexpr int c_visible = 10;
constexpr double c_goal = 1.5;

// Rows of 12 units from two rows below the top to one above the bottom: ten rows.
const lumo::Rect c_area{0, 0, 300, 144};

struct ListBox {
    lumo::TwListBoxData* data = nullptr;
    lumo::TwNewListBoxNode* node = nullptr;
    lumo::NodeState state;
};

ListBox makeList(lumo::System* system, const char* name, int rows)
{
    ListBox list;
    list.data = new lumo::TwListBoxData(name);
    list.data->addColumn(150);
    for (int row = 0; row < rows; ++row) {
        list.data->addString(0, "Server " + std::to_string(row), 1, 1, 1, 1);
        list.data->addString(1, std::to_string(row % 17) + "/16", 1, 1, 1, 1);
    }
    system->registerObject(list.data, "Bench");
    lumo::Object* object = nullptr;
    lumo::createObject(system, &object, lumo::TwNewListBoxNode::classDescriptor());
    list.node = static_cast<lumo::TwNewListBoxNode*>(object);
    list.node->font = system->getFont("List.font");
    list.node->setData(list.data);
    return list;
}

// Seconds a frame takes over a run of frames.
double timeFrames(halvo::test::RecordingLumoSystem& system, ListBox& list)
{
    lumo::EffectLink root;
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < c_frames; ++frame) {
        lumo::Rect area = c_area;
        list.node->update(&system, &list.state, &area, 0.016f);
        list.node->draw(&system, &list.state, &area, nullptr, &root);
        system.draws.clear();
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / c_frames;
}

double report(const char* what, std::vector<double> values, const char* unit, double scale)
{
    std::sort(values.begin(), values.end());
    std::printf("%-32s min %8.3f  median %8.3f  max %8.3f %s\n", what, values.front() * scale,
                values[values.size() / 2] * scale, values.back() * scale, unit);
    return values[values.size() / 2];
}

} // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "halvo-bench-menu-list").string();
    std::filesystem::create_directories(folder);
    halvo::test::RecordingLumoSystem system(folder);
    system.init();
    ListBox longList = makeList(&system, "Long", 2000);
    ListBox shortList = makeList(&system, "Short", c_visible);
    // Both show the same rows: the first ten.
    timeFrames(system, longList);
    timeFrames(system, shortList);
    if (longList.node->visibleRows != c_visible || shortList.node->visibleRows != c_visible) {
        std::fprintf(stderr, "menu_list: the lists show %d and %d rows, not %d\n", longList.node->visibleRows,
                     shortList.node->visibleRows, c_visible);
        return 1;
    }
    std::vector<double> longTimes, shortTimes, ratios;
    for (int run = 0; run < c_runs; ++run) {
        double l = run % 2 == 0 ? timeFrames(system, longList) : 0;
        double s = timeFrames(system, shortList);
        if (run % 2 != 0)
            l = timeFrames(system, longList);
        longTimes.push_back(l);
        shortTimes.push_back(s);
        ratios.push_back(l / s);
    }
    report("2,000 rows: frame", longTimes, "us", 1e6);
    report("10 rows: frame", shortTimes, "us", 1e6);
    double ratio = report("ratio 2,000 / 10 rows", ratios, "", 1);
    std::printf("%-32s %.2f (goal <= %.2f)%s\n", "median ratio", ratio, c_goal, ratio <= c_goal ? "" : "  MISSED");
    lumo::release(&system, &longList.node);
    lumo::release(&system, &shortList.node);
    system.shutdown();
    std::filesystem::remove_all(folder);
    return ratio <= c_goal ? 0 : 2;
}

// Loading a menu file of 2,000 nodes: read from its "LumoFile 2.0" file
// beside replayed from the cache file that a first load recorded. Both sides
// are the same System::load of the same file from a folder of the disk (a
// fresh System each load, shut down after it), timed by the wall clock, in
// alternation (each side first in every other run): 20 runs of 10 loads each. The nodes are 40 chains of 50
// below one list node of the benchmark's own (a file's records nest at most
// 64 deep). Goal: the cache is not slower (ratio, file time over cache time,
// at least 1). The same 2,000 nodes as 40 screens of their own files below
// the list node show what the cache is for: one file opened in place of 41.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TwLumo/MenuFile.h"
#include "TwLumo/ObjectList.h"
#include "support/RecordingLumoSystem.h"

using namespace tovi::lumo;

namespace {

constexpr int c_chains = 40;
constexpr int c_chainLength = 50;
constexpr int c_runs = 20;
constexpr int c_loadsPerRun = 10;

// A screen whose "Node list" holds the chains.
class BenchListNode : public NameNode {
    LUMO_CLASS(BenchListNode)
public:
    BenchListNode() : list(Node::classDescriptor()) {}
    bool streamFields(System* s, FieldStream* f) override { return NameNode::streamFields(s, f) && f->list(s, &list, "Node list"); }
    ObjectList list;
};
LUMO_DEFINE_CLASS(BenchListNode, NameNode, "bench::BenchListNode")

Node* chain(System* system)
{
    Node* head = nullptr;
    for (int i = 0; i < c_chainLength; ++i) {
        Node* node = nullptr;
        createNode(system, &node, Node::classDescriptor());
        node->setLink(0, head);
        head = node;
    }
    return head;
}

// "Screen" holds the chains; "Screens" holds them as 40 screens of their own
// files ("Screens/S<n>").
bool writeScreens(const std::string& folder)
{
    halvo::test::RecordingLumoSystem system(folder);
    system.init();
    auto* screen = new BenchListNode();
    screen->setName("Screen");
    system.registerObject(screen, nullptr);
    auto* screens = new BenchListNode();
    screens->setName("Screens");
    system.registerObject(screens, nullptr);
    for (int i = 0; i < c_chains; ++i) {
        screen->list.append(&system, chain(&system));
        auto* own = new NameNode();
        std::string name = "S";
        name += std::to_string(i);
        own->setName(name.c_str());
        system.registerObject(own, "Screens");
        own->setLink(0, chain(&system));
        screens->list.append(&system, own);
    }
    bool saved = system.saveAll();
    system.shutdown();
    return saved;
}

// Seconds a load takes, over a run of loads.
double timeLoads(const std::string& folder, const char* path, const char* cache)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < c_loadsPerRun; ++i) {
        halvo::test::RecordingLumoSystem system(folder);
        system.init();
        if (!system.load(path, cache) || (cache != nullptr && system.opened.size() != 1)) {
            std::fprintf(stderr, "lumo_load: the load %s failed\n", cache != nullptr ? "from the cache" : "from the file");
            std::exit(1);
        }
        system.shutdown();
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / c_loadsPerRun;
}

// The median.
double report(const std::string& what, std::vector<double> values, const char* unit, double scale)
{
    std::sort(values.begin(), values.end());
    std::printf("%-36s min %8.3f  median %8.3f  max %8.3f %s\n", what.c_str(), values.front() * scale,
                values[values.size() / 2] * scale, values.back() * scale, unit);
    return values[values.size() / 2];
}

bool record(const std::string& folder, const char* path, const char* cache)
{
    halvo::test::RecordingLumoSystem system(folder);
    system.init();
    bool recorded = system.load(path, cache) && system.logged("Creating cache file");
    system.shutdown();
    return recorded;
}

// Runs in alternation; the median ratio.
double compare(const std::string& folder, const char* path, const char* cache, const char* what)
{
    std::vector<double> file, cached, ratio;
    for (int run = 0; run < c_runs; ++run) {
        // Which side goes first alternates too.
        double fromFile = run % 2 == 0 ? timeLoads(folder, path, nullptr) : 0;
        double fromCache = timeLoads(folder, path, cache);
        if (run % 2 != 0)
            fromFile = timeLoads(folder, path, nullptr);
        file.push_back(fromFile);
        cached.push_back(fromCache);
        ratio.push_back(fromFile / fromCache);
    }
    report(std::string(what) + ": from the files", file, "ms", 1e3);
    report(std::string(what) + ": from the cache", cached, "ms", 1e3);
    return report(std::string(what) + ": ratio files / cache", ratio, "", 1);
}

} // namespace

int main()
{
    std::string folder = (std::filesystem::temp_directory_path() / "halvo-bench-lumo").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (!writeScreens(folder) || !record(folder, "Screen", "Screen.cache") ||
        !record(folder, "Screens", "Screens.cache")) {
        std::fprintf(stderr, "lumo_load: the screens or their caches could not be written\n");
        return 1;
    }
    std::printf("one file of %ju bytes (cache %ju bytes), %d nodes\n",
                static_cast<uintmax_t>(std::filesystem::file_size(folder + "/Screen")),
                static_cast<uintmax_t>(std::filesystem::file_size(folder + "/Screen.cache")), c_chains * c_chainLength);
    double single = compare(folder, "Screen", "Screen.cache", "one file");
    double many = compare(folder, "Screens", "Screens.cache", "41 files");
    std::printf("%-36s %.2f (goal >= 1.00)%s\n", "one file, median ratio", single, single >= 1.0 ? "" : "  MISSED");
    std::printf("%-36s %.2f\n", "41 files, median ratio", many);
    std::filesystem::remove_all(folder);
    return 0;
}

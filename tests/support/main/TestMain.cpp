// The main of the test programs. A program holds the tests of several folders
// (tests/<folder>/); "--folder=<folder>" runs only the tests written in that
// folder, not in its subfolders, so CTest still runs each folder on its own.
// Without it every test of the program runs. Any --gtest_filter or
// GTEST_FILTER still applies within the folder. A folder's own environment
// (../FolderEnvironment.h) starts with that folder's tests only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../FolderEnvironment.h"

namespace {

struct FolderEnvironment {
    std::string file;
    halvo::test::EnvironmentFactory make;
};

// Filled by the test files' static initialisers, so it must exist before any.
std::vector<FolderEnvironment>& folderEnvironments()
{
    static std::vector<FolderEnvironment> list;
    return list;
}

std::string folderOf(const std::string& file) { return file.substr(0, file.rfind('/') + 1); }

// gtest's pattern: '*' any run of characters, '?' any one character.
bool matchesPattern(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool matchesAny(std::string_view patterns, std::string_view name)
{
    while (true) {
        const size_t colon = patterns.find(':');
        if (matchesPattern(patterns.substr(0, colon), name))
            return true;
        if (colon == std::string_view::npos)
            return false;
        patterns.remove_prefix(colon + 1);
    }
}

// "POSITIVE[-NEGATIVE]" as gtest reads it; an empty positive part means all.
bool matchesFilter(std::string_view filter, std::string_view name)
{
    const size_t dash = filter.find('-');
    std::string_view positive = filter.substr(0, dash);
    if (positive.empty())
        positive = "*";
    if (!matchesAny(positive, name))
        return false;
    return dash == std::string_view::npos || !matchesAny(filter.substr(dash + 1), name);
}

// The folder of a test's source file, as written in the build ("/.../tests/AI/x.cpp").
bool inFolder(std::string_view file, const std::string& folder)
{
    const size_t slash = file.rfind('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view dir = file.substr(0, slash);
    const std::string tail = "tests/" + folder;
    if (dir.size() < tail.size() || dir.substr(dir.size() - tail.size()) != tail)
        return false;
    return dir.size() == tail.size() || dir[dir.size() - tail.size() - 1] == '/';
}

} // namespace

bool halvo::test::addFolderEnvironment(const char* file, EnvironmentFactory make)
{
    folderEnvironments().push_back({file, make});
    return true;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--folder=", 9) == 0) {
            folder = argv[i] + 9;
        } else {
            std::fprintf(stderr, "Unknown argument '%s' (expected --folder=<tests folder>)\n", argv[i]);
            return 2;
        }
    }
    if (folder.empty()) {
        // Two folders' environments would each start the engine.
        for (const FolderEnvironment& environment : folderEnvironments()) {
            if (folderOf(environment.file) != folderOf(folderEnvironments().front().file)) {
                std::fprintf(stderr, "This program holds the tests of several folders that start the engine each "
                                     "their own way: run one with --folder=<tests folder>\n");
                return 2;
            }
        }
        for (const FolderEnvironment& environment : folderEnvironments())
            ::testing::AddGlobalTestEnvironment(environment.make());
        return RUN_ALL_TESTS();
    }

    const std::string filter = GTEST_FLAG_GET(filter);
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    std::string selected;
    int inFolderCount = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!inFolder(test.file(), folder))
                continue;
            ++inFolderCount;
            const std::string name = std::string(suite.name()) + "." + test.name();
            if (!matchesFilter(filter, name))
                continue;
            if (!selected.empty())
                selected += ':';
            selected += name;
        }
    }
    // A mistyped folder would otherwise pass without running anything.
    if (inFolderCount == 0) {
        std::fprintf(stderr, "No tests of folder '%s' in this program\n", folder.c_str());
        return 2;
    }
    for (const FolderEnvironment& environment : folderEnvironments()) {
        if (inFolder(environment.file, folder))
            ::testing::AddGlobalTestEnvironment(environment.make());
    }
    GTEST_FLAG_SET(filter, selected.empty() ? std::string("-*") : selected);
    return RUN_ALL_TESTS();
}

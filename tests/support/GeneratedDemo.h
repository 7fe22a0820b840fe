/*
 * What scripts/make_demo.py writes, made once for every test program of a
 * build: a folder of the build (HALVO_DEMO_CACHE) holds it while the generator's
 * scripts stay as they are (the end-to-end scripts keep theirs the same
 * way). Copy it before changing anything in it.
 *
 *     const std::string made = generatedDemo(HALVO_SOURCE_DIR, "--no-bots");
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <stdlib.h>

namespace halvo::test {

namespace generatedDemoDetail {

// The generator takes seconds and writes the same bytes each time: the
// test programs of one build share its output, keyed by the generator's
// scripts, the files it reads and the options.
inline uint64_t generatorKey(const std::string& sourceDirectory, const std::string& options, const std::string& thenRun)
{
    std::vector<std::filesystem::path> scripts;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sourceDirectory + "/scripts", ec))
        if (entry.path().extension() == ".py")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    // What the generator reads beside its scripts: the menus' landmarks and
    // the HUD pictures' table.
    scripts.push_back(sourceDirectory + "/tests/e2e/menu_markers.py");
    scripts.push_back(sourceDirectory + "/src/TWMenu/HudIcons.cpp");
    uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const std::string& bytes) {
        for (unsigned char c : bytes)
            hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ 0xff) * 1099511628211ull;
    };
    for (const auto& script : scripts) {
        std::ifstream in(script, std::ios::binary);
        add(script.filename().string());
        add(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    add(options);
    add(thenRun);
    return hash;
}

} // namespace generatedDemoDetail

// The folder of the generator's output for the options (and then the shell
// command, when not empty, run in it); empty when the generator fails.
inline std::string generatedDemo(const std::string& sourceDirectory, const std::string& options,
                                 const std::string& thenRun = std::string())
{
    static std::map<std::string, std::string> known;
    const std::string request = options + '\n' + thenRun;
    if (auto found = known.find(request); found != known.end())
        return found->second;
    char key[17];
    std::snprintf(key, sizeof key, "%016llx",
                  static_cast<unsigned long long>(generatedDemoDetail::generatorKey(sourceDirectory, options, thenRun)));
    const std::filesystem::path parent = HALVO_DEMO_CACHE;
    const std::filesystem::path cache = parent / key;
    std::error_code ec;
    if (!std::filesystem::is_directory(cache, ec)) {
        std::filesystem::create_directories(parent, ec);
        std::string pattern = (parent / "made.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return known[request] = std::string();
        std::string command = "python3 '" + sourceDirectory + "/scripts/make_demo.py' '" + pattern + "' " + options +
                              " > /dev/null";
        if (!thenRun.empty())
            command += " && cd '" + pattern + "' && " + thenRun;
        if (std::system(command.c_str()) != 0) {
            std::filesystem::remove_all(pattern, ec);
            return known[request] = std::string();
        }
        // Another program may have finished first: its folder holds the same.
        std::filesystem::rename(pattern, cache, ec);
        if (ec)
            std::filesystem::remove_all(pattern, ec);
    }
    return known[request] = cache.string();
}

} // namespace halvo::test

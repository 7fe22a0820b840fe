/*
 * The scripted keyboard of a headless client: when the environment variable
 * HALVO_INPUT_SCRIPT names a file, its lines "<first tick> <last tick> <key>"
 * say which keys are held over which input samples, and the input layer
 * answers one keyboard from them instead of no device at all. Tests and
 * operators' scripts drive a client's soldier this way.
 *
 *     std::string path = platform::inputScriptPath();      // "" without the variable
 *     platform::InputScript script;
 *     std::string error;
 *     if (!script.load(path, error)) ...                     // error names the file and line
 *     bool held = script.isHeld("IDKey_W", tick);
 *
 * Key names are kept as written; the input layer knows what they mean.
 * Empty lines and lines starting with "#" or "rem" are skipped.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovi::platform {

constexpr const char* c_inputScriptVariable = "HALVO_INPUT_SCRIPT";

// The file HALVO_INPUT_SCRIPT names; "" when it is unset or empty.
std::string inputScriptPath();

struct InputScriptLine {
    uint32_t firstTick = 0;
    uint32_t lastTick = 0;
    std::string key;
};

class InputScript {
public:
    static constexpr size_t c_maxLines = 4096;
    static constexpr size_t c_maxLineBytes = 256;

    // Replaces the lines; false, with nothing kept, on a missing file or a
    // malformed line (first tick above last, a number that does not fit, no key).
    bool load(const std::string& path, std::string& error);
    // Parses text as load parses a file's content.
    bool parse(const std::string& text, std::string& error);
    const std::vector<InputScriptLine>& getLines() const { return m_lines; }
    // The key is held at the tick when a line names it and covers the tick.
    bool isHeld(const std::string& key, uint32_t tick) const;

private:
    std::vector<InputScriptLine> m_lines;
};

} // namespace tovi::platform

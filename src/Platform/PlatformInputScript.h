/*
 * The scripted input of a client: when the environment variable
 * HALVO_INPUT_SCRIPT names a file, its lines say which keys and mouse
 * buttons are held over which input samples, which value a mouse axis reads
 * and which characters are typed, and the input layer answers a keyboard and
 * a mouse from them instead of the real devices. Tests and operators'
 * scripts drive a client's soldier and its menus this way:
 *
 *     <first tick> <last tick> IDKey_W            a key held over the ticks
 *     <first tick> <last tick> IDButton_0         a mouse button held
 *     <first tick> <last tick> IDAxis_0 -12.5     a mouse axis reads the value
 *     <tick> <tick> TEXT hello world              one character a sample from the tick on
 *
 *     std::string path = platform::inputScriptPath();      // "" without the variable
 *     platform::InputScript script;
 *     std::string error;
 *     if (!script.load(path, error)) ...                     // error names the file and line
 *     bool held = script.isHeld("IDKey_W", tick);
 *
 * Key, button and axis names are kept as written; the input layer knows
 * what they mean. Empty lines and lines starting with "#" or "rem" are
 * skipped.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovi::platform {

constexpr const char* c_inputScriptVariable = "HALVO_INPUT_SCRIPT";

// The file HALVO_INPUT_SCRIPT names; "" when it is unset or empty.
std::string inputScriptPath();

// The word of a text line in place of a key name.
constexpr const char* c_inputScriptText = "TEXT";

struct InputScriptLine {
    uint32_t firstTick = 0;
    uint32_t lastTick = 0;
    std::string key; // a key, button or axis name, or "TEXT"
    // An axis line's value.
    bool hasValue = false;
    float value = 0.0f;
    // A text line's characters, as written after "TEXT ".
    std::string text;
};

class InputScript {
public:
    static constexpr size_t c_maxLines = 4096;
    static constexpr size_t c_maxLineBytes = 256;

    // Replaces the lines; false, with nothing kept, on a missing file or a
    // malformed line (first tick above last, a number that does not fit, no
    // key, an axis without a finite value, a value on another line, a text
    // line without characters or over more than one tick).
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

/*
 * Converts blend factors to and from console text through one name table, which printing indexes
 * by value and parsing searches in order.
 */
#include "Engine/Rend/BlendMode.h"

namespace tovi::kov2::rend {

namespace {

// Entries must keep the enum's order, since the index is value - BMZero: value 5 reads entry 4,
// BMSourceAlpha.
const char* const c_names[] = {"BMZero",        "BMOne",          "BMSourceColor", "BMInvSourceColor",
                               "BMSourceAlpha", "BMInvSourceAlpha", "BMDestAlpha", "BMInvDestAlpha",
                               "BMDestColor",   "BMInvDestColor", "BMSourceAlphaSaturate"};

} // namespace

const char* blendModeName(int32_t value) { return isBlendMode(value) ? c_names[value - BMZero] : ""; }

bool parseBlendMode(const std::string& text, BlendMode& value)
{
    int number = 0;
    if (parseConsoleInt(text.c_str(), number)) {
        // No range check here: the enum's fixed int32_t base keeps the cast defined outside 1 to
        // 11.
        value = static_cast<BlendMode>(number);
        return true;
    }
    size_t begin = text.find_first_not_of(" \t\r\n\v\f");
    if (begin == std::string::npos)
        return false;
    // Only the first word is compared with the names, so text after a blank is ignored.
    size_t end = text.find_first_of(" \t\r\n\v\f", begin);
    std::string word = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    for (int32_t i = BMZero; i <= BMSourceAlphaSaturate; ++i) {
        if (equalsNoCase(word, c_names[i - BMZero])) {
            value = static_cast<BlendMode>(i);
            return true;
        }
    }
    return false;
}

} // namespace tovi::kov2::rend

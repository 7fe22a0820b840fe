// A font for the AI's overlay tests: it keeps the last text drawn at each
// height instead of drawing.
#pragma once

#include <map>
#include <string>

#include "Engine/FxVisual/IFont.h"

namespace halvo::test {

class RecordingFont final : public tovi::kov2::fx::IFont {
public:
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t) override { return nullptr; }
    bool load(const std::string&) override { return true; }
    void draw(float, float y, const std::string& text) override { lines[int(y)] = text; }
    int32_t getHeight() override { return 10; }
    int32_t getCharWidth(char) override { return 8; }
    int32_t getTextWidth(const std::string& text) override { return int32_t(text.size()) * 8; }
    void setScale(float, float) override {}
    void getScale(float& x, float& y) override { x = y = 1.0f; }
    void setColor(uint32_t) override {}
    uint32_t getColor() override { return 0; }

    std::map<int, std::string> lines;
};

} // namespace halvo::test

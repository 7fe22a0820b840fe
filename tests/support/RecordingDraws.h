/*
 * Stand-ins that record what a tool draws instead of drawing it: a font
 * that keeps each line with its place and colour, and a null renderer that
 * keeps each user-memory draw (its primitive, count, format, the first
 * vertex's colour and the first two vertices' positions, for vertices of a
 * position and a colour) and shows an 800 x 600 display.
 *
 *     RefPtr<RecordingFont> font(new RecordingFont());
 *     tool->draw(font.get(), nullptr);
 *     EXPECT_EQ(font->lines[0].text, "Tool Benchmark");
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Math/Vector.h"
#include "Engine/RendNullD/NullDRenderer.h"

namespace halvo::test {

class RecordingFont : public tovi::kov2::RefCounted<tovi::kov2::fx::IFont> {
public:
    bool load(const std::string&) override { return true; }
    void draw(float x, float y, const std::string& text) override { lines.push_back({x, y, text, m_colour}); }
    int32_t getHeight() override { return 16; }
    int32_t getCharWidth(char) override { return 8; }
    int32_t getTextWidth(const std::string& text) override { return int32_t(text.size()) * 8; }
    void setScale(float, float) override {}
    void getScale(float& x, float& y) override { x = y = 1.0f; }
    void setColor(uint32_t colour) override { m_colour = colour; }
    uint32_t getColor() override { return m_colour; }

    struct Line {
        float x, y;
        std::string text;
        uint32_t colour;
    };
    std::vector<Line> lines;

private:
    uint32_t m_colour = ~0u;
};

class DrawRecordingRenderer : public tovi::kov2::rend::NullDRenderer {
public:
    const tovi::kov2::rend::DisplayMode* getDisplayMode() override { return &m_mode; }
    void drawPrimitiveUser(int32_t type, int32_t count, uint32_t format, const void* vertices) override
    {
        struct Vertex {
            float x, y, z;
            uint32_t colour;
        };
        const auto* first = static_cast<const Vertex*>(vertices);
        draws.push_back({type, count, format, first[0].colour, tovi::kov2::Vec3(first[1].x, first[1].y, first[1].z),
                         tovi::kov2::Vec3(first[0].x, first[0].y, first[0].z)});
    }
    struct Draw {
        int32_t type, count;
        uint32_t format, colour;
        tovi::kov2::Vec3 firstSample, origin;
    };
    std::vector<Draw> draws;

private:
    tovi::kov2::rend::DisplayMode m_mode{800, 600, 32, 60, 1};
};

} // namespace halvo::test

/*
 * A bitmap font: one line of text drawn on the screen in pixels. Fonts are
 * made by class id (c_classIdFont) and loaded from a font description file:
 *
 *     InterfacePtr<fx::IFont> font;
 *     font.createInstance(c_classIdFont);
 *     font->load("font/Halvo.font");
 *     font->setColor(0xFFFFFFFF);
 *     font->draw(4.0f, 4.0f, "FPS: 60");
 *
 * Widths and the height are unscaled texels; draw applies the scale.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::fx {

class IFont : public IBase {
public:
    static constexpr uint32_t c_iid = 80001;

    virtual bool load(const std::string& fileName) = 0;
    // Top-left corner of the line at (x, y).
    virtual void draw(float x, float y, const std::string& text) = 0;
    virtual int32_t getHeight() = 0;
    virtual int32_t getCharWidth(char c) = 0;
    virtual int32_t getTextWidth(const std::string& text) = 0;
    virtual void setScale(float x, float y) = 0;
    virtual void getScale(float& x, float& y) = 0;
    // ARGB.
    virtual void setColor(uint32_t colour) = 0;
    virtual uint32_t getColor() = 0;

protected:
    ~IFont() = default;
};

} // namespace tovi::kov2::fx

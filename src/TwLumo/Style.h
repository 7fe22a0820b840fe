/*
 * Named bases that the core needs before their behaviour exists: the text
 * Style (the System keeps one named "System" as the fallback style) and the
 * Tree, an object with a file of its own.
 */
#pragma once

#include "TwLumo/Object.h"

namespace tovi::lumo {

class Style : public Object {
    LUMO_CLASS(Style)
public:
    Style() = default;
    Style(const char* name, MenuFont* font) : m_font(font), m_name(name) {}

    const char* getName() const override { return m_name.get(); }
    bool setName(const char* name) override { return m_name.set(name); }
    bool streamFields(System* system, FieldStream* stream) override;

    MenuFont* getFont() const { return m_font; }

protected:
    MenuFont* m_font = nullptr;

private:
    ObjectName m_name;
};

class Tree : public Object {
    LUMO_CLASS(Tree)
public:
    const char* getName() const override { return m_name.get(); }
    bool setName(const char* name) override { return m_name.set(name); }
    bool hasOwnFile() const override { return true; }

private:
    ObjectName m_name;
};

} // namespace tovi::lumo

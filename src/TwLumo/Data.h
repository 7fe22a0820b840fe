/*
 * Data: the framework's value holder. Menus read and write values (numbers,
 * texts, lists) through Data objects that the game registers under paths or
 * that menu files create. Numbers travel as floats (0.0 is false, anything
 * else true) and texts character by character through getChar, which gives
 * 0 after the last character; a list Data answers per element (index),
 * a scalar one ignores the index.
 *
 *     Data* volume = lumoCast<Data>(system.findObject("Options/Volume"));
 *     volume->setFloat(&system, 0.5f);
 *     char text[32];
 *     volume->getString(&system, text, sizeof(text));   // "0.500000000"
 *
 * Values computed from other Data (operators, logical data, lists) read
 * their operands each time. Data from files may refer to each other in a
 * circle or share operands level after level: an operand deeper than
 * c_maxDataDepth, or one past c_maxDataSteps reads within one outermost
 * read, reads as 0.
 */
#pragma once

#include "TwLumo/Object.h"

namespace tovi::lumo {

constexpr int c_maxDataDepth = 64;
constexpr int c_maxDataSteps = 65536;

class Data : public Object {
    LUMO_CLASS(Data)
public:
    Data() = default;
    explicit Data(const char* name) : m_name(name) {}

    const char* getName() const override { return m_name.get(); }
    bool setName(const char* name) override { return m_name.set(name); }

    virtual bool setFloatAt(System* system, int index, float value);
    virtual bool setWstringAt(System* system, int index, const wchar16* text);
    virtual bool setStringAt(System* system, int index, const char* text);
    virtual bool setFloat(System* system, float value);
    // Narrows the text (each unit's low byte) and calls setString; a text
    // longer than 511 units is cut there with one Warning.
    virtual bool setWstring(System* system, const wchar16* text);
    virtual bool setString(System* system, const char* text);
    virtual float getFloatAt(System* system, int index);
    virtual float getFloat(System* system);
    virtual int getCharAt(System* system, int index, int position);
    // The character at a position of the value's text; 0 ends the text.
    virtual int getChar(System* system, int position);
    virtual int getCount(System* system);
    // The Data itself for index 0, null otherwise.
    virtual Data* getElement(int index);

    // Copies the text into the buffer (size at least 1): its length when it
    // fit, else size, the text cut to size - 1 characters.
    int getString(System* system, char* buffer, int size);
    int getWstring(System* system, wchar16* buffer, int count);
    int getLength(System* system);

private:
    ObjectName m_name;
};

// Counts how deep computed values read their operands while it lives, and
// how many reads the outermost one has made.
class DataDepth {
public:
    DataDepth()
    {
        if (s_depth++ == 0)
            s_steps = 0;
        ++s_steps;
    }
    DataDepth(const DataDepth&) = delete;
    DataDepth& operator=(const DataDepth&) = delete;
    ~DataDepth() { --s_depth; }
    bool tooDeep() const { return s_depth > c_maxDataDepth || s_steps > c_maxDataSteps; }

private:
    static int s_depth;
    static int s_steps;
};

// The character at a position of a text, 0 at and past its end and for
// negative positions.
int charOfText(const char* text, int position);
int charOfText(const wchar16* text, int position);

// The System's lock count; its text is "true" while locked.
class FocusLockedData : public Data {
    LUMO_CLASS(FocusLockedData)
public:
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;
};

// Four elements: element i is the device slot (0-3) that was given player
// number i + 1 by a DynamicIndexPointer, 0 when none was.
class PlayerInputIndexData : public Data {
    LUMO_CLASS(PlayerInputIndexData)
public:
    int getCount(System* system) override;
    float getFloatAt(System* system, int index) override;
    float getFloat(System*) override { return 0; }
    int getChar(System*, int) override { return 0; }
    int getCharAt(System*, int, int) override { return 0; }
};

// Views of a text owned by the caller, so that styles can draw a plain text
// like a Data. They report Data's class and never free the text.
class TextViewData : public Data {
public:
    explicit TextViewData(const char* text) : m_text(text) {}
    int getChar(System*, int position) override { return charOfText(m_text, position); }

private:
    const char* m_text;
};

class WtextViewData : public Data {
public:
    explicit WtextViewData(const wchar16* text) : m_text(text) {}
    int getChar(System*, int position) override { return charOfText(m_text, position); }

private:
    const wchar16* m_text;
};

} // namespace tovi::lumo

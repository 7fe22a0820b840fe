/*
 * Numbers and flags: scalar float and bool values, the reference classes
 * through which game code shows its own variables to menus, the pointer
 * coordinates and the four arithmetic operators. The text of a float value
 * is "-", the integer part, "." and nine truncated decimals ("2.500000000").
 *
 *     float volume = 1.0f;
 *     system.registerObject(new FloatRefData(&volume, "Volume"), "Options");
 */
#pragma once

#include "TwLumo/Data.h"

namespace tovi::lumo {

// The nine-decimal text of a float, made again only when the value changes.
class FloatText {
public:
    FloatText() = default;
    FloatText(const FloatText&) = delete;
    FloatText& operator=(const FloatText&) = delete;
    ~FloatText();

    int charAt(float value, int position);

private:
    // Room for any value's text, so nothing is cut.
    char* m_text = nullptr;
    float m_madeFrom = 0;
};

class BoolData : public Data {
    LUMO_CLASS(BoolData)
public:
    BoolData() = default;
    BoolData(const char* name, bool initial) : Data(name), value(initial) {}

    // True only for exactly 1.0.
    bool setFloat(System* system, float value) override;
    // True for "true" in any letter case or exactly "1".
    bool setString(System* system, const char* text) override;
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;
    bool streamFields(System* system, FieldStream* stream) override;

    bool value = false;
};

// A bool of the game's (or its own): reports Data's class, so menu files
// cannot make one; game code registers it.
class BoolRefData : public Data {
public:
    BoolRefData() = default;
    BoolRefData(bool* variable, const char* name) : Data(name), m_variable(variable != nullptr ? variable : &m_own) {}

    bool setFloat(System* system, float value) override;
    bool setString(System* system, const char* text) override;
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;

private:
    bool m_own = false;
    bool* m_variable = &m_own;
};

class FloatData : public Data {
    LUMO_CLASS(FloatData)
public:
    FloatData() = default;
    FloatData(const char* name, float initial) : Data(name), value(initial) {}

    bool setFloat(System* system, float value) override;
    bool setString(System* system, const char* text) override;
    float getFloat(System*) override { return value; }
    int getChar(System*, int position) override { return m_text.charAt(value, position); }
    bool streamFields(System* system, FieldStream* stream) override;

    float value = 0;

private:
    FloatText m_text;
};

// A float of the game's, or its own when a menu file makes it.
class FloatRefData : public Data {
    LUMO_CLASS(FloatRefData)
public:
    FloatRefData() = default;
    FloatRefData(float* variable, const char* name) : Data(name), m_variable(variable != nullptr ? variable : &m_own) {}

    bool setFloat(System* system, float value) override;
    bool setString(System* system, const char* text) override;
    float getFloat(System*) override { return *m_variable; }
    int getChar(System*, int position) override { return m_text.charAt(*m_variable, position); }

private:
    float m_own = 0;
    float* m_variable = &m_own;
    FloatText m_text;
};

// The System's pointer position.
class PointerXData : public Data {
    LUMO_CLASS(PointerXData)
public:
    bool setFloat(System* system, float value) override;
    bool setString(System* system, const char* text) override;
    float getFloat(System* system) override;
    int getChar(System* system, int position) override { return m_text.charAt(getFloat(system), position); }

protected:
    virtual int axis() const { return 0; }

private:
    FloatText m_text;
};

class PointerYData : public PointerXData {
    LUMO_CLASS(PointerYData)

protected:
    int axis() const override { return 1; }
};

// "Data 1" op "Data 2" in single precision; 0 when either is missing.
class OperatorData : public Data {
    LUMO_CLASS(OperatorData)
public:
    float getFloat(System* system) override;
    int getChar(System* system, int position) override { return m_text.charAt(getFloat(system), position); }
    bool streamFields(System* system, FieldStream* stream) override;

    Data* data1 = nullptr;
    Data* data2 = nullptr;

protected:
    virtual float combine(float, float) const { return 0.0f; }

private:
    FloatText m_text;
};

class AddData : public OperatorData {
    LUMO_CLASS(AddData)

protected:
    float combine(float a, float b) const override { return a + b; }
};

class SubData : public OperatorData {
    LUMO_CLASS(SubData)

protected:
    float combine(float a, float b) const override { return a - b; }
};

class MulData : public OperatorData {
    LUMO_CLASS(MulData)

protected:
    float combine(float a, float b) const override { return a * b; }
};

// A zero divisor gives the IEEE result, passed on like any other value.
class DivData : public OperatorData {
    LUMO_CLASS(DivData)

protected:
    float combine(float a, float b) const override { return a / b; }
};

} // namespace tovi::lumo

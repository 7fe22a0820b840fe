/*
 * Integer, string and list data. The game registers StringData, WstringData
 * and IntRefData under paths to show its values to menu files; the list
 * classes combine other data objects: DataListData forwards to the element
 * at an index, ConcatenateListData joins its elements' texts, IndexDataData
 * views one element of a list by an index that is itself a Data, and
 * IndexCountData counts a list's elements.
 */
#pragma once

#include "TwLumo/Data.h"
#include "TwLumo/ObjectList.h"

namespace tovi::lumo {

// The text of an int ("%i"), made again only when the value changes.
class IntText {
public:
    int charAt(int value, int position);

private:
    char m_text[12] = {};
    int m_madeFrom = 0;
    bool m_made = false;
};

// Rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
int roundToInt(float value);
// "-", the integer part, "." and seven truncated decimals ("3.5000000").
void formatFloat(float value, char* buffer, int size);

class IntData : public Data {
    LUMO_CLASS(IntData)
public:
    IntData() = default;
    IntData(const char* name, int initial) : Data(name), value(initial) {}

    bool setFloat(System* system, float value) override;
    // The text's leading number (0 when none), rounded as setFloat does.
    bool setString(System* system, const char* text) override;
    float getFloat(System*) override { return static_cast<float>(value); }
    int getChar(System*, int position) override { return m_text.charAt(value, position); }
    bool streamFields(System* system, FieldStream* stream) override;

    int value = 0;

private:
    IntText m_text;
};

// An int of the game's (or its own): reports Data's class.
class IntRefData : public Data {
public:
    IntRefData() = default;
    IntRefData(int* variable, const char* name) : Data(name), m_variable(variable != nullptr ? variable : &m_own) {}

    bool setFloat(System* system, float value) override;
    bool setString(System* system, const char* text) override;
    float getFloat(System*) override { return static_cast<float>(*m_variable); }
    int getChar(System*, int position) override { return m_text.charAt(*m_variable, position); }

private:
    int m_own = 0;
    int* m_variable = &m_own;
    IntText m_text;
};

class StringData : public Data {
    LUMO_CLASS(StringData)
public:
    StringData() = default;
    StringData(const char* name, const char* text);
    ~StringData() override;

    // Keeps a heap copy (none for a null text).
    bool setString(System* system, const char* text) override;
    bool setFloat(System* system, float value) override;
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;
    bool streamFields(System* system, FieldStream* stream) override;

    const char* text() const { return m_text; }

private:
    char* m_text = nullptr;
};

// A text pointer owned elsewhere: setString frees the old text and stores a
// new heap copy through it, so the owner sees the new text.
class StringRefData : public Data {
    LUMO_CLASS(StringRefData)
public:
    StringRefData() = default;
    StringRefData(char** variable, const char* name) : Data(name), m_variable(variable != nullptr ? variable : &m_own) {}
    // Frees its own text only, never the owner's.
    ~StringRefData() override;

    bool setString(System* system, const char* text) override;
    bool setFloat(System* system, float value) override;
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;

private:
    char* m_own = nullptr;
    char** m_variable = &m_own;
};

class WstringData : public Data {
    LUMO_CLASS(WstringData)
public:
    WstringData() = default;
    WstringData(const char* name, const wchar16* text);
    ~WstringData() override;

    // Widens each byte.
    bool setString(System* system, const char* text) override;
    bool setWstring(System* system, const wchar16* text) override;
    bool setFloat(System* system, float value) override;
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;
    bool streamFields(System* system, FieldStream* stream) override;

    const wchar16* text() const { return m_text; }

private:
    wchar16* m_text = nullptr;
};

// Operations on the elements of "Data list"; a missing element makes
// setters fail and getters read 0.
class DataListData : public Data {
    LUMO_CLASS(DataListData)
public:
    DataListData();

    bool setFloat(System* system, float value) override { return setFloatAt(system, 0, value); }
    bool setString(System* system, const char* text) override { return setStringAt(system, 0, text); }
    bool setWstring(System* system, const wchar16* text) override { return setWstringAt(system, 0, text); }
    float getFloat(System* system) override { return getFloatAt(system, 0); }
    int getChar(System* system, int position) override { return getCharAt(system, 0, position); }
    bool setFloatAt(System* system, int index, float value) override;
    bool setStringAt(System* system, int index, const char* text) override;
    bool setWstringAt(System* system, int index, const wchar16* text) override;
    float getFloatAt(System* system, int index) override;
    int getCharAt(System* system, int index, int position) override;
    int getCount(System*) override { return list.count(); }
    Data* getElement(int index) override;
    bool streamFields(System* system, FieldStream* stream) override;

    ObjectList list;
};

// The elements' texts joined without separator.
class ConcatenateListData : public Data {
    LUMO_CLASS(ConcatenateListData)
public:
    ConcatenateListData();

    int getChar(System* system, int position) override;
    bool streamFields(System* system, FieldStream* stream) override;

    ObjectList list;
};

// Element "Index" (truncated) of "Data".
class IndexDataData : public Data {
    LUMO_CLASS(IndexDataData)
public:
    bool setFloat(System* system, float value) override;
    bool setString(System* system, const char* text) override;
    bool setWstring(System* system, const wchar16* text) override;
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* data = nullptr;
    Data* index = nullptr;

private:
    // What use answers for the element "Index" names, under one depth
    // guard; fallback when a reference is missing or the read is too deep.
    template <class T, class Use>
    T atElement(System* system, T fallback, Use use);
};

// The number of elements of "Data".
class IndexCountData : public Data {
    LUMO_CLASS(IndexCountData)
public:
    float getFloat(System* system) override;
    int getChar(System* system, int position) override;
    bool streamFields(System* system, FieldStream* stream) override;

    Data* data = nullptr;
};

} // namespace tovi::lumo

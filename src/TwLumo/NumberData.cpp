#include "TwLumo/NumberData.h"

#include <cstdlib>

#include "TwLumo/FieldStream.h"
#include "TwLumo/LumoString.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(BoolData, Data, "tovi::lumo::BoolData")
LUMO_DEFINE_CLASS(FloatData, Data, "tovi::lumo::FloatData")
LUMO_DEFINE_CLASS(FloatRefData, Data, "tovi::lumo::FloatRefData")
LUMO_DEFINE_CLASS_DESCRIBED(PointerXData, Data, "tovi::lumo::PointerXData", "Returns x coordinate from pointer")
LUMO_DEFINE_CLASS_DESCRIBED(PointerYData, Data, "tovi::lumo::PointerYData", "Returns y coordinate from pointer")
LUMO_DEFINE_CLASS(OperatorData, Data, "tovi::lumo::OperatorData")
LUMO_DEFINE_CLASS(AddData, OperatorData, "tovi::lumo::AddData")
LUMO_DEFINE_CLASS(SubData, OperatorData, "tovi::lumo::SubData")
LUMO_DEFINE_CLASS(MulData, OperatorData, "tovi::lumo::MulData")
LUMO_DEFINE_CLASS(DivData, OperatorData, "tovi::lumo::DivData")

FloatText::~FloatText() { delete[] m_text; }

int FloatText::charAt(float value, int position)
{
    // Compared with the value the text was made from, not with a copy of
    // the value: a reference's variable may change behind it.
    if (m_text == nullptr || !(m_madeFrom == value)) {
        if (m_text == nullptr)
            m_text = new (std::nothrow) char[floatTextSize(9)];
        if (m_text == nullptr)
            return 0;
        floatToText(9, m_text, value);
        m_madeFrom = value;
    }
    return charOfText(m_text, position);
}

namespace {

bool isTrueText(const char* text)
{
    if (text == nullptr)
        return false;
    if (text[0] == '1' && text[1] == 0)
        return true;
    const char* word = "true";
    for (int i = 0; i < 5; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

float textToFloat(const char* text) { return text != nullptr ? static_cast<float>(std::atof(text)) : 0.0f; }

int boolChar(bool value, int position) { return charOfText(value ? "true" : "false", position); }

} // namespace

bool BoolData::setFloat(System*, float v)
{
    value = v == 1.0f;
    return true;
}

bool BoolData::setString(System*, const char* text)
{
    value = isTrueText(text);
    return true;
}

float BoolData::getFloat(System*) { return value ? 1.0f : 0.0f; }
int BoolData::getChar(System*, int position) { return boolChar(value, position); }

bool BoolData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->boolean(&value, "Value <do not edit>");
}

bool BoolRefData::setFloat(System*, float v)
{
    *m_variable = v == 1.0f;
    return true;
}

bool BoolRefData::setString(System*, const char* text)
{
    *m_variable = isTrueText(text);
    return true;
}

float BoolRefData::getFloat(System*) { return *m_variable ? 1.0f : 0.0f; }
int BoolRefData::getChar(System*, int position) { return boolChar(*m_variable, position); }

bool FloatData::setFloat(System*, float v)
{
    value = v;
    return true;
}

bool FloatData::setString(System*, const char* text)
{
    value = textToFloat(text);
    return true;
}

bool FloatData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->float_(&value, "Value <do not edit>");
}

bool FloatRefData::setFloat(System*, float v)
{
    *m_variable = v;
    return true;
}

bool FloatRefData::setString(System*, const char* text)
{
    *m_variable = textToFloat(text);
    return true;
}

bool PointerXData::setFloat(System* system, float v)
{
    if (system != nullptr)
        system->getPointerPosition()[axis()] = v;
    return true;
}

bool PointerXData::setString(System* system, const char* text) { return setFloat(system, textToFloat(text)); }

float PointerXData::getFloat(System* system) { return system != nullptr ? system->getPointerPosition()[axis()] : 0.0f; }

float OperatorData::getFloat(System* system)
{
    DataDepth depth;
    if (data1 == nullptr || data2 == nullptr || depth.tooDeep())
        return 0.0f;
    float a = data1->getFloat(system);
    float b = data2->getFloat(system);
    return combine(a, b);
}

bool OperatorData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->data(system, &data1, "Data 1") &&
           stream->data(system, &data2, "Data 2");
}

} // namespace tovi::lumo

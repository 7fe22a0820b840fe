#include "TwLumo/TextData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "TwLumo/FieldStream.h"
#include "TwLumo/LumoString.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(IntData, Data, "tovi::lumo::IntData")
LUMO_DEFINE_CLASS(StringData, Data, "tovi::lumo::StringData")
LUMO_DEFINE_CLASS(StringRefData, Data, "tovi::lumo::StringRefData")
LUMO_DEFINE_CLASS(WstringData, Data, "tovi::lumo::WstringData")
LUMO_DEFINE_CLASS(DataListData, Data, "tovi::lumo::DataListData")
LUMO_DEFINE_CLASS(ConcatenateListData, Data, "tovi::lumo::ConcatenateListData")
LUMO_DEFINE_CLASS(IndexDataData, Data, "tovi::lumo::IndexDataData")
LUMO_DEFINE_CLASS(IndexCountData, Data, "tovi::lumo::IndexCountData")

int IntText::charAt(int value, int position)
{
    if (!m_made || m_madeFrom != value) {
        intToText(value, m_text);
        m_madeFrom = value;
        m_made = true;
    }
    return charOfText(m_text, position);
}

int roundToInt(float value)
{
    return truncateToInt(value >= 0 ? value + 0.5f : value - 0.5f);
}

void formatFloat(float value, char* buffer, int size)
{
    char text[floatTextSize(7)];
    floatToText(7, text, value);
    std::snprintf(buffer, size, "%s", text);
}

namespace {

float leadingNumber(const char* text) { return text != nullptr ? static_cast<float>(std::atof(text)) : 0.0f; }

} // namespace

bool IntData::setFloat(System*, float v)
{
    value = roundToInt(v);
    return true;
}

bool IntData::setString(System* system, const char* text) { return setFloat(system, leadingNumber(text)); }

bool IntData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->int_(&value, "Value <do not edit>");
}

bool IntRefData::setFloat(System*, float v)
{
    *m_variable = roundToInt(v);
    return true;
}

bool IntRefData::setString(System* system, const char* text) { return setFloat(system, leadingNumber(text)); }

// StringData

StringData::StringData(const char* name, const char* text) : Data(name), m_text(copyString(text)) {}

StringData::~StringData() { freeString(&m_text); }

bool StringData::setString(System*, const char* text)
{
    char* copy = copyString(text);
    freeString(&m_text);
    m_text = copy;
    return true;
}

bool StringData::setFloat(System* system, float v)
{
    char text[32];
    formatFloat(v, text, sizeof(text));
    return setString(system, text);
}

float StringData::getFloat(System*) { return leadingNumber(m_text); }

int StringData::getChar(System*, int position) { return charOfText(m_text, position); }

bool StringData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->cstring(&m_text, "String <do not edit>");
}

StringRefData::~StringRefData() { freeString(&m_own); }

bool StringRefData::setString(System*, const char* text)
{
    char* copy = copyString(text);
    freeString(m_variable);
    *m_variable = copy;
    return true;
}

bool StringRefData::setFloat(System* system, float v)
{
    char text[32];
    formatFloat(v, text, sizeof(text));
    return setString(system, text);
}

float StringRefData::getFloat(System*) { return leadingNumber(*m_variable); }

int StringRefData::getChar(System*, int position) { return charOfText(*m_variable, position); }

// WstringData

WstringData::WstringData(const char* name, const wchar16* text) : Data(name), m_text(copyWideString(text)) {}

WstringData::~WstringData() { freeWideString(&m_text); }

bool WstringData::setString(System*, const char* text)
{
    freeWideString(&m_text);
    if (text == nullptr)
        return true;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    m_text = new (std::nothrow) wchar16[length + 1];
    if (m_text != nullptr)
        widenCopy(m_text, text);
    return true;
}

bool WstringData::setWstring(System*, const wchar16* text)
{
    wchar16* copy = copyWideString(text);
    freeWideString(&m_text);
    m_text = copy;
    return true;
}

bool WstringData::setFloat(System* system, float v)
{
    char text[32];
    formatFloat(v, text, sizeof(text));
    return setString(system, text);
}

float WstringData::getFloat(System*) { return wideToFloat(m_text); }

int WstringData::getChar(System*, int position) { return charOfText(m_text, position); }

bool WstringData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->wstring(&m_text, "Wstring <do not edit>");
}

// DataListData

namespace {

// The element of a list at an index when it is a Data.
Data* dataAt(const ObjectList& list, int index) { return lumoCast<Data>(list.objectAt(index)); }

} // namespace

DataListData::DataListData() : list(Data::classDescriptor()) {}

bool DataListData::setFloatAt(System* system, int index, float value)
{
    DataDepth depth;
    Data* element = depth.tooDeep() ? nullptr : dataAt(list, index);
    return element != nullptr && element->setFloat(system, value);
}

bool DataListData::setStringAt(System* system, int index, const char* text)
{
    DataDepth depth;
    Data* element = depth.tooDeep() ? nullptr : dataAt(list, index);
    return element != nullptr && element->setString(system, text);
}

bool DataListData::setWstringAt(System* system, int index, const wchar16* text)
{
    DataDepth depth;
    Data* element = depth.tooDeep() ? nullptr : dataAt(list, index);
    return element != nullptr && element->setWstring(system, text);
}

float DataListData::getFloatAt(System* system, int index)
{
    DataDepth depth;
    Data* element = depth.tooDeep() ? nullptr : dataAt(list, index);
    return element != nullptr ? element->getFloat(system) : 0.0f;
}

int DataListData::getCharAt(System* system, int index, int position)
{
    DataDepth depth;
    Data* element = depth.tooDeep() ? nullptr : dataAt(list, index);
    return element != nullptr ? element->getChar(system, position) : 0;
}

Data* DataListData::getElement(int index) { return dataAt(list, index); }

bool DataListData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->list(system, &list, "Data list");
}

// ConcatenateListData

ConcatenateListData::ConcatenateListData() : list(Data::classDescriptor()) {}

int ConcatenateListData::getChar(System* system, int position)
{
    DataDepth depth;
    if (depth.tooDeep() || position < 0)
        return 0;
    int before = 0;
    for (ObjectList::Element* e = list.firstElement(); e != nullptr; e = e->next) {
        Data* element = lumoCast<Data>(e->object);
        if (element == nullptr)
            return 0;
        int length = element->getLength(system);
        if (position < before + length)
            return element->getChar(system, position - before);
        before += length;
    }
    return 0;
}

bool ConcatenateListData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->list(system, &list, "Data list");
}

// IndexDataData

template <class T, class Use>
T IndexDataData::atElement(System* system, T fallback, Use use)
{
    DataDepth depth;
    if (depth.tooDeep() || data == nullptr || index == nullptr)
        return fallback;
    return use(truncateToInt(index->getFloat(system)));
}

bool IndexDataData::setFloat(System* system, float value)
{
    atElement(system, false, [&](int i) { return data->setFloatAt(system, i, value); });
    return true;
}

bool IndexDataData::setString(System* system, const char* text)
{
    atElement(system, false, [&](int i) { return data->setStringAt(system, i, text); });
    return true;
}

bool IndexDataData::setWstring(System* system, const wchar16* text)
{
    atElement(system, false, [&](int i) { return data->setWstringAt(system, i, text); });
    return true;
}

float IndexDataData::getFloat(System* system)
{
    return atElement(system, 0.0f, [&](int i) { return data->getFloatAt(system, i); });
}

int IndexDataData::getChar(System* system, int position)
{
    return atElement(system, 0, [&](int i) { return data->getCharAt(system, i, position); });
}

bool IndexDataData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->data(system, &data, "Data") &&
           stream->data(system, &index, "Index");
}

// IndexCountData

float IndexCountData::getFloat(System* system)
{
    DataDepth depth;
    return data != nullptr && !depth.tooDeep() ? static_cast<float>(data->getCount(system)) : 0.0f;
}

int IndexCountData::getChar(System* system, int position)
{
    DataDepth depth;
    if (data == nullptr || depth.tooDeep())
        return 0;
    char text[20];
    std::snprintf(text, sizeof(text), "%i", data->getCount(system));
    return charOfText(text, position);
}

bool IndexCountData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->data(system, &data, "Data");
}

} // namespace tovi::lumo

#include "TwLumo/Data.h"

#include <type_traits>

#include "TwLumo/Pointer.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(Data, Object, "tovi::lumo::Data")
LUMO_DEFINE_CLASS(FocusLockedData, Data, "tovi::lumo::FocusLockedData")
LUMO_DEFINE_CLASS(PlayerInputIndexData, Data, "tovi::lumo::PlayerInputIndexData")

int DataDepth::s_depth = 0;
int DataDepth::s_steps = 0;

namespace {

template <class Char>
int charOf(const Char* text, int position)
{
    if (text == nullptr || position < 0)
        return 0;
    for (int i = 0; i < position; ++i)
        if (text[i] == 0)
            return 0;
    return static_cast<std::make_unsigned_t<Char>>(text[position]);
}

} // namespace

int charOfText(const char* text, int position) { return charOf(text, position); }
int charOfText(const wchar16* text, int position) { return charOf(text, position); }

bool Data::setFloatAt(System* system, int, float value)
{
    setFloat(system, value);
    return true;
}

bool Data::setWstringAt(System* system, int, const wchar16* text)
{
    setWstring(system, text);
    return true;
}

bool Data::setStringAt(System* system, int, const char* text)
{
    setString(system, text);
    return true;
}

bool Data::setFloat(System*, float) { return true; }

bool Data::setWstring(System* system, const wchar16* text)
{
    char narrow[512];
    int length = 0;
    if (text != nullptr)
        for (; text[length] != 0; ++length) {
            if (length == 511) {
                if (system != nullptr)
                    system->log("Lumo: Warning: Data::set, string is longer than buffer\r\n");
                break;
            }
            narrow[length] = static_cast<char>(text[length] & 0xff);
        }
    narrow[length] = 0;
    setString(system, narrow);
    return true;
}

bool Data::setString(System*, const char*) { return true; }
float Data::getFloatAt(System* system, int) { return getFloat(system); }
float Data::getFloat(System*) { return 0; }
int Data::getCharAt(System* system, int, int position) { return getChar(system, position); }
int Data::getChar(System*, int) { return 0; }
int Data::getCount(System*) { return 1; }
Data* Data::getElement(int index) { return index == 0 ? this : nullptr; }

namespace {

// The characters into a buffer of size units, cut and terminated when they
// fill it: the count before the terminator, or size when cut. A buffer of
// no units gets nothing (the terminator would land before it).
template <class Unit>
int copyChars(Data* data, System* system, Unit* buffer, int size)
{
    if (size <= 0)
        return 0;
    for (int i = 0; i < size; ++i) {
        buffer[i] = static_cast<Unit>(data->getChar(system, i));
        if (buffer[i] == 0)
            return i;
    }
    buffer[size - 1] = 0;
    return size;
}

} // namespace

int Data::getString(System* system, char* buffer, int size) { return copyChars(this, system, buffer, size); }

int Data::getWstring(System* system, wchar16* buffer, int count) { return copyChars(this, system, buffer, count); }

int Data::getLength(System* system)
{
    int length = 0;
    while (getChar(system, length) != 0)
        ++length;
    return length;
}

float FocusLockedData::getFloat(System* system)
{
    return system != nullptr ? static_cast<float>(system->getLockCount()) : 0.0f;
}

int FocusLockedData::getChar(System* system, int position)
{
    return charOfText(system != nullptr && system->getLockCount() != 0 ? "true" : "false", position);
}

int PlayerInputIndexData::getCount(System*) { return 4; }

float PlayerInputIndexData::getFloatAt(System* system, int index)
{
    if (system == nullptr || index < 0 || index > 3)
        return 0;
    auto* pointer = lumoCast<DynamicIndexPointer>(*system->getPointer());
    return pointer != nullptr ? static_cast<float>(pointer->deviceOfOrder(index)) : 0.0f;
}


} // namespace tovi::lumo

/*
 * Makes the data objects through which components share their state with the menu System, and
 * moves text in and out of them. The typed register functions allocate an object and pass it to
 * one shared template, which registers it or reports the failed allocation. The text functions
 * accept a null data object, so a component whose registration failed can still call them.
 */
#include "TWMenu/MenuComponent.h"

#include <algorithm>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/TextData.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace menuComponentLocal {

constexpr const char* c_componentSource = "TWMenu\\MenuComponent";

void (*g_failureBox)(const std::string&, const std::string&) = nullptr;

// Registers a made object; a failed make is reported.
template <class D>
D* registered(lumo::System* system, D* data, const char* name, const char* path)
{
    // Null can arrive here because the callers allocate with nothrow new, which answers null
    // instead of throwing.
    if (data == nullptr) {
        reportRegisterFailure(name, path);
        return nullptr;
    }
    // The outcome of this call is not checked, so a non-null return means the object was made, not
    // that the System accepted it.
    system->registerObject(data, path);
    return data;
}

} // namespace menuComponentLocal
} // namespace

using namespace menuComponentLocal;

void setRegisterFailureBox(void (*show)(const std::string&, const std::string&)) { g_failureBox = show; }

void reportRegisterFailure(const char* name, const char* path)
{
    // A null name or path becomes empty text, since appending a null pointer to a string is
    // undefined.
    const std::string caption = std::string("Failed to register: ") + (name ? name : "") + " in " + (path ? path : "");
    DebugMessage(DTError, c_componentSource, __LINE__) << "Error RegisterData: " << caption;
    if (g_failureBox != nullptr)
        g_failureBox(caption, "Error RegisterData");
}

bool registerBoolData(lumo::System* system, bool* member, const char* name, const char* path)
{
    return registered(system, new (std::nothrow) lumo::BoolRefData(member, name), name, path) != nullptr;
}

bool registerIntData(lumo::System* system, int* member, const char* name, const char* path)
{
    return registered(system, new (std::nothrow) lumo::IntRefData(member, name), name, path) != nullptr;
}

lumo::Data* registerFloatData(lumo::System* system, float value, const char* name, const char* path)
{
    return registered(system, new (std::nothrow) lumo::FloatData(name, value), name, path);
}

lumo::Data* registerStringData(lumo::System* system, const std::string& text, const char* name, const char* path)
{
    return registered(system, new (std::nothrow) lumo::StringData(name, text.c_str()), name, path);
}

lumo::Data* registerWideStringData(lumo::System* system, const std::u16string& text, const char* name,
                                   const char* path)
{
    return registered(system, new (std::nothrow) lumo::WstringData(name, text.c_str()), name, path);
}

std::string setDataText(lumo::System* system, lumo::Data* data, const std::string& text)
{
    // The text is returned even when there is no data object, so a caller can assign the result to
    // its own copy either way.
    if (data != nullptr)
        data->setString(system, text.c_str());
    return text;
}

std::u16string setWideDataText(lumo::System* system, lumo::Data* data, const std::u16string& text)
{
    if (data != nullptr)
        data->setWstring(system, text.c_str());
    return text;
}

std::string getDataText(lumo::System* system, lumo::Data* data)
{
    // The zero fill makes a null data object read as an empty string.
    char buffer[256] = {};
    if (data != nullptr)
        data->getString(system, buffer, sizeof(buffer));
    return buffer;
}

// Works in place and keeps the length: "a_b" becomes "a b".
void underscoresToBlanks(std::u16string& text) { std::replace(text.begin(), text.end(), u'_', u' '); }

} // namespace tovi::tw

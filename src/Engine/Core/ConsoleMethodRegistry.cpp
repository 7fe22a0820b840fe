/*
 * Stores bindings under a folded "object NUL member" key and finds them again by the same folding.
 * Registration appends to a vector per key, so several bindings may share a name and their order
 * decides which one wins. findMethod and hasSecretArguments both go through bindingsOf, but only
 * the first cares whether a binding is active. The registry holds plain pointers, so registered
 * bindings must outlive their use here.
 */
#include "Engine/Core/ConsoleMethodRegistry.h"

#include <algorithm>

#include "Engine/Core/StringUtil.h"

namespace tovi::kov2 {

namespace {

// Appends without clearing, so a key can be built from its parts in turn.
void appendFolded(std::string& out, std::string_view text)
{
    for (char c : text)
        out.push_back(lowerAscii(c));
}

// Keeps object and member apart in the key (no name holds a NUL), so that
// "Ab.cd" and "Abc.d" are different commands.
constexpr char c_keySeparator = '\0';

} // namespace

// Does no folding itself: callers must pass a key that is already lower case, or equal names would
// hash apart.
size_t ConsoleMethodRegistry::KeyHash::operator()(std::string_view key) const
{
    // FNV-1a over the folded key.
    uint64_t h = 14695981039346656037ull;
    for (char c : key) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits of the hash.
        h ^= static_cast<unsigned char>(c);
        // Unsigned overflow is intended here; the product wraps modulo 2^64.
        h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
}

ConsoleMethodRegistry::ConsoleMethodRegistry() : m_typeAliases(3011) {}

ConsoleMethodRegistry::~ConsoleMethodRegistry()
{
    // Bindings are static objects destroyed on their own; only forget them.
    m_methods.clear();
    m_bindings.clear();
    m_typeAliases.clear();
}

ConsoleMethodRegistry& ConsoleMethodRegistry::instance()
{
    // Built on the first call, so it is ready even if that call comes during static
    // initialisation.
    static ConsoleMethodRegistry registry;
    return registry;
}

bool ConsoleMethodRegistry::registerMethods(const ConsoleMethodList& list)
{
    std::string key;
    for (ConsoleMethod* method : list.methods()) {
        key.clear();
        appendFolded(key, method->getObjectName());
        key.push_back(c_keySeparator);
        appendFolded(key, method->getName());
        // A new name starts with an empty vector. "Utils" and "modI" give the key "utils", NUL,
        // "modi"; registering the same list twice would enter its bindings twice.
        m_bindings[key].push_back(method);
        m_methods.push_back(method);
    }
    return true;
}

bool ConsoleMethodRegistry::unregisterMethods(const ConsoleMethodList&) { return false; }

const std::vector<ConsoleMethod*>* ConsoleMethodRegistry::bindingsOf(std::string_view objectName,
                                                                      std::string_view memberName) const
{
    // Fold into a stack buffer: lookups run for every console command line.
    char buffer[256];
    std::string longKey;
    std::string_view key;
    // The 1 is for the separator: "Utils" and "modI" need 5 + 1 + 4 = 10 bytes.
    size_t length = objectName.size() + 1 + memberName.size();
    if (length <= sizeof(buffer)) {
        size_t n = 0;
        for (char c : objectName)
            buffer[n++] = lowerAscii(c);
        buffer[n++] = c_keySeparator;
        for (char c : memberName)
            buffer[n++] = lowerAscii(c);
        // The view owns nothing; buffer and longKey are declared outside the branches so that the
        // text is still there for the find below.
        key = std::string_view(buffer, n);
    } else {
        appendFolded(longKey, objectName);
        longKey.push_back(c_keySeparator);
        appendFolded(longKey, memberName);
        key = longKey;
    }
    // The transparent hash and comparison let the map be searched by string_view, without building
    // a std::string.
    auto it = m_bindings.find(key);
    return it == m_bindings.end() ? nullptr : &it->second;
}

ConsoleMethod* ConsoleMethodRegistry::lookup(std::string_view objectName, std::string_view memberName) const
{
    const std::vector<ConsoleMethod*>* bindings = bindingsOf(objectName, memberName);
    if (bindings == nullptr)
        return nullptr;
    // An inactive binding never hides an active one registered after it.
    for (ConsoleMethod* method : *bindings)
        if (method->isActive())
            return method;
    return nullptr;
}

bool ConsoleMethodRegistry::hasSecretArguments(std::string_view objectName, std::string_view memberName) const
{
    auto secret = [&](std::string_view member) {
        const std::vector<ConsoleMethod*>* bindings = bindingsOf(objectName, member);
        // One secret binding under the name is enough, even if findMethod would choose another
        // one.
        return bindings != nullptr &&
               std::any_of(bindings->begin(), bindings->end(), [](ConsoleMethod* m) { return m->hasSecretArguments(); });
    };
    // "get" and "set" reach properties too.
    return secret(memberName) ||
           ((startsWithNoCase(memberName, "get") || startsWithNoCase(memberName, "set")) && secret(memberName.substr(3)));
}

ConsoleMethod* ConsoleMethodRegistry::findMethod(std::string_view objectName, std::string_view memberName) const
{
    // The full name goes first, so an active member really called "getX" wins over a property "X".
    if (ConsoleMethod* method = lookup(objectName, memberName))
        return method;
    // The prefix test also ensures that substr(3) is within range; a bare "get" looks up an empty
    // member name.
    if (startsWithNoCase(memberName, "get")) {
        ConsoleMethod* method = lookup(objectName, memberName.substr(3));
        if (method != nullptr && (method->getKind() == CMKProperty || method->getKind() == CMKSetOnlyProperty))
            return method;
        return nullptr;
    }
    if (startsWithNoCase(memberName, "set")) {
        ConsoleMethod* method = lookup(objectName, memberName.substr(3));
        if (method != nullptr && (method->getKind() == CMKProperty || method->getKind() == CMKReadOnlyProperty))
            return method;
        return nullptr;
    }
    return nullptr;
}

bool ConsoleMethodRegistry::addTypeAlias(const std::string& typeName, const std::string& alias)
{
    return m_typeAliases.insert(typeName, alias);
}

std::string ConsoleMethodRegistry::resolveTypeAlias(const std::string& typeName) const
{
    const std::string* alias = m_typeAliases.find(typeName);
    // A type without an alias resolves to its own name, so callers need no separate check.
    return alias != nullptr ? *alias : typeName;
}

} // namespace tovi::kov2

/*
 * Turns keys into localised text by searching a list of lexicon tables, and caches each result in
 * the string data that asked. The locale, its string data and the chain node share a "Valid" flag
 * and a lookup count. While the flag reads 0, string data look their keys up again and raise the
 * count; the node watches that count and sets the flag to 1 once it settles. Changing a key, the
 * language or the table list sets it back to 0.
 */
#include "TwLumo/TwLocale.h"

#include "TwLumo/FieldStream.h"
#include "TwLumo/LumoString.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TwLocaleData, Data, "tovi::lumo::TwLocaleData")
LUMO_DEFINE_CLASS(TwLocaleStringData, Data, "tovi::lumo::TwLocaleStringData")
LUMO_DEFINE_CLASS(TwLocaleNode, Node, "tovi::lumo::TwLocaleNode")

// LexiconTable

bool LexiconTable::load(System* system, const std::string& path, const std::string& language)
{
    // Frees the old lexicon first, so a load that fails leaves the table empty instead of holding
    // texts of the previous language.
    clear();
    if (system == nullptr)
        return false;
    m_lexicon = system->loadLexicon(path.c_str(), language.c_str());
    if (m_lexicon == nullptr)
        return false;
    m_language = language;
    return true;
}

void LexiconTable::clear()
{
    delete m_lexicon;
    m_lexicon = nullptr;
    m_language.clear();
}

bool LexiconTable::getWString(const std::string& key, std::u16string& text) const
{
    return m_lexicon != nullptr && m_lexicon->getWString(key.c_str(), text);
}

// TwLocaleData

TwLocaleData::~TwLocaleData() = default;

bool TwLocaleData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) && stream->data(system, &valid, "Valid");
}

void TwLocaleData::addLexicon(System* system, const std::string& path, const std::string& language)
{
    auto table = std::make_unique<LexiconTable>();
    if (!table->load(system, path, language))
        return;
    m_tables.insert(m_tables.begin(), Entry{std::move(table), path});
    if (valid != nullptr)
        invalidate(system);
}

void TwLocaleData::setLanguage(System* system, const std::string& language)
{
    if (m_tables.empty())
        return;
    bool reloaded = false;
    for (auto entry = m_tables.begin(); entry != m_tables.end();) {
        if (entry->table->load(system, entry->path, language)) {
            reloaded = true;
            ++entry;
        } else {
            // The path goes with the entry, so a later language change does not try this file
            // again. erase returns the next entry, and the search order of the others is kept.
            entry = m_tables.erase(entry);
        }
    }
    if (reloaded && valid != nullptr)
        invalidate(system);
}

std::u16string TwLocaleData::lookup(const std::string& key) const
{
    std::u16string text;
    for (const Entry& entry : m_tables)
        if (entry.table->getWString(key, text))
            return text;
    text.clear();
    // The cast through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : key)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return text;
}

void TwLocaleData::invalidate(System* system)
{
    if (valid != nullptr)
        valid->setFloat(system, 0.0f);
    lookupCount = 0;
    // Counts start at 0, so -1 matches none: the next node update records the count before any
    // comparison can succeed.
    lastSeenCount = -1;
}

void TwLocaleData::validate(System* system)
{
    if (valid != nullptr)
        valid->setFloat(system, 1.0f);
}

TwLocaleData* registerGameLocale(System* system, const std::string& modPath, const std::string& language)
{
    auto* locale = new TwLocaleData("Locale");
    system->registerObject(locale, "Locale");
    locale->valid = new BoolData("Valid", false);
    system->registerObject(locale->valid, "Locale");
    locale->addLexicon(system, "Mods/LexiconAll.dat", language);
    // "mods/Halvo" and "mods/Halvo/" both give "mods/Halvo/LexiconAll.dat".
    bool separated = !modPath.empty() && (modPath.back() == '/' || modPath.back() == '\\');
    locale->addLexicon(system, modPath + (separated ? "" : "/") + "LexiconAll.dat", language);
    return locale;
}

// TwLocaleStringData

bool TwLocaleStringData::streamFields(System* system, FieldStream* stream)
{
    return Data::streamFields(system, stream) &&
           stream->typedObject(system, &locale, "Locale", TwLocaleData::classDescriptor()) &&
           stream->data(system, &valid, "Valid") && stream->data(system, &stringId, "String Id");
}

bool TwLocaleStringData::setString(System* system, const char* text)
{
    if (stringId == nullptr || valid == nullptr || locale == nullptr)
        return false;
    locale->invalidate(system);
    stringId->setString(system, text);
    return true;
}

bool TwLocaleStringData::setFloat(System* system, float value)
{
    if (valid == nullptr || locale == nullptr)
        return false;
    locale->invalidate(system);
    char text[floatTextSize(7)];
    floatToText(7, text, value);
    // The number's text becomes the new key, so it is looked up like any other.
    return setString(system, text);
}

float TwLocaleStringData::getFloat(System* system) { return stringId != nullptr ? stringId->getFloat(system) : 0.0f; }

// Needs valid and stringId set; getChar checks both first. While "Valid" reads 0, each character
// read repeats the key read and the lookup.
void TwLocaleStringData::refresh(System* system)
{
    if (valid->getFloat(system) != 0.0f) {
        m_counted = false;
        // A valid flag with nothing cached restarts the lookups. This call still yields no text; a
        // later one fills the cache.
        if (m_cached.empty() && locale != nullptr)
            locale->invalidate(system);
        return;
    }
    std::u16string own;
    for (int i = 0; i < c_maxText; ++i) {
        int c = stringId->getChar(system, i);
        if (c == 0)
            break;
        own.push_back(static_cast<char16_t>(c));
    }
    std::string key;
    for (int i = 0; i < c_maxKey; ++i) {
        int c = stringId->getChar(system, i);
        if (c == 0)
            break;
        key.push_back(static_cast<char>(c));
    }
    if (key.empty() || locale == nullptr) {
        m_cached = own;
        return;
    }
    m_cached = locale->lookup(key);
    // Counts this string once until a read finds "Valid" set, so repeated character reads don't
    // keep the count moving.
    if (!m_counted) {
        ++locale->lookupCount;
        m_counted = true;
    }
}

int TwLocaleStringData::getChar(System* system, int position)
{
    if (stringId == nullptr || valid == nullptr)
        return 0;
    // Expects positions read in ascending order. For the text A\nB, position 1 gives 10, position
    // 2 gives 13 in place of the n, and position 3 gives B. Position 0 starts a new read and drops
    // a pending 13.
    if (m_lineBreakPending) {
        m_lineBreakPending = false;
        if (position != 0)
            return 13;
    }
    refresh(system);
    if (position < 0 || position >= static_cast<int>(m_cached.size()))
        return 0;
    size_t at = static_cast<size_t>(position);
    if (m_cached[at] == u'\\' && at + 1 < m_cached.size() && m_cached[at + 1] == u'n') {
        m_lineBreakPending = true;
        return 10;
    }
    return m_cached[at];
}

// TwLocaleNode

bool TwLocaleNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) &&
           stream->typedObject(system, &locale, "Locale", TwLocaleData::classDescriptor());
}

bool TwLocaleNode::update(System* system, NodeState*, Rect*, float)
{
    if (locale == nullptr)
        return true;
    // With a new node and two strings already counted, the first update records 2, the next ten
    // find it unchanged, and the eleventh sets "Valid".
    if (locale->lookupCount == locale->lastSeenCount) {
        ++stableUpdates;
        if (stableUpdates >= 10)
            locale->validate(system);
    } else {
        locale->lastSeenCount = locale->lookupCount;
    }
    return true;
}

} // namespace tovi::lumo

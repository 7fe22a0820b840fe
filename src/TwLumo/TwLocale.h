/*
 * Localised texts by key. The game registers one TwLocaleData "Locale"
 * with a boolean "Valid" data and adds the lexicon files of the current
 * language, the base file first and the mod's after it: each file added
 * goes to the front of the lookup list, so the mod's texts win. A
 * TwLocaleStringData shows the text of the key its "String Id" holds; a
 * TwLocaleNode in the screen's chain sets "Valid" once the lookups have
 * stood still for ten updates, after which the string data serve their
 * cached texts until a language or key change starts the lookups again.
 *
 *     auto* locale = new TwLocaleData("Locale");
 *     system.registerObject(locale, "Locale");                  // "Locale/Locale"
 *     locale->valid = new BoolData("Valid", false);
 *     system.registerObject(locale->valid, "Locale");           // "Locale/Valid"
 *     locale->addLexicon(&system, "Mods/LexiconAll.dat", "English");
 *     locale->addLexicon(&system, "mods/Halvo//LexiconAll.dat", "English");
 *     locale->lookup("MENU_OK");     // the mod's text, else the base's, else u"MENU_OK"
 *
 * registerGameLocale does these steps for the game's menu Systems.
 *
 * The files are read by the System's lexicon reader; keys compare without
 * regard to case.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TwLumo/Data.h"
#include "TwLumo/Node.h"

namespace tovi::lumo {

// One lexicon file loaded for one language.
class LexiconTable {
public:
    LexiconTable() = default;
    ~LexiconTable() { clear(); }
    LexiconTable(const LexiconTable&) = delete;
    LexiconTable& operator=(const LexiconTable&) = delete;

    // Replaces the contents by the language's texts of the file; empty on
    // failure.
    bool load(System* system, const std::string& path, const std::string& language);
    void clear();
    bool getWString(const std::string& key, std::u16string& text) const;
    const std::string& getLanguage() const { return m_language; }

private:
    Lexicon* m_lexicon = nullptr;
    std::string m_language;
};

class TwLocaleData : public Data {
    LUMO_CLASS(TwLocaleData)
public:
    TwLocaleData() = default;
    explicit TwLocaleData(const char* name) : Data(name) {}
    ~TwLocaleData() override;

    bool streamFields(System* system, FieldStream* stream) override;

    // A table that loads goes to the front of the lookup list.
    void addLexicon(System* system, const std::string& path, const std::string& language);
    // Reloads every table in the language; one that does not load goes.
    void setLanguage(System* system, const std::string& language);
    // The first table's text of the key, else the key itself.
    std::u16string lookup(const std::string& key) const;
    // Lookups start again: "Valid" reads 0.
    void invalidate(System* system);
    void validate(System* system);
    int getTableCount() const { return static_cast<int>(m_tables.size()); }

    Data* valid = nullptr;
    int lookupCount = 0;
    int lastSeenCount = -1;

private:
    struct Entry {
        std::unique_ptr<LexiconTable> table;
        std::string path;
    };
    std::vector<Entry> m_tables;
};

// Registers "Locale/Locale" and "Locale/Valid" (owned by the System) and
// adds the base lexicon "Mods/LexiconAll.dat", then the mod's own
// "LexiconAll.dat" in modPath, so the mod's texts come first.
TwLocaleData* registerGameLocale(System* system, const std::string& modPath, const std::string& language);

class TwLocaleStringData : public Data {
    LUMO_CLASS(TwLocaleStringData)
public:
    // The longest key and own text read from "String Id".
    static constexpr int c_maxKey = 4096;
    static constexpr int c_maxText = 8192;

    bool streamFields(System* system, FieldStream* stream) override;
    // The new key goes to "String Id" and the lookups start again.
    bool setString(System* system, const char* text) override;
    bool setFloat(System* system, float value) override;
    float getFloat(System* system) override;
    // The localised text; the two characters "\n" written in a text read
    // as a line feed and a carriage return.
    int getChar(System* system, int position) override;

    TwLocaleData* locale = nullptr;
    Data* valid = nullptr;
    Data* stringId = nullptr;

private:
    void refresh(System* system);

    std::u16string m_cached;
    bool m_counted = false;
    bool m_lineBreakPending = false;
};

class TwLocaleNode : public Node {
    LUMO_CLASS(TwLocaleNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    // Always true: the chain goes on.
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;

    TwLocaleData* locale = nullptr;
    int stableUpdates = 0;
};

} // namespace tovi::lumo

/*
 * Localisation: every text shown to a player is looked up by key in the
 * lexicons, tables with one row per key and one column per language. The
 * Locale holds the chosen language and the loaded lexicons; a lookup walks
 * them front to back and falls back to the key itself.
 *
 *     Locale& locale = Locale::instance();
 *     locale.setLanguage(1);                                 // German
 *     locale.loadLexicon("lexiconAll.dat", false, false);   // common texts, at the back
 *     std::u16string text = locale.getWString("MENU_OK");
 *
 * Lexicons are created through the class registry (c_classIdExcelLexicon,
 * registered by the Tool module) and read through io::fileManager. Texts are
 * 16-bit (char16_t); keys are 8-bit and compared without regard to case.
 * Main thread only.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

// One lexicon file, loaded for one language.
class ILexicon : public IBase {
public:
    static constexpr uint32_t c_iid = 850002;

    // Loads the column of the named language; false (and empty) on failure.
    virtual bool load(const std::string& fileName, const std::string& languageName) = 0;
    // The text as UTF-8, at most 1023 bytes; false when missing or unconvertible.
    virtual bool getString(const std::string& key, std::string& text) = 0;
    virtual bool getWString(const std::string& key, std::u16string& text) = 0;
    // Every distinct character of the loaded texts, ascending.
    virtual bool getCharacterSet(std::u16string& characters) = 0;

protected:
    virtual ~ILexicon() = default;
};

constexpr uint32_t c_classIdExcelLexicon = 850003;

class Locale {
public:
    // The language index before any was chosen.
    static constexpr int c_noLanguage = 9;

    Locale() = default;
    ~Locale();
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

    // The process-wide locale.
    static Locale& instance();

    // Loads a lexicon for the current language, at the front or back of the
    // list; remembered names are loaded again after a language change.
    void loadLexicon(const std::string& fileName, bool remember, bool atFront);
    // Index 0..8 into languageName; reloads the remembered lexicons unless
    // no language was chosen before.
    void setLanguage(int index);
    int getLanguage() const { return m_language; }
    // The text of the first lexicon that has the key, else the key.
    std::string getString(const std::string& key) const;
    std::u16string getWString(const std::string& key) const;
    // Destroys every lexicon; the remembered names stay.
    void unloadLexicons();

    size_t getLexiconCount() const { return m_lexicons.size(); }
    const std::deque<std::string>& getRememberedNames() const { return m_rememberedNames; }

private:
    int m_language = c_noLanguage;
    std::deque<ILexicon*> m_lexicons; // owned
    std::deque<std::string> m_rememberedNames;
};

} // namespace tovi::kov2

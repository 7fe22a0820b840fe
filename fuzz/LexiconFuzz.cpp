// Lexicon files from arbitrary bytes (they come with mods and downloads):
// the file is loaded through the file manager in every language, directly
// and through the locale, and a few keys are looked up each time. Loading
// must fail cleanly or give texts that stay inside the lexicon's memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/Tool/ExcelLexicon.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

namespace tovi::kov2 {
IModule* createModule_Engine_Tool();
}

using namespace tovi::kov2;

namespace {

const char* const c_fileName = "Localization/Fuzz.lex";
// Keys of the seed files, one that none has, and the empty key.
const char* const c_keys[] = {"MENU_OK", "menu_quit", "Key", "A", "MISSING_KEY", ""};

void registerLexiconClass()
{
    static bool done = [] {
        IModule* tool = createModule_Engine_Tool();
        classManager->registerModule(tool); // kept for the whole run
        return true;
    }();
    (void)done;
}

using halvo::fuzz::require;

void lookUpKeys(ExcelLexicon& lexicon)
{
    for (const char* key : c_keys) {
        std::u16string wide;
        std::string narrow;
        bool found = lexicon.getWString(key, wide);
        bool converted = lexicon.getString(key, narrow);
        require(found || !converted, "a key found as text but not as wide text");
        require(narrow.size() <= 1023, "multibyte text longer than its limit");
    }
    std::u16string characters;
    lexicon.getCharacterSet(characters);
    require(characters.find(u'\0') == std::u16string::npos, "character set holds the terminator");
}

} // namespace

HALVO_FUZZ_TARGET(lexicon)(const uint8_t* data, size_t size)
{
    registerLexiconClass();
    RefPtr<halvo::test::MemoryFileSystem> disk(new halvo::test::MemoryFileSystem());
    disk->putBytes(c_fileName, data, size);
    RefPtr<FileManager> manager(new FileManager());
    manager->setBaseSystem(disk.get());
    IFileManager* previous = io::fileManager;
    io::fileManager = manager.get();

    // Every language, each load on a fresh lexicon and on one reused.
    RefPtr<ExcelLexicon> reused(new ExcelLexicon());
    for (int language = 0; language < c_languageCount; ++language) {
        RefPtr<ExcelLexicon> lexicon(new ExcelLexicon());
        if (lexicon->load(c_fileName, languageName(language))) {
            require(lexicon->getLanguageName() == languageName(language), "loaded under another language");
            lookUpKeys(*lexicon);
        }
        if (reused->load(c_fileName, languageName(language)))
            lookUpKeys(*reused);
    }

    // The locale creates its lexicons through the class registry and
    // converts their texts; a language change reloads the remembered file.
    {
        Locale locale;
        locale.setLanguage(0);
        locale.loadLexicon(c_fileName, true, false);
        for (int language : {1, 6}) {
            locale.setLanguage(language);
            for (const char* key : c_keys) {
                locale.getString(key);
                locale.getWString(key);
            }
        }
    }

    io::fileManager = previous;
    return 0;
}

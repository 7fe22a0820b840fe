/*
 * Keeps the loaded lexicons in search order and answers text lookups from them. loadLexicon has a
 * new lexicon read the column of the current language and lists it only if that worked; getString
 * and getWString ask the lexicons from the front. The first setLanguage only stores the index, so
 * it has to come before the first load; a later one reloads the remembered files.
 */
#include "Engine/Core/Locale.h"

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::kov2 {

namespace {

constexpr const char* c_localeSource = "Engine\\Core\\Locale";

Locale g_locale;

} // namespace

Locale& Locale::instance() { return g_locale; }

Locale::~Locale() { unloadLexicons(); }

void Locale::loadLexicon(const std::string& fileName, bool remember, bool atFront)
{
    ILexicon* lexicon = nullptr;
    if (classManager != nullptr)
        lexicon = queryInterfaceAs<ILexicon>(classManager->createInstance(c_classIdExcelLexicon, ILexicon::c_iid, nullptr));
    if (lexicon == nullptr) {
        DebugMessage(DTError, c_localeSource, __LINE__) << "QXV: Unable to allocate memory";
        return;
    }
    if (!lexicon->load(fileName, languageName(m_language))) {
        DebugMessage(DTWarning, c_localeSource, __LINE__) << "Couldn't find lexicon \"" << fileName << "\"";
        lexicon->release();
        return;
    }
    // Both lists grow at the same end, so a reload, which appends the names front to back,
    // restores the search order: A at the back, then B at the front gives B, A both times.
    if (atFront) {
        m_lexicons.push_front(lexicon);
        if (remember)
            m_rememberedNames.push_front(fileName);
    } else {
        m_lexicons.push_back(lexicon);
        if (remember)
            m_rememberedNames.push_back(fileName);
    }
    DebugMessage(DTDebug, c_localeSource, __LINE__) << "Loaded lexicon \"" << fileName << "\"";
}

void Locale::setLanguage(int index)
{
    int old = m_language;
    m_language = index;
    if (old == c_noLanguage)
        return;
    // Lexicons loaded without remember are gone after this.
    unloadLexicons();
    // A copy: loading must not walk the list it could change.
    std::deque<std::string> names = m_rememberedNames;
    for (const std::string& name : names)
        loadLexicon(name, false, false);
}

std::string Locale::getString(const std::string& key) const
{
    std::string text;
    for (ILexicon* lexicon : m_lexicons)
        if (lexicon->getString(key, text))
            return text;
    return key;
}

std::u16string Locale::getWString(const std::string& key) const
{
    std::u16string text;
    for (ILexicon* lexicon : m_lexicons)
        if (lexicon->getWString(key, text))
            return text;
    return widenString(key);
}

void Locale::unloadLexicons()
{
    for (ILexicon* lexicon : m_lexicons)
        lexicon->release();
    m_lexicons.clear();
}

} // namespace tovi::kov2

/*
 * Connects the server filter page with the ServerFilter kept in the server browser's data. Typed
 * texts live in menu data objects and reach the filter only through collectTexts or setText, while
 * the option flags are registered straight from the filter. The chosen custom game is a list row
 * whose key column is copied into the filter. loadFilter parses the profile file before it builds
 * that list, so that the saved key can select its row; applyFilter collects the page and passes
 * the outcome to the internet menu, and saveFilter writes the filter back.
 */
#include "TWMenu/Filter.h"

#include <iterator>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuHost.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/TwEdit.h"

namespace tovi::tw {

using namespace kov2;
using matchmaking::ServerFilter;

namespace {
namespace filterLocal {

constexpr const char* c_filterSource = "TWMenu\\Filter";
constexpr const char* c_filterPath = "Filter";
constexpr int c_filterKeyColumn = 3;

// Ties one text filter's menu data, its edit field, the ServerFilter member that stores it and its
// command in the saved file together, so loops can treat all of them alike.
struct TextField {
    const char* data;
    const char* edit;
    std::string ServerFilter::*text;
    const char* command;
};
// The position is the field number used for m_texts and m_edits and by the setters below, which
// pass fixed numbers: setPingFilter passes 2. Reordering the rows means changing those setters
// too.
const TextField c_filterFields[] = {
    {"ServerFilter", "FilterServerEditData", &ServerFilter::serverFilter, "setServerFilter"},
    {"PlayersFilter", "FilterPlayersEditData", &ServerFilter::playersFilter, "setPlayersFilter"},
    {"PingFilter", "FilterPingEditData", &ServerFilter::pingFilter, "setPingFilter"},
    {"GameFilter", "FilterGameTypeEditData", &ServerFilter::gameTypeFilter, "setGameTypeFilter"},
    {"MapFilter", "FilterMapEditData", &ServerFilter::mapFilter, "setMapFilter"},
};
// In ServerFilter::Option order.
const char* const c_optionData[] = {"NonPasswordFilter",   "DedicatedOnlyFilter", "NonEmptyOnlyFilter",
                                    "FavoritesOnlyFilter", "PureOnlyFilter",      "OfficialOnlyFilter"};
// Same order as c_optionData, since one option number indexes the filter's flags and both tables.
const char* const c_optionCommands[] = {"setNonPasswordOnlyFilter", "setDedicatedOnlyFilter",
                                        "setNonEmptyOnlyFilter",    "setFavoritesOnlyFilter",
                                        "setPureOnlyFilter",        "setOfficialStatsOnlyFilter"};

// A typed text longer than the filter keeps is cut; the filter's own
// checks refuse what is no filter.
std::string keptFilterText(const std::string& text) { return text.substr(0, ServerFilter::c_maxTextLength); }

// A saved line's argument: the quoted text without its quotes, or the word.
std::string savedLineArgument(const std::string& rest)
{
    // Blanks before the argument are skipped, and nothing but blanks gives an empty text. A quoted
    // "a b" yields a b with its blank kept; without quotes only the first word, a, would be left.
    // A missing closing quote takes the rest of the line.
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    if (rest[start] == '"') {
        const size_t end = rest.find('"', start + 1);
        return rest.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }
    return firstWord(rest.substr(start));
}

} // namespace filterLocal
} // namespace

using namespace filterLocal;

// Both pointers are borrowed. info must not be null, because filter() dereferences it untested;
// internet may be null, and applying then updates no server list.
Filter::Filter(ServerInfo* info, InternetMenu* internet) : m_info(info), m_internet(internet) {}

const char* Filter::optionCommand(int option)
{
    return option >= 0 && option < int(std::size(c_optionCommands)) ? c_optionCommands[option] : "";
}

ServerFilter& Filter::filter() { return m_info->browser.filter; }

// Needs an attached System, which is used here without a test.
bool Filter::registerData()
{
    lumo::System* s = m_system;
    for (int i = 0; i < c_textCount; ++i) {
        m_texts[i] = registerStringData(s, "", c_filterFields[i].data, c_filterPath);
        // A failed allocation leaves a null entry, which is why isEditing and releaseFocus test
        // each edit.
        m_edits[i] = new (std::nothrow) lumo::TwEditData(c_filterFields[i].edit);
        if (m_edits[i] != nullptr)
            s->registerObject(m_edits[i], c_filterPath);
    }
    // The flags are handed over by address, so collectTexts has no need to gather them.
    for (int i = 0; i < ServerFilter::c_optionCount; ++i)
        registerBoolData(s, &filter().options[i], c_optionData[i], c_filterPath);
    m_customGames = registerListBox(s, "CustomGameFilterList", c_filterPath, {8, 200}, 1);
    m_customGameName = registerWideStringData(s, u"", "CustomGameFilter", c_filterPath);
    return true;
}

bool Filter::registerActions()
{
    registerAction(m_system, this, &Filter::applyFilter, "ApplyFilter", c_filterPath);
    registerAction(m_system, this, &Filter::clearFilter, "ClearFilter", c_filterPath);
    registerAction(m_system, this, &Filter::selectCustomGameFilter, "SelectCustomGameFilter", c_filterPath);
    registerAction(m_system, this, &Filter::scrollUp, "ScrollUpCustomGameFilterList", c_filterPath);
    registerAction(m_system, this, &Filter::scrollDown, "ScrollDownCustomGameFilterList", c_filterPath);
    return true;
}

bool Filter::scrollUp() { return scrollListBox(m_customGames, true); }

bool Filter::scrollDown() { return scrollListBox(m_customGames, false); }

// Cuts only the filter's copy; the page keeps the longer text. setText differs in writing the cut
// text back to the page.
void Filter::collectTexts()
{
    for (int i = 0; i < c_textCount; ++i)
        filter().*c_filterFields[i].text = keptFilterText(getDataText(m_system, m_texts[i]));
}

void Filter::setText(int field, const std::string& text)
{
    filter().*c_filterFields[field].text = keptFilterText(text);
    setDataText(m_system, m_texts[field], filter().*c_filterFields[field].text);
}

void Filter::setServerFilter(const std::string& text) { setText(0, text); }
void Filter::setPlayersFilter(const std::string& text) { setText(1, text); }
void Filter::setPingFilter(const std::string& text) { setText(2, text); }
void Filter::setGameTypeFilter(const std::string& text) { setText(3, text); }
void Filter::setMapFilter(const std::string& text) { setText(4, text); }

void Filter::setOption(int option, bool on)
{
    // An option number outside the range is ignored.
    if (option >= 0 && option < ServerFilter::c_optionCount)
        filter().options[option] = on;
}

void Filter::setCustomGameFilter(const std::string& key)
{
    // The key is stored before any row is looked for, so it survives a list that is absent or
    // still empty, as while the file is being loaded. fillCustomGameList passes in this very
    // string, and assigning it to itself changes nothing.
    filter().customGameFilter = key;
    if (m_customGames == nullptr)
        return;
    for (int row = 0; row < m_customGames->getRowCount(); ++row)
        if (m_customGames->getString(c_filterKeyColumn, row) == key) {
            m_customGames->setSelectedRowQuiet(row);
            setWideDataText(m_system, m_customGameName, m_customGames->getWideString(1, row));
            return;
        }
}

bool Filter::isEditing() const
{
    for (lumo::TwEditData* edit : m_edits)
        if (edit != nullptr && edit->currentField() != nullptr && edit->currentField()->editing)
            return true;
    return false;
}

void Filter::releaseFocus()
{
    for (lumo::TwEditData* edit : m_edits)
        if (edit != nullptr)
            edit->endEditingAll(m_system);
}

bool Filter::applyFilter()
{
    // Must come before the filter is applied, or it would work with the texts of the last
    // collection.
    collectTexts();
    const std::string key = m_customGames != nullptr ? m_customGames->getSelectedString(c_filterKeyColumn) : "";
    switch (filter().applyFilter(key)) {
    // A refused filter only shows its error; the internet menu is not called.
    case ServerFilter::ARInvalid:
        if (MenuHost* menu = m_menu)
            menu->showErrorText(filter().error());
        break;
    case ServerFilter::ARShowFavorites:
    case ServerFilter::ARShowAllServers:
        // Reads the applied state rather than the page's flags, so the list shown matches the
        // filter in force.
        if (m_internet != nullptr)
            m_internet->showServers(filter().getAppliedState().options[ServerFilter::OFavoritesOnly]);
        break;
    case ServerFilter::ARRefresh:
        if (m_internet != nullptr)
            m_internet->refresh();
        break;
    }
    return true;
}

bool Filter::clearFilter()
{
    filter().clearFilter();
    // The page's texts must be emptied as well, or the next applyFilter would collect the old ones
    // again.
    for (int i = 0; i < c_textCount; ++i)
        setDataText(m_system, m_texts[i], "");
    // Row 0 is the entry for all games. It has to be selected before saveFilter, which takes the
    // custom game key from the selected row and would otherwise store the old choice again.
    if (m_customGames != nullptr && m_customGames->getRowCount() > 0) {
        m_customGames->setSelectedRowQuiet(0);
        setWideDataText(m_system, m_customGameName, m_customGames->getWideString(1, 0));
    }
    saveFilter();
    return true;
}

bool Filter::selectCustomGameFilter()
{
    if (m_customGames == nullptr)
        return true;
    // Column 1 is the name for display and column 3 the key the filter compares. The choice takes
    // effect on the server list only with the next applyFilter.
    setWideDataText(m_system, m_customGameName, m_customGames->getSelectedWideString(1));
    filter().customGameFilter = m_customGames->getSelectedString(c_filterKeyColumn);
    return true;
}

void Filter::fillCustomGameList()
{
    if (m_customGames == nullptr)
        return;
    // Rows are built column by column, with column 2 left empty. The first row stands for all
    // games and is there even without a menu host or installed games.
    m_customGames->clear();
    m_customGames->addString(0, "", 1, 1, 1, 1);
    m_customGames->addWideString(1, Locale::instance().getWString(ServerFilter::c_filterAll), 1, 1, 1, 1);
    m_customGames->addString(2, "", 1, 1, 1, 1);
    m_customGames->addString(c_filterKeyColumn, ServerFilter::c_filterAll, 1, 1, 1, 1);
    MenuHost* menu = m_menu;
    if (menu != nullptr)
        for (const MenuCustomGame& game : menu->application().getCustomGames()) {
            m_customGames->addPicture(0, m_system->getPicture(game.picture.c_str()), 16, 16, -5, 14);
            // Only the displayed name has its underscores replaced: a lexicon text "Desert_War"
            // shows as "Desert War", while the key column keeps nameKey unchanged.
            std::u16string name = Locale::instance().getWString(game.nameKey);
            underscoresToBlanks(name);
            m_customGames->addWideString(1, name, 1, 1, 1, 1);
            m_customGames->addString(2, "", 1, 1, 1, 1);
            m_customGames->addString(c_filterKeyColumn, game.nameKey, 1, 1, 1, 1);
        }
    // Clearing removed the rows, so the stored key has to find its row again.
    setCustomGameFilter(filter().customGameFilter);
}

// Reads one command per line and returns how many were recognised; a setting no line names keeps
// its value, and of repeated lines the last one counts. The line game.setPingFilter "<100" splits
// at the first blank, loses its "game." prefix and quotes, and reaches setText with field 2 and
// the text <100.
int Filter::loadText(const std::string& text)
{
    int taken = 0;
    bool warned = false;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a line break runs to the end of the text, and start then lies past
        // it, which ends the loop.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank);
        const std::string argument = blank == std::string::npos ? "" : savedLineArgument(line.substr(blank + 1));
        if (line.empty() || compareNoCase(command, "rem") == 0)
            continue;
        bool known = false;
        if (command.size() > 5 && compareNoCase(command.substr(0, 5), "game.") == 0) {
            const std::string name = command.substr(5);
            for (int i = 0; i < c_textCount && !known; ++i)
                if (compareNoCase(name, c_filterFields[i].command) == 0)
                    setText(i, argument), known = true;
            // Any number but 0 switches the option on. A missing argument or a word such as true
            // reads as 0 and switches it off.
            for (int i = 0; i < ServerFilter::c_optionCount && !known; ++i)
                if (compareNoCase(name, c_optionCommands[i]) == 0)
                    setOption(i, std::atoi(argument.c_str()) != 0), known = true;
            if (!known && compareNoCase(name, Filter::c_customGameCommand) == 0)
                setCustomGameFilter(argument), known = true;
        }
        if (known)
            ++taken;
        else if (!warned) {
            // One warning covers the whole text, however many lines are skipped.
            warned = true;
            DebugMessage(DTWarning, c_filterSource, __LINE__) << "Filter.con: a line that sets no filter was skipped";
        }
    }
    return taken;
}

void Filter::loadFilter()
{
    MenuHost* menu = m_menu;
    std::string text;
    // When the file cannot be read the filter keeps its present values, and the list is still
    // filled below.
    if (menu != nullptr && menu->application().readProfileFile(ServerFilter::c_fileName, text))
        loadText(text);
    fillCustomGameList();
}

void Filter::saveFilter()
{
    // The selected row overrides the stored key. With no rows yet the key stays as it is, so a
    // save before the list is filled does not lose it. Texts typed but not yet collected are not
    // part of the save.
    if (m_customGames != nullptr && m_customGames->getRowCount() > 0)
        filter().customGameFilter = m_customGames->getSelectedString(c_filterKeyColumn);
    MenuHost* menu = m_menu;
    if (menu != nullptr && !menu->application().writeProfileFile(ServerFilter::c_fileName, filter().saveText()))
        DebugMessage(DTWarning, c_filterSource, __LINE__) << "Filter.con could not be written";
}


} // namespace tovi::tw

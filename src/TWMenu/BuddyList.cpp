/*
 * Keeps the ids of players in the running game and the remembered names as two separate lists, and
 * turns the names into script lines and back. An add by name finds the id through the Players
 * callbacks and goes on into the add by id, which updates both lists, tells the console and saves.
 * Loading replays each line of the file through that same path, with a flag set that turns saving
 * off. The lists are not paired by position: a name can stand without an id when its player is
 * absent.
 */
#include "TWMenu/BuddyList.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_buddySource = "TWMenu\\BuddyList";

// Compares without regard to case. The sizes are tested first because std::equal gets no end for
// the second range and would read past a shorter word.
bool sameWord(const std::string& a, const char* b)
{
    const std::string w(b);
    return a.size() == w.size() && std::equal(a.begin(), a.end(), w.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

BuddyList::BuddyList(Players players, Output console) : m_players(std::move(players)), m_console(std::move(console))
{
    // Calling an empty std::function throws, so a missing console is replaced by one that does
    // nothing and the methods can call it untested.
    if (!m_console)
        m_console = [](const std::string&) {};
}

// Takes the first word as the command, then a quoted or a bare name. After the command, "Red Fox"
// in quotes gives Red Fox, while the same two words without quotes are refused because Fox is left
// over after the bare name Red.
bool BuddyList::parseAddLine(const std::string& line, std::string& name)
{
    name.clear();
    size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos)
        return false;
    size_t end = line.find_first_of(" \t\r", p);
    if (!sameWord(line.substr(p, end == std::string::npos ? std::string::npos : end - p), c_command))
        return false;
    if (end == std::string::npos)
        return false;
    p = line.find_first_not_of(" \t", end);
    if (p == std::string::npos || line[p] == '\r')
        return false;
    // Between quotes blanks belong to the name; a missing closing quote or an empty pair of quotes
    // refuses the line.
    if (line[p] == '"') {
        const size_t close = line.find('"', p + 1);
        if (close == std::string::npos)
            return false;
        name = line.substr(p + 1, close - p - 1);
        // Nothing but blanks may follow the name.
        return line.find_first_not_of(" \t\r", close + 1) == std::string::npos && !name.empty();
    }
    const size_t stop = line.find_first_of(" \t\r", p);
    name = line.substr(p, stop == std::string::npos ? std::string::npos : stop - p);
    // A quote in a bare name could not be written back between quotes.
    return line.find_first_not_of(" \t\r", stop == std::string::npos ? line.size() : stop) == std::string::npos &&
           name.find('"') == std::string::npos;
}

int BuddyList::load(const std::string& fileText)
{
    DebugMessage(DTDebug, c_buddySource, __LINE__) << "loadBuddyList";
    // Held for the whole loop so that adding a player who is present does not write the file back
    // from a half-read list.
    m_loading = true;
    int skipped = 0;
    std::istringstream in(fileText);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines are passed over without counting as skipped.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::string name;
        if (parseAddLine(line, name))
            addPlayerToBuddyListByName(name);
        else
            ++skipped;
    }
    m_loading = false;
    if (skipped > 0)
        DebugMessage(DTWarning, c_buddySource, __LINE__)
            << c_fileName << ": skipped " << skipped << " line(s) that are not " << c_command;
    return skipped;
}

std::string BuddyList::fileText() const
{
    std::string text;
    for (const std::string& name : m_names)
        text.append(c_command).append(" \"").append(name).append("\"\n");
    return text;
}

void BuddyList::save()
{
    // Does nothing while loading or before a saver is set, so callers need not test for either.
    if (!m_loading && m_saver)
        m_saver(fileText());
}

bool BuddyList::isBuddy(int id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

bool BuddyList::hasBuddyName(const std::string& name) const
{
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

void BuddyList::addBuddyName(const std::string& name)
{
    // The file holds each name between quotes on a line of its own: a name
    // with a quote or a line break would not load back, so it is not remembered.
    if (name.find_first_of("\"\r\n") != std::string::npos)
        return;
    // The comparison is exact, case included. A name already held keeps its place instead of
    // moving to the front.
    if (!hasBuddyName(name))
        m_names.insert(m_names.begin(), name);
}

bool BuddyList::addPlayerToBuddyList(int id)
{
    std::string name;
    // Refuses an id already listed, one without a name and an AI player. The name lookup also
    // fills the name used below; without an isAi callback nobody counts as AI.
    if (isBuddy(id) || !m_players.nameOf || !m_players.nameOf(id, name) || (m_players.isAi && m_players.isAi(id)))
        return false;
    m_console("Adding <" + name + "> (" + std::to_string(id) + ") to buddylist");
    m_ids.insert(m_ids.begin(), id);
    addBuddyName(name);
    save();
    DebugMessage(DTDebug, c_buddySource, __LINE__) << "Adding <" << name << "> to buddyList";
    return true;
}

bool BuddyList::addPlayerToBuddyListByName(const std::string& name)
{
    // While loading, the name is remembered before the player is looked up, so it stays even if he
    // is not in the game.
    if (m_loading)
        addBuddyName(name);
    int id = -1;
    if (m_players.idOf && m_players.idOf(name, id)) {
        if (addPlayerToBuddyList(id)) {
            addBuddyName(name);
            return true;
        }
        std::string found = name;
        if (m_players.nameOf)
            m_players.nameOf(id, found);
        m_console("Error: failed  to add player <" + found + "> to buddylist");
        return false;
    }
    m_console("Error: failed  to add player <" + name + "> to buddylist. Couldn't locate player.");
    return false;
}

void BuddyList::remove(int id)
{
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it != m_ids.end())
        m_ids.erase(it);
    // The name can be removed only while the game still resolves the id; otherwise it stays
    // remembered.
    std::string name;
    if (m_players.nameOf && m_players.nameOf(id, name)) {
        auto n = std::find(m_names.begin(), m_names.end(), name);
        if (n != m_names.end())
            m_names.erase(n);
    }
}

void BuddyList::removePlayerFromBuddyList(int id)
{
    remove(id);
    save();
}

void BuddyList::dropBuddy(int id)
{
    m_loading = true;
    remove(id);
    m_loading = false;
}

void BuddyList::playerLeft(int id)
{
    auto it = std::find(m_ids.begin(), m_ids.end(), id);
    if (it != m_ids.end())
        m_ids.erase(it);
}

std::string BuddyList::listBuddies()
{
    std::string text;
    // Loops over a copy because dropBuddy erases from m_ids, which would invalidate the iterators
    // of a loop over the member.
    const std::vector<int> ids = m_ids;
    for (int id : ids) {
        std::string name;
        if (m_players.nameOf && m_players.nameOf(id, name))
            text += "id: " + std::to_string(id) + " name: " + name + "\n";
        else
            dropBuddy(id);
    }
    return text;
}

} // namespace tovi::tw

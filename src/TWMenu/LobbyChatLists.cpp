#include "TWMenu/LobbyChatLists.h"

#include <new>
#include <string>
#include <vector>

#include "TWMenu/JoinMenus.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuComponent.h"
#include "TwLumo/TwEdit.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/System.h"

namespace tovi::tw {

// The order of the host's table: the two lists, the typed line, its edit data.
bool LobbyChatLists::registerData(lumo::System* system)
{
    m_system = system;
    // The lines take the list's width: the column at 100 is hidden.
    m_chat = registerListBox(system, "ServerChatList", c_path, {}, 1);
    if (m_chat != nullptr)
        m_chat->columns.back().x = 100;
    m_users = m_chat != nullptr ? registerListBox(system, "UserOnlineList", c_path, {200}, 0) : nullptr;
    m_typed = m_users != nullptr ? registerStringData(system, "", "ServerChat", c_path) : nullptr;
    if (m_typed == nullptr)
        return false;
    m_edit = new (std::nothrow) lumo::TwEditData("ServerChatEdit");
    if (m_edit == nullptr) {
        reportRegisterFailure("ServerChatEdit", c_path);
        return false;
    }
    system->registerObject(m_edit, c_path);
    return true;
}

bool LobbyChatLists::registerActions(lumo::System* system, IMenuApplication& application)
{
    m_application = &application;
    return registerAction(system, this, &LobbyChatLists::sendChat, "SendChat", c_path) &&
           registerAction(system, this, &LobbyChatLists::scrollUpChatList, "ScrollUpChatList", c_path) &&
           registerAction(system, this, &LobbyChatLists::scrollDownChatList, "ScrollDownChatList", c_path) &&
           registerAction(system, this, &LobbyChatLists::scrollUpUserList, "ScrollUpUserList", c_path) &&
           registerAction(system, this, &LobbyChatLists::scrollDownUserList, "ScrollDownUserList", c_path);
}

bool LobbyChatLists::sendChat()
{
    if (m_system == nullptr || m_typed == nullptr || m_application == nullptr)
        return true;
    const std::string text = getDataText(m_system, m_typed);
    // Not in the channel: the line stays for a later try.
    if (text.empty() || !m_application->sayInLobbyChat(text))
        return true;
    if (m_edit != nullptr)
        m_edit->clearText(m_system);
    setDataText(m_system, m_typed, "");
    return true;
}

void LobbyChatLists::update(IMenuApplication& application)
{
    const int revision = application.getLobbyChatRevision();
    if (m_chat == nullptr || m_users == nullptr || revision == m_shownRevision)
        return;
    m_shownRevision = revision;
    std::vector<std::string> lines;
    std::vector<std::string> users;
    application.getLobbyChat(lines, users);
    refill(*m_chat, lines, true);
    refill(*m_users, users, false);
}

// Refilling keeps the rows the player scrolled to; the channel's lines
// follow the newest one while the last row is in view.
void LobbyChatLists::refill(lumo::TwListBoxData& list, const std::vector<std::string>& rows, bool followNewest)
{
    const int top = list.getTopRow();
    const int visible = list.getVisibleRowCount();
    const bool atEnd = top + visible >= list.getRowCount();
    list.clear();
    for (const std::string& row : rows)
        list.addString(0, row, 1.0f, 1.0f, 1.0f, 1.0f);
    // The list's node keeps the top row within the rows it can show.
    list.setTopRow(followNewest && atEnd ? static_cast<int>(rows.size()) : top);
}

bool LobbyChatLists::scrollUpChatList() { return scrollListBox(m_chat, true); }
bool LobbyChatLists::scrollDownChatList() { return scrollListBox(m_chat, false); }
bool LobbyChatLists::scrollUpUserList() { return scrollListBox(m_users, true); }
bool LobbyChatLists::scrollDownUserList() { return scrollListBox(m_users, false); }

} // namespace tovi::tw

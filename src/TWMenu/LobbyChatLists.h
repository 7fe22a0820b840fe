/*
 * LobbyChatLists: the lobby chat as the menus show it. The host registers
 * the channel's lines ("Chat/ServerChatList"), its users
 * ("Chat/UserOnlineList"), the line being typed ("Chat/ServerChat", edited
 * through "Chat/ServerChatEdit") and the actions; each frame the lists are
 * refilled from the application when its chat changed, the four scroll
 * actions move them by a row, and "Chat/SendChat" says the typed line on
 * the channel and empties the field:
 *
 *     LobbyChatLists chat;
 *     chat.registerData(system);                  // with the host's data
 *     chat.registerActions(system, application);
 *     chat.update(application);                   // every frame
 */
#pragma once

#include <string>
#include <vector>

namespace tovi::lumo {
class Data;
class System;
class TwEditData;
class TwListBoxData;
} // namespace tovi::lumo

namespace tovi::tw {

class IMenuApplication;

class LobbyChatLists {
public:
    static constexpr const char* c_path = "Chat";

    bool registerData(lumo::System* system);
    bool registerActions(lumo::System* system, IMenuApplication& application);
    void update(IMenuApplication& application);

    // Says the typed line and empties the field; a line that could not be
    // said stays. Always true, also with nothing typed or no channel.
    bool sendChat();
    bool scrollUpChatList();
    bool scrollDownChatList();
    bool scrollUpUserList();
    bool scrollDownUserList();

    lumo::TwListBoxData* chatList() const { return m_chat; }
    lumo::TwListBoxData* userList() const { return m_users; }

private:
    static void refill(lumo::TwListBoxData& list, const std::vector<std::string>& rows, bool followNewest);

    lumo::System* m_system = nullptr;
    IMenuApplication* m_application = nullptr;
    // The System owns the lists and the data.
    lumo::TwListBoxData* m_chat = nullptr;
    lumo::TwListBoxData* m_users = nullptr;
    lumo::Data* m_typed = nullptr;
    lumo::TwEditData* m_edit = nullptr;
    // What the lists show; none shown yet.
    int m_shownRevision = -2;
};

} // namespace tovi::tw

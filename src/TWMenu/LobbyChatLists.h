/*
 * LobbyChatLists: the lobby chat as the menus show it. The host registers
 * the channel's lines ("Chat/ServerChatList"), its users
 * ("Chat/UserOnlineList") and the line being typed ("Chat/ServerChatEdit");
 * each frame the lists are refilled from the application when its chat
 * changed, and the four scroll actions move them by a row:
 *
 *     LobbyChatLists chat;
 *     chat.registerData(system);            // with the host's data
 *     chat.update(application);             // every frame
 */
#pragma once

namespace tovi::lumo {
class System;
class TwListBoxData;
} // namespace tovi::lumo

namespace tovi::tw {

class IMenuApplication;

class LobbyChatLists {
public:
    static constexpr const char* c_path = "Chat";

    bool registerData(lumo::System* system);
    bool registerActions(lumo::System* system);
    void update(IMenuApplication& application);

    bool scrollUpChatList();
    bool scrollDownChatList();
    bool scrollUpUserList();
    bool scrollDownUserList();

    lumo::TwListBoxData* chatList() const { return m_chat; }
    lumo::TwListBoxData* userList() const { return m_users; }

private:
    // The System owns the lists.
    lumo::TwListBoxData* m_chat = nullptr;
    lumo::TwListBoxData* m_users = nullptr;
    // What the lists show; none shown yet.
    int m_shownRevision = -2;
};

} // namespace tovi::tw

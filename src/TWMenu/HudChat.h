/*
 * HudChat: the HUD's chat box. The menu file types into "Chat/ChatBox";
 * "Chat/SayAll" and "Chat/SayTeam" send that text through the running game
 * and, where the game does not show the sender's own line, write it into
 * the message area after the player's name (a team line with the team's
 * prefix). A player on the ignore list sees no echo of his own line.
 *
 *     HudChat chat(application, messages);
 *     chat.attach(system, menu); chat.registerData(); chat.registerActions();
 *     chat.setTextAndSend("hello", false);
 *
 * Main thread only.
 */
#pragma once

#include <string>

#include "TWMenu/MenuComponent.h"

namespace tovi::lumo {
class TwEditData;
}

namespace tovi::tw {

class HudMessages;
class IMenuApplication;

class HudChat : public MenuComponent {
public:
    static constexpr const char* c_path = "Chat";
    static constexpr const char* c_boxPath = "Chat/ChatBox";

    HudChat(IMenuApplication& application, HudMessages& messages) : m_app(application), m_messages(messages) {}

    // The edit data of the two boxes, "SayAllData" and "SayTeamData" under "Chat".
    bool registerData() override;
    bool registerActions() override;
    // Both boxes emptied and no longer editing (the chat box closes).
    void resetBoxes();

    // The box's text to all or to the team; false when nothing was sent.
    bool sayAll() { return send(false); }
    bool sayTeam() { return send(true); }
    bool setTextAndSend(const std::string& text, bool team);

    // The echo's text: the name, then ": " or the team prefix, then the line.
    static std::u16string echoText(const std::string& name, int team, bool teamChat, const std::string& text);

private:
    bool send(bool team);
    std::string boxText() const;

    IMenuApplication& m_app;
    HudMessages& m_messages;
    lumo::TwEditData* m_sayAll = nullptr;
    lumo::TwEditData* m_sayTeam = nullptr;
};

} // namespace tovi::tw

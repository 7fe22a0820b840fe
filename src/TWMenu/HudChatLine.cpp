// The HUD's chat line: opened by the say keys, typed into, sent by Enter.
#include "TWMenu/HudChat.h"
#include "TWMenu/MenuComponent.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/Data.h"
#include "TwLumo/System.h"

namespace tovi::tw {

void TWMenu::openChatBox(bool team)
{
    if (!m_inGameComponents)
        return;
    if (auto* box = lumo::lumoCast<lumo::Data>(m_system->findObject(HudChat::c_boxPath)))
        tw::setDataText(m_system.get(), box, "");
    m_chatBoxSayAll = !team;
    m_chatBoxSayTeam = team;
    m_showIngameChat = true;
}

bool TWMenu::typeChat(const std::string& typed)
{
    if (!isChatBoxOpen() || !m_inGameComponents)
        return false;
    auto* box = lumo::lumoCast<lumo::Data>(m_system->findObject(HudChat::c_boxPath));
    if (box == nullptr)
        return false;
    std::string text = tw::getDataText(m_system.get(), box);
    for (char c : typed) {
        if (c == '\b') {
            if (!text.empty())
                text.pop_back();
            continue;
        }
        if (c == '\r' || c == '\n') {
            tw::setDataText(m_system.get(), box, text);
            HudChat& chat = m_inGameComponents->hudChat();
            if (m_chatBoxSayAll)
                chat.sayAll();
            else
                chat.sayTeam();
            closeChatBox();
            return true;
        }
        // 0, tab and the other control characters stay out (the server
        // drops a line holding one).
        if (static_cast<unsigned char>(c) >= 32 && c != 127)
            text += c;
    }
    tw::setDataText(m_system.get(), box, text);
    return false;
}

} // namespace tovi::tw

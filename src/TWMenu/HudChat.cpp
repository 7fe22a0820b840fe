/*
 * Sends the line held in the HUD's chat box and echoes it locally when the game asks for that.
 * Both say actions and setTextAndSend end in send, which reads the text back from the box's data
 * object, so a text must be stored there before it can go out. The two edit objects made in
 * registerData serve only resetBoxes here.
 */
#include "TWMenu/HudChat.h"

#include <new>
#include <utility>

#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/MenuApplication.h"
#include "TwLumo/Data.h"
#include "TwLumo/TwEdit.h"

namespace tovi::tw {

using namespace kov2;

bool HudChat::registerData()
{
    for (auto [data, name] : {std::pair{&m_sayAll, "SayAllData"}, std::pair{&m_sayTeam, "SayTeamData"}}) {
        *data = new (std::nothrow) lumo::TwEditData(name);
        if (*data == nullptr) {
            reportRegisterFailure(name, c_path);
            return false;
        }
        m_system->registerObject(*data, c_path);
    }
    return true;
}

void HudChat::resetBoxes()
{
    // Either pointer is null until registerData has created its object, so closing the box before
    // that does nothing.
    for (lumo::TwEditData* data : {m_sayAll, m_sayTeam})
        if (data != nullptr) {
            data->clearText(m_system);
            data->endEditingAll(m_system);
        }
}

bool HudChat::registerActions()
{
    registerAction(m_system, this, &HudChat::sayAll, "SayAll", c_path);
    registerAction(m_system, this, &HudChat::sayTeam, "SayTeam", c_path);
    return true;
}

// An unattached component, a missing box and an empty box all give an empty string, which send
// refuses.
std::string HudChat::boxText() const
{
    auto* box = m_system != nullptr ? lumo::lumoCast<lumo::Data>(m_system->findObject(c_boxPath)) : nullptr;
    return box != nullptr ? getDataText(m_system, box) : std::string();
}

bool HudChat::setTextAndSend(const std::string& text, bool team)
{
    if (auto* box = m_system != nullptr ? lumo::lumoCast<lumo::Data>(m_system->findObject(c_boxPath)) : nullptr)
        setDataText(m_system, box, text);
    return send(team);
}

std::u16string HudChat::echoText(const std::string& name, int team, bool teamChat, const std::string& text)
{
    // With "Gunner" and "hello", team 1 in team chat gives "Gunner [", the Axis text, "]: hello";
    // any team other than 1 or 2 gives "Gunner: hello".
    std::u16string line = widenString(name);
    if (teamChat && (team == 1 || team == 2))
        line += u" [" + Locale::instance().getWString(team == 1 ? "TEAM_CHAT_AXIS" : "TEAM_CHAT_ALLIES") + u"]: ";
    else
        line += u": ";
    return line + widenString(text);
}

bool HudChat::send(bool team)
{
    const std::string text = boxText();
    bool echoHere = false;
    if (text.empty() || !m_app.sendChat(text, team, echoHere))
        return false;
    int id = -1;
    int playerTeam = 0;
    std::string name;
    // The order of the tests matters: getLocalPlayer fills id, name and team before isIgnored
    // reads the id. A suppressed echo still counts as sent.
    if (echoHere && m_app.getLocalPlayer(id, name, playerTeam) && !m_messages.isIgnored(id))
        m_messages.chatMessage(echoText(name, playerTeam, team, text), playerTeam, id);
    return true;
}

} // namespace tovi::tw

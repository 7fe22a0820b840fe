/*
 * Radio: the two-level radio command menu on the eight radio keys. A key
 * opens a category, a second key picks a message; team messages go
 * through the game to the sender's side, local ones are shouted to those
 * around. A received team message is a chat line with the sender's map
 * grid position and a voice of the menu's radio sound set; a local one is
 * voiced by the sender's soldier, acted out as a hand sign and lip-synced
 * with the mouth shapes of his team's language. At most seven messages
 * go out close together (the rate limit):
 *
 *     Radio radio(game, &messages);
 *     radio.handleRadioKey(2);   // category 2
 *     radio.handleRadioKey(1);   // message 8: "RADIO_PICKUP" to the team
 *     radio.updateRateLimit(dt); // every frame
 *
 * Main thread only.
 */
#pragma once

#include <string>

#include "TWMenu/MenuComponent.h"

namespace tovi::tw {

class HudMessages;
class IPanelGame;
struct PanelPlayer;

// One message of the radio's tables.
struct RadioMessageInfo {
    const char* key;
    int voice;
    int handSign; // -1 none
};

// The team message of an id (22..28 and 50 have no fixed key: null key).
bool radioTeamMessage(int id, RadioMessageInfo& out);
bool radioLocalMessage(int id, RadioMessageInfo& out);
// The mouth shapes of a local message by team skin name ("UsEnglish" for
// an unknown name); "" with a Warning for any other id.
std::string radioLipSyncString(const std::string& teamSkin, int id);

class Radio : public MenuComponent {
public:
    static constexpr const char* c_path = "Radio";
    static constexpr int c_firstKeyEntry = 69;

    Radio(IPanelGame& game, HudMessages* messages) : m_game(game), m_messages(messages) {}

    bool registerData() override;
    bool registerActions() override;
    void show() { showRadioIcons = true; }
    void hide() { showRadioIcons = false; }

    void handleRadioKey(int key);
    void updateRateLimit(float dt);
    // Writes the eight key names once after a change of the controls.
    void refreshKeyNames();
    void requestKeyNames() { m_refreshKeys = true; }
    void buildControlPointList();
    // Sends the message as a team message (the camera's artillery call).
    void sendRadioMessage(int id);
    // A radio event of the game, or the local echo after sending.
    void showRadioMessage(int sender, int id);
    void showLocalRadioMessage(int sender, int id);
    void spawnScreenShown(bool shown);

    bool sendRadioAction();
    bool sendLocalAction();
    bool timeOutCommandInterface();

    // Rate limiter: true when the message may go (and counted).
    bool takeSendSlot();
    int sentCount() const { return m_count; }

    bool showRadioIcons = true;
    int radioMessage = 0;
    int radioCategory = 0;
    int numberOfControlPoints = -1;
    int radioGameMode = 1;
    int radioIconType = 0;
    int textType = 1;
    bool returnToTop = true;

private:
    // The message id of key k in the open category; 0 for none.
    int messageOfKey(int key) const;
    void send(int id, bool team);
    void closeOrTop();
    int adaptLocal(int id);
    // The sender is alive and not ignored, the local player alive, the control points known.
    bool mayShow(int sender, PanelPlayer& from, int& localId, int& localTeam);

    IPanelGame& m_game;
    HudMessages* m_messages;
    lumo::Data* m_timeOut = nullptr;
    lumo::Data* m_keyNames[8] = {};
    lumo::Data* m_controlPoints[7] = {};
    bool m_savedIcons = true;
    bool m_refreshKeys = true;
    int m_count = 0;
    float m_clock = 0.0f;
    float m_lastMessage = 0.0f;
};

} // namespace tovi::tw

// The application as the menu tests see it: records what the host and its
// components ask of it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TWMenu/CreateGameMenu.h"
#include "TWMenu/MenuApplication.h"

namespace halvo::test {

// Requests from the menus leave a trace in public counters and lists, and questions are answered
// mostly from fields a test can fill beforehand. Nothing is really quit, restarted, joined or
// hosted. Profile files live in a map, so what writeProfileFile stores is what readProfileFile
// later returns under the same name.
struct RecordingApp : tovi::tw::NoMenuApplication {
    explicit RecordingApp(std::string mod = "Halvo") : modName(std::move(mod)) {}

    // The lobby chat the menus are shown; a test moves the revision after a change.
    int chatRevision = 0;
    std::vector<std::string> chatLines;
    std::vector<std::string> chatUsers;
    std::vector<std::string> chatSaid;
    // When false, sayInLobbyChat returns false and does not record the text.
    bool chatInChannel = true;

    void quit() override { ++quits; }
    void restart(const std::string& arguments, const std::string& mod) override
    {
        // Both arguments share one string with a bar between them: arguments "a" and mod "b" are
        // recorded as "a|b", and an empty mod leaves "a|".
        restarts.push_back(arguments + "|" + mod);
    }
    bool disconnectGame() override
    {
        ++disconnects;
        return true;
    }
    std::string getBuildStamp() override { return "Stamp"; }
    std::string getCurrentModName() override { return modName; }
    std::string getTeamSkinName(int team) override
    {
        // Uses find because operator[] would add an empty entry for each unknown team asked about.
        // Such a team gets an empty name.
        const auto it = skins.find(team);
        return it != skins.end() ? it->second : std::string();
    }
    std::vector<tovi::tw::MenuCustomGame> getCustomGames() override { return games; }
    void openWebPage(const std::string& address) override { pages.push_back(address); }
    std::string getRentServerAddress() override { return rentAddress; }
    void startVersionUpdate() override { ++versionUpdates; }
    int getLobbyChatRevision() override { return chatRevision; }
    void getLobbyChat(std::vector<std::string>& lines, std::vector<std::string>& users) override
    {
        // Both lists are replaced, not appended to, so whatever the caller had in them is gone.
        lines = chatLines;
        users = chatUsers;
    }
    bool sayInLobbyChat(const std::string& text) override
    {
        if (chatInChannel)
            chatSaid.push_back(text);
        return chatInChannel;
    }
    void requestJoin(const std::string& address, const std::string& password) override
    {
        joins.push_back(address + "|" + password);
    }
    bool hostGame(const tovi::tw::HostGameRequest& request) override
    {
        hosted.push_back(request);
        return true;
    }
    // Sets just this one flag; the other fields of out keep the values the caller gave them.
    void loadHostSettings(tovi::tw::HostGameRequest& out) override { out.passwordSaved = passwordSaved; }
    bool readProfileFile(const std::string& name, std::string& text) override
    {
        const auto it = profileFiles.find(name);
        // A missing file leaves text untouched, while a file stored with empty content succeeds
        // and clears it.
        if (it == profileFiles.end())
            return false;
        text = it->second;
        return true;
    }
    bool writeProfileFile(const std::string& name, const std::string& text) override
    {
        profileFiles[name] = text;
        return true;
    }

    std::string modName;
    std::string rentAddress;
    std::vector<tovi::tw::MenuCustomGame> games;
    std::vector<std::string> pages, joins, restarts;
    std::vector<tovi::tw::HostGameRequest> hosted;
    std::map<std::string, std::string> profileFiles;
    std::map<int, std::string> skins;
    bool passwordSaved = false;
    int quits = 0;
    int disconnects = 0;
    int versionUpdates = 0;
};

} // namespace halvo::test

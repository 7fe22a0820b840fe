// An application for the game layer's tests: neutral answers to everything
// it is asked, installed while it lives (the one before it comes back when it
// goes). A test sets or overrides what it needs:
//
//     class SingleApp final : public halvo::test::GameApplicationStub {
//         int getGameMode() const override { return tovi::tw::GMSingle; }
//     };
#pragma once

#include <string>
#include <vector>

#include "TWGame/GameApplication.h"

namespace halvo::test {

class GameApplicationStub : public tovi::tw::IGameApplication {
public:
    GameApplicationStub() : m_previous(tovi::tw::getGameApplication()) { tovi::tw::setGameApplication(this); }
    virtual ~GameApplicationStub() { tovi::tw::setGameApplication(m_previous); }
    GameApplicationStub(const GameApplicationStub&) = delete;
    GameApplicationStub& operator=(const GameApplicationStub&) = delete;

    bool isDedicatedServer() const override { return dedicated; }
    std::string getReadPath(const std::string& name) override { return name; }
    std::string getWritePath(const std::string& name) override { return name; }
    const std::vector<tovi::tw::LevelRecord>& getMapList() const override { return m_maps; }
    const tovi::tw::LevelRecord& getCurrentLevel() const override { return m_level; }
    const std::string& getCurrentModName() const override { return m_level.mod; }
    int getGamePlayMode() const override { return m_level.gamePlayMode; }
    const tovi::tw::ServerSettings& getServerSettings() const override { return m_settings; }
    int getServerContentCheck() const override { return 0; }
    void loadAdminSettings() override {}
    void onRemoteAdminEnabled(const std::string&) override {}
    void onRemoteAdminDisabled() override {}
    void applyBloodSetting() override {}
    void limitNameTagDistance(float, float) override {}

    bool dedicated = false;
    std::vector<tovi::tw::LevelRecord> m_maps;
    tovi::tw::LevelRecord m_level{"Demo", tovi::tw::GPM_CQ, "Halvo"};
    tovi::tw::ServerSettings m_settings;

private:
    tovi::tw::IGameApplication* m_previous;
};

} // namespace halvo::test

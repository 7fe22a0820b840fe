/*
 * A small stand-in world for plan tests: an AI clock the test sets, a bot
 * that records what plans ask of it and runs statements through whatever
 * interpreter the test gives it, and a probe action whose steps, result,
 * input mask and statement type the test chooses.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "AI/IBotManager.h"
#include "AI/IPlanInterpreter.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/Io/Input.h"

namespace halvo::test {

using namespace tovi::tw;

class FakeClock final : public IAITimer {
public:
    float getTime() override { return now; }
    float getFrameTime() override { return frame; }
    double getElapsedTime() override { return 0.0; }
    bool restart() override { return true; }
    float now = 0.0f;
    // The controllers move their channels only over a frame.
    float frame = 0.0f;
};

// Runs each statement's own execute: a plan without vehicle-kind entries.
class DirectInterpreter final : public IPlanInterpreter {
public:
    bool interpret(BAPStatement* statement, Bot* bot, bool& success, bool& finished) override
    {
        return statement->execute(bot, success, finished);
    }
    bool addEntry(ai::BotLodLevel, BAPEntry*) override { return false; }
    bool addEntry(BAPEntry*) override { return false; }
    bool removeEntry(ai::BotLodLevel, BAPEntry*) override { return false; }
    bool activateDefault(ai::BAPStatementType, ai::BotLodLevel) override { return false; }
};

class FakeBot final : public Bot {
public:
    bool isDeactivated() const override { return false; }
    void setViewDistance(float distance) override { viewDistance = distance; }
    float getViewDistance() const override { return viewDistance; }
    void setPlayerName(const std::string&) override {}
    std::string getPlayerName() const override { return "Tester"; }
    int32_t getLodLevel() const override { return lod; }
    uint32_t getCurrentEquipment() const override { return currentEquipment; }
    int32_t getBotNumber() const override { return 3; }
    bool checkRespawn() override { return respawning; }
    IPlanInterpreter* getPlanInterpreter() const override { return interpreter; }
    tovi::kov2::io::PlayerInput* getPlayerInput() override { return &input; }
    void setPlanKept(bool on) override { calls.push_back(std::string("planKept ") + (on ? "1" : "0")); }
    void setTarget(uint32_t target) override { calls.push_back("target " + std::to_string(target)); }
    void markUsed() override { calls.push_back("used"); }
    void requestEquipmentCheck() override { calls.push_back("equipmentCheck"); }
    bool addShotsToSighting(uint32_t target, int32_t amount) override
    {
        calls.push_back("shots " + std::to_string(target) + " " + std::to_string(amount));
        return true;
    }

    bool getSighting(uint32_t target, SightRecord& record) override
    {
        auto found = sightings.find(target);
        if (found == sightings.end())
            return false;
        record = found->second;
        return true;
    }
    bool getViewTransform(tovi::kov2::Mat4& transform) override
    {
        transform = view;
        return hasView;
    }
    void setEngageTime(float time) override { engageTime = time; }

    IPlanInterpreter* interpreter = nullptr;
    std::map<uint32_t, SightRecord> sightings;
    tovi::kov2::Mat4 view;
    bool hasView = false;
    float engageTime = -1.0f;
    float viewDistance = 100.0f;
    uint32_t currentEquipment = 0;
    int32_t lod = 0;
    bool respawning = false;
    tovi::kov2::io::PlayerInput input;
    std::vector<std::string> calls;
};

// An action that finishes after a number of steps (0: never), logging each
// step as "<name>" into a shared list; a failing probe clears success.
class ProbeAction final : public BAPAction {
public:
    ProbeAction(std::vector<std::string>* log, std::string name, int32_t stepsToFinish, uint64_t mask = 0,
                ai::BAPStatementType id = ai::BAPSTMoveTo, bool fails = false, int32_t* destroyed = nullptr)
        : BAPAction(nullptr, mask), m_log(log), m_name(std::move(name)), m_steps(stepsToFinish), m_id(id),
          m_fails(fails), m_destroyed(destroyed)
    {
    }
    ~ProbeAction() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }
    bool execute(Bot*, bool& success, bool& finished) override
    {
        if (m_log != nullptr)
            m_log->push_back(m_name);
        ++m_done;
        finished = m_steps > 0 && m_done >= m_steps;
        success = !m_fails;
        return true;
    }
    ai::BAPStatementType getId() const override { return m_id; }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    int32_t m_steps;
    int32_t m_done = 0;
    ai::BAPStatementType m_id;
    bool m_fails;
    int32_t* m_destroyed;
};

// A condition the test switches, counting its destruction.
class SwitchCondition final : public BAPCondition {
public:
    explicit SwitchCondition(const bool* value, int32_t* destroyed = nullptr) : m_value(value), m_destroyed(destroyed)
    {
    }
    ~SwitchCondition() override
    {
        if (m_destroyed != nullptr)
            ++*m_destroyed;
    }
    bool test(Bot*) override { return *m_value; }
    int32_t getType() const override { return 99; }

private:
    const bool* m_value;
    int32_t* m_destroyed;
};

// One step of a root for a bot; the two flags as the protocol starts them.
struct Step {
    bool result;
    bool success;
    bool finished;
};

inline Step step(BAPStatement* root, Bot* bot)
{
    Step s{false, true, false};
    s.result = AI::interpret(root, bot, s.success, s.finished);
    return s;
}

} // namespace halvo::test

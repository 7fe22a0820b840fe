#include "AIPlanInterpreter/EntryBoat.h"

#include <vector>

#include "AI/AIObject.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPMovementAccess.h"
#include "AIBotActionPlan/BotScript.h"
#include "AIPlanInterpreter/BoatControl.h"
#include "AIPlanInterpreter/CommonControls.h"
#include "AIPlanInterpreter/MouseControl.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Input.h"

namespace tovi::tw {

namespace {

constexpr const char* c_boatResetSource = "AIPlanInterpreter\\EntryBoatResetControls";

// The boat brakes itself on arrival: the shared leg step only measures.
bool boatKeepsControls(kov2::io::PlayerInput&, bool, bool, bool) { return true; }

bool hasBoatPlugIns(const Information& info)
{
    return info.getPlugIn(IPIIndexPhysical) != nullptr && info.getPlugIn(IPIIndexMobile) != nullptr &&
           info.getPlugIn(IPIIndexControlInfo) != nullptr;
}

} // namespace

bool EntryBoatMoveTo::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    auto* move = startMove(statement, bot, m_source, __LINE__, success, finished);
    if (move == nullptr)
        return true;
    Information* info = getBotInformation(bot);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    if (info == nullptr || input == nullptr)
        return failStep(success, finished);
    if (m_followObject && followedObjectGone(*move))
        return succeedStep(success, finished);
    if (!hasBoatPlugIns(*info))
        return failStep(success, finished);
    checkPhysical(*info, m_source, __LINE__);
    wakePhysics(*info);
    AI::GroundSteeringState state;
    AI::makeGroundSteeringState(*info, std::vector<uint32_t>(), state);

    kov2::Vec3 u;
    switch (nextMoveLeg(*move, bot, *input, info->getPosition(), m_followObject, &boatKeepsControls, u, success,
                        finished)) {
    case MoveLeg::NoPoint:
        kov2::DebugMessage(kov2::DTDebug, m_source, __LINE__) << "Step out!";
        return true;
    case MoveLeg::Arrived: {
        bool stopped = false;
        success = AI::resetBoatControls(*input, &state, true, false, false, stopped);
        finished = !m_followObject && stopped && bot->isOnLastLeg();
        return true;
    }
    case MoveLeg::Go:
        break;
    }
    AI::BoatMemory memory;
    memory.speed = move->getLastSpeed();
    memory.forward = move->getLastForward();
    int32_t status = move->getStatus();
    success = AI::steerBoat(state, AI::getControlInfoTemplate(info->getAIObject()), AI::mobileMaxSpeed(*info), u,
                            status, memory, *input, 1.0e9f);
    move->setStatus(status);
    move->recordMotion(memory.forward, memory.speed);
    return true;
}

bool EntryBoatResetControls::execute(BAPStatement* statement, Bot* bot, bool& success, bool& finished)
{
    if (statement == nullptr || statement->getId() != ai::BAPSTResetControls)
        return wrongStatement(c_boatResetSource, __LINE__, success, finished);
    const auto* reset = static_cast<const BAPAResetControls*>(statement);
    kov2::io::PlayerInput* input = bot != nullptr ? bot->getPlayerInput() : nullptr;
    finished = true;
    if (input == nullptr) {
        success = false;
        return true;
    }
    if (reset->hasControl()) {
        input->setInput(reset->getControl(), 0.0f);
        success = true;
        return true;
    }
    // Without the boat's record the reset is reported and lets go of the rest.
    Information* info = getBotInformation(bot);
    AI::GroundSteeringState state;
    if (info != nullptr)
        AI::makeGroundSteeringState(*info, std::vector<uint32_t>(), state);
    success = AI::resetBoatControls(*input, info != nullptr ? &state : nullptr, reset->getFlag(0), reset->getFlag(1),
                                    reset->getFlag(2), finished);
    return true;
}

} // namespace tovi::tw

// Speaking: a hand sign on the hand-sign layer, the lips of the face
// following a queue of symbols, and the spoken wave as a tone.
#include <algorithm>
#include <memory>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "WorldObjTemplTW/AnimatedBundle.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_soldierSpeechSource = "WorldObjTemplTW\\SoldierSpeech";
constexpr int32_t c_lastHandSign = 6;
// Seconds each symbol shows, and the pause after the last before the face looks again.
constexpr float c_symbolTime = 0.1f;
constexpr float c_afterSpeechTime = 0.5f;

} // namespace

// Takes the first bound part, in order, that offers the animated bundle interface. Null when none
// does, so callers must test it.
IAnimatedBundle* TWSoldier::face() const
{
    for (const BoundPart& bound : m_boneMap)
        if (IObject* part = bound.part.get())
            if (auto* bundle = static_cast<IAnimatedBundle*>(part->queryInterface(IAnimatedBundle::c_iid)))
                return bundle;
    return nullptr;
}

// Signs count from the freeze state: 0 is HandSign_Freeze itself, 3 the third state after it. This
// works only while the sign states follow the freeze directly in the machine.
bool TWSoldier::playHandSign(int32_t sign)
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    const int32_t freeze = machine != nullptr ? machine->findState("HandSign_Freeze", false) : -1;
    if (freeze < 0) {
        DebugMessage(DTError, c_soldierSpeechSource, __LINE__) << "handsign not found";
        return false;
    }
    const int32_t state = freeze + sign;
    geom::AnimationState* played = machine->getState(state);
    if (played == nullptr) {
        // Fewer than six states follow the freeze: no sign to show.
        DebugMessage(DTError, c_soldierSpeechSource, __LINE__) << "handsign not found";
        return false;
    }
    m_layers[SLHandSign].setCurrentState(state);
    DebugMessage(DTInfo, c_soldierSpeechSource, __LINE__) << "speak setHandSign:" << played->getName();
    return true;
}

// Replaces what is still being spoken. When the hand sign fails, the call ends before queue, timer
// and tone are touched, so earlier speech goes on; when only the tone fails, the queue is already
// set and the lips still move.
void TWSoldier::speak(int32_t sign, const std::string& symbols, const std::string& wave)
{
    if (!playHandSign(std::clamp(sign, 0, c_lastHandSign)))
        return;
    m_speakQueue = symbols;
    m_speakTimer = 0.0f;
    ToneBufferMaker maker = getToneBufferMaker();
    m_speechTone.reset(maker != nullptr ? maker() : nullptr);
    if (m_speechTone == nullptr) {
        DebugMessage(DTError, c_soldierSpeechSource, __LINE__) << "couldn't create tone in speak for:" << wave;
        return;
    }
    if (!m_speechTone->loadWave(wave))
        DebugMessage(DTInfo, c_soldierSpeechSource, __LINE__) << "couldn't load wavfile in speak for:" << wave;
    // Speaking itself went fine: the old Error here reported every speech as a fault.
    DebugMessage(DTDebug, c_soldierSpeechSource, __LINE__) << "RZ: TWSoldier Speak??";
}

// Adds to the queue without touching the timer or the tone. A sign outside 0 to 6 means no hand
// sign, and the symbols are still added; speak clamps instead, so there 9 becomes 6.
void TWSoldier::speakSymbols(int32_t sign, const std::string& symbols)
{
    if (sign >= 0 && sign <= c_lastHandSign && !playHandSign(sign))
        return;
    m_speakQueue += symbols;
}

// Shows at most one symbol a call. For "ab" after speak: a on the first call, b once 0.1 s has
// passed, and FaceLook 0.5 s after b.
void TWSoldier::advanceSpeech(float dt)
{
    IAnimatedBundle* lips = face();
    if (!m_speakQueue.empty()) {
        m_speakTimer -= dt;
        if (m_speakTimer > 0.0f)
            return;
        // Unsigned, so that bytes above 127 do not reach the state lookup as negative numbers.
        const auto symbol = static_cast<unsigned char>(m_speakQueue.front());
        m_speakQueue.erase(0, 1);
        geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
        const int32_t state = machine != nullptr ? machine->getSpeakSymbolState(symbol) : -1;
        if (state < 0)
            DebugMessage(DTInfo, c_soldierSpeechSource, __LINE__) << "speak symbol not found:" << char(symbol);
        else if (lips != nullptr)
            lips->setAnimationState(state);
        m_speakTimer = m_speakQueue.empty() ? c_afterSpeechTime : c_symbolTime;
        return;
    }
    // A timer at 0 with an empty queue is rest; without this test FaceLook would be set again on
    // each call.
    if (m_speakTimer <= 0.0f)
        return;
    m_speakTimer -= dt;
    if (m_speakTimer <= 0.0f) {
        m_speakTimer = 0.0f;
        if (lips != nullptr)
            lips->setAnimationStateByName("FaceLook");
    }
}

} // namespace tovi::kov2::world

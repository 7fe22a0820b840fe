/*
 * Keeps a single machine in a function-local holder, numbers its states in order of creation and
 * finds them by number or by name. A state's index equals its position in m_states, which getState
 * relies on, and m_stateIndexes holds the same numbers by name. createState and setActiveState
 * move m_activeIndex, and getActiveState turns it back into a pointer. loadAnimation hands out
 * pointers to clips the machine owns and tries the cache file first while it holds none.
 * Destroying or recreating the machine ends every state and clip pointer it gave out.
 */
#include "Engine/BoneAnimation/AnimationStateMachine.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_animationStateMachineSource = "Engine\\BoneAnimation\\AnimationStateMachine";

std::unique_ptr<AnimationStateMachine>& machineHolder()
{
    // Built on the first call, so the order in which other files' statics start up does not
    // matter.
    static std::unique_ptr<AnimationStateMachine> machine;
    return machine;
}

// The name of the console script being run, empty when none runs.
std::string runningScript()
{
    Console* console = Console::getCurrent();
    return console != nullptr ? console->getCurrentScript() : std::string();
}

} // namespace

AnimationStateMachine* getAnimationStateMachine() { return machineHolder().get(); }

AnimationStateMachine::AnimationStateMachine()
{
    for (int32_t& entry : m_speakSymbols)
        entry = -1;
}

AnimationStateMachine::~AnimationStateMachine() = default;

void AnimationStateMachine::recreate()
{
    // The old machine goes first: a plain assignment would build the new one while the old states
    // and clips were still alive.
    machineHolder().reset();
    machineHolder() = std::make_unique<AnimationStateMachine>();
}

void AnimationStateMachine::destroy() { machineHolder().reset(); }

void AnimationStateMachine::createState(const std::string& name)
{
    if (findState(name, false) >= 0)
        DebugMessage(DTError, c_animationStateMachineSource, __LINE__) << "createState. State already exists:" << name;
    int32_t index = getStateCount();
    // emplace leaves an existing entry alone, so with a repeated name findState keeps returning
    // the older index while the new state is reached through m_activeIndex.
    m_stateIndexes.emplace(name, index);
    m_states.push_back(std::make_unique<AnimationState>(this, index, name));
    m_activeIndex = index;
}

int32_t AnimationStateMachine::findState(const std::string& name, bool logMissing) const
{
    auto found = m_stateIndexes.find(name);
    if (found != m_stateIndexes.end())
        return found->second;
    if (logMissing && m_debugMode)
        DebugMessage(DTWarning, c_animationStateMachineSource, __LINE__) << "findState fails. couldn't find state: \"" << name << "\"";
    return -1;
}

AnimationState* AnimationStateMachine::getState(int32_t index)
{
    if (index < 0 || index >= getStateCount())
        return nullptr;
    return m_states[static_cast<size_t>(index)].get();
}

void AnimationStateMachine::setActiveState(const std::string& name)
{
    // Walks the list instead of using the map, whose order ignores case. When no name matches, the
    // former state stays active.
    for (const auto& state : m_states)
        if (state->getName() == name) {
            m_activeIndex = state->getIndex();
            return;
        }
    std::string script = runningScript();
    if (!script.empty())
        DebugMessage(DTError, c_animationStateMachineSource, __LINE__) << script << " state not found: " << name;
    else
        DebugMessage(DTInfo, c_animationStateMachineSource, __LINE__) << "state not found: " << name;
}

AnimationState* AnimationStateMachine::getActiveState()
{
    if (m_states.empty()) {
        DebugMessage(DTWarning, c_animationStateMachineSource, __LINE__) << "No AnimationState active";
        return nullptr;
    }
    return getState(m_activeIndex);
}

LoadedAnimation* AnimationStateMachine::loadAnimation(const std::string& fileName)
{
    if (m_loadedAnimations.empty())
        loadAnimationCache();
    for (const auto& loaded : m_loadedAnimations)
        if (loaded->fileName == fileName)
            return loaded.get();
    // After a cache read the list is final: a name that is not in it yields null without touching
    // the disk.
    if (isAnimationCacheRead())
        return nullptr;
    auto loaded = std::make_unique<LoadedAnimation>();
    loaded->fileName = fileName;
    bool ok = false;
    loaded->animation.load(fileName, ok);
    if (!ok)
        return nullptr;
    // Only a clip that loaded is stored, so a failed name is tried again on the next call. Growth
    // of the vector moves the owning pointers, not the clips, and earlier results stay valid.
    m_loadedAnimations.push_back(std::move(loaded));
    return m_loadedAnimations.back().get();
}

void AnimationStateMachine::addSpeakConnectionSymbol(const std::string& symbol)
{
    // An empty word names no character: nothing to store.
    if (symbol.empty())
        return;
    auto c = static_cast<unsigned char>(symbol[0]);
    if (c > 127) {
        DebugMessage(DTError, c_animationStateMachineSource, __LINE__) << "addSpeakConnectionSymbol not found:" << symbol;
        return;
    }
    m_speakSymbols[c] = getStateCount() - 1;
    if (m_speakSymbols[c] == 0)
        DebugMessage(DTError, c_animationStateMachineSource, __LINE__) << "addSpeakConnectionSymbol no active state for symbol:" << symbol;
}

int32_t AnimationStateMachine::getSpeakSymbolState(int32_t c) const
{
    if (c < 0 || c > 255)
        return 0;
    // Gives -1 for a character without a symbol; 128 to 255 keep that value because
    // addSpeakConnectionSymbol refuses them.
    return m_speakSymbols[c];
}

void AnimationStateMachine::list() const
{
    for (const auto& state : m_states)
        DebugMessage(DTWarning, c_animationStateMachineSource, __LINE__) << state->getText();
}

void AnimationStateMachine::saveAll(const std::string& fileName) const
{
    if (io::fileManager == nullptr)
        return;
    RefPtr<INonlinearStream> file(io::fileManager->open(fileName, OMCreate, OAWrite, 0));
}

void AnimationStateMachine::removeLastState()
{
    const std::string& name = m_states.back()->getName();
    // The entry is erased only if it points at this very state, since a repeated name belongs to
    // the older one. It must happen before pop_back, which destroys the string that name refers
    // to. The list must not be empty, and m_activeIndex is left for the caller to put right.
    auto found = m_stateIndexes.find(name);
    if (found != m_stateIndexes.end() && found->second == m_states.back()->getIndex())
        m_stateIndexes.erase(found);
    m_states.pop_back();
}

} // namespace tovi::kov2::geom

// The animation state machine's tools for script writers: copying states,
// speed tweaking and its scripts, and the animation cache file.
#include <cstdio>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/Io/StreamUtil.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/BufferedStream.h"
#include "Engine/IoFile/IFileManager.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_animationStateToolsSource = "Engine\\BoneAnimation\\AnimationStateMachine";

// Set when a cache file was read; never cleared by "init".
bool s_cacheRead = false;

// Matches with case and anywhere in the name: "Lb_Run" counts, "lb_run" does not. This decides
// between the third-person and the misc script.
bool namesBodyPart(const std::string& name)
{
    return name.find("Ub_") != std::string::npos || name.find("Lb_") != std::string::npos;
}

// Builds one complete console line, such as "AnimationStateMachine.set3pAnimationSpeed Lb_Run
// 1.25". Speeds are rounded to two decimals, so 1.254 comes back as 1.25 when the script runs.
std::string speedLine(const char* command, const std::string& state, float speed)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", static_cast<double>(speed));
    return std::string("AnimationStateMachine.") + command + " " + state + " " + number + "\n";
}

// The cache's names: an int32 count no larger than four bytes per name
// could hold, then per name an int32 length within the bytes left and the
// bytes. False at the first value that breaks these rules.
bool readCacheCount(IStream* stream, int32_t& count)
{
    // Each name needs at least its four length bytes, so 40 bytes left allow a count of 10 at
    // most. The sign is tested before the cast, which would turn -1 into a huge number.
    return SafeStreamUtil::safeRead(stream, count) && count >= 0 &&
           static_cast<uint32_t>(count) <= stream->getBytesLeft() / 4;
}

bool readCacheName(IStream* stream, std::string& name)
{
    int32_t length = 0;
    if (!SafeStreamUtil::safeRead(stream, length) || length < 0 ||
        static_cast<uint32_t>(length) > stream->getBytesLeft())
        return false;
    // Resized only after the length was checked against the bytes left, so a damaged file cannot
    // demand a huge string. A length of 0 is a valid empty name and reads nothing more.
    name.resize(static_cast<size_t>(length));
    return length == 0 || SafeStreamUtil::safeReadBytes(stream, name.data(), static_cast<uint32_t>(length));
}

} // namespace

bool isAnimationCacheRead() { return s_cacheRead; }
void resetAnimationCacheRead() { s_cacheRead = false; }

// Derives the new name, creates the state, copies the settings and then adds each clip under its
// changed file name. createState makes the copy active on the way, so the source's index is kept
// and restored at the end.
void AnimationStateMachine::copyState(const std::string& newPart, const std::string& oldPart,
                                      const std::string& part3p, float speed3p, const std::string& part1p,
                                      float speed1p)
{
    if (newPart == oldPart)
        return;
    AnimationState* source = getState(m_activeIndex);
    if (source == nullptr) {
        DebugMessage(DTWarning, c_animationStateToolsSource, __LINE__) << "copyState, no active state.";
        return;
    }
    std::string name = source->getName();
    // Works on a copy of the name: "Ub_StandRifle" with "Rifle" replaced by "Pistol" gives
    // "Ub_StandPistol". If oldPart does not occur there is no new name, and nothing is created.
    if (!substituteAll(name, oldPart, newPart)) {
        if (m_debugMode)
            DebugMessage(DTWarning, c_animationStateToolsSource, __LINE__) << "copyState:" << source->getName()
                                                        << " subStringNotFound:" << oldPart << " : " << newPart;
        return;
    }
    // An existing state is left untouched without a message. createState would log an error and
    // append a second state of that name.
    if (findState(name, false) >= 0)
        return;
    int32_t sourceIndex = m_activeIndex;
    createState(name);
    // The list may have grown: take both states afresh.
    source = getState(sourceIndex);
    AnimationState* copy = getState(m_activeIndex);
    copy->copySettingsFrom(*source, oldPart, newPart);

    const std::vector<AnimationRef>& clips = source->getClips();
    // A single clip counts as first-person and takes part1p and speed1p, unless the new name
    // starts with "ub_" in any case. With two clips, group 0 is third-person and group 1
    // first-person.
    bool oneClip = clips.size() == 1 && !startsWithNoCase(name, "ub_");
    for (size_t group = 0; group < clips.size(); ++group) {
        bool thirdPerson = group == 0 && !oneClip;
        const std::string& part = thirdPerson ? part3p : part1p;
        float speed = thirdPerson ? speed3p : speed1p;
        // A source entry may have no clip; its file name is then empty, and a failure to add it is
        // not reported.
        std::string sourceFile = clips[group].clip != nullptr ? clips[group].clip->fileName : std::string();
        std::string file = sourceFile;
        substituteAll(file, oldPart, part);
        // addAnimation has to stay the first operand: it does the work, and behind m_debugMode it
        // would run only in debug mode.
        if (!copy->addAnimation(file, speed, clips[group].looping) && clips[group].clip != nullptr && m_debugMode)
            DebugMessage(DTWarning, c_animationStateToolsSource, __LINE__)
                << "Animation not found " << file << " use instead:" << sourceFile;
    }
    // A copy that got none of the source's clips is taken away again. If the source had no clips
    // either, the copy stays with its settings alone.
    if (copy->getClips().empty() && !clips.empty()) {
        removeLastState();
        if (m_debugMode)
            DebugMessage(DTDebug, c_animationStateToolsSource, __LINE__) << name << " No animations in state, remove state!";
    }
    // Needed after a removal too: with five states and source 2 the copy was 5, an index that no
    // longer exists once it is removed.
    m_activeIndex = sourceIndex;
}

void AnimationStateMachine::copyState2(const std::string& newPart, const std::string& oldPart)
{
    AnimationState* source = getState(m_activeIndex);
    if (source == nullptr) {
        DebugMessage(DTWarning, c_animationStateToolsSource, __LINE__) << "state, no active state.";
        return;
    }
    const std::vector<AnimationRef>& clips = source->getClips();
    // Speeds are taken by position, first clip third-person and second first-person, with 0
    // standing in for a clip that is not there. They are copied out before copyState adds to the
    // state list.
    float speed3p = clips.size() > 0 ? clips[0].speed : 0.0f;
    float speed1p = clips.size() > 1 ? clips[1].speed : 0.0f;
    copyState(newPart, oldPart, newPart, speed3p, newPart, speed1p);
}

void AnimationStateMachine::setAnimationSpeed(const std::string& stateName, float speed3p, float speed1p)
{
    // A missing name gives -1, which getState turns into null, so one test covers it.
    AnimationState* state = getState(findState(stateName, true));
    if (state == nullptr) {
        DebugMessage(DTWarning, c_animationStateToolsSource, __LINE__) << "setAnimationSpeed state not found:" << stateName;
        return;
    }
    state->setSpeedsChanged(true);
    std::vector<AnimationRef>& clips = state->getClips();
    const float speeds[AnimationState::c_maxClips] = {speed3p, speed1p};
    // The index into speeds is the clip's position, which relies on a state holding no more than
    // c_maxClips clips. set1pAnimationSpeed with 1.2 arrives as {4711, 1.2}: clip 0 keeps its
    // speed, clip 1 gets 1.2, and a state with one clip is unchanged.
    for (size_t group = 0; group < clips.size(); ++group)
        if (speeds[group] != c_keepSpeed)
            clips[group].speed = speeds[group];
}

void AnimationStateMachine::set1pAnimationSpeed(const std::string& stateName, float speed)
{
    setAnimationSpeed(stateName, c_keepSpeed, speed);
}

void AnimationStateMachine::set3pAnimationSpeed(const std::string& stateName, float speed)
{
    setAnimationSpeed(stateName, speed, c_keepSpeed);
}

void AnimationStateMachine::writeAnimationSpeedChanges()
{
    // Each script is written anew with all the states that belong in it, not just those whose
    // speed was changed.
    for (const char* file : {c_tweak1pFile, c_tweak3pFile, c_tweakMiscFile})
        writeTweakingScript(file);
}

bool AnimationStateMachine::writeTweakingScript(const std::string& fileName)
{
    // The file name selects the contents, and any name other than the misc or third-person one is
    // treated as the first-person script.
    bool misc = fileName == c_tweakMiscFile;
    bool thirdPerson = fileName == c_tweak3pFile;
    bool firstPerson = !misc && !thirdPerson;
    std::string text;
    // Flags are cleared only once the file holds the lines.
    std::vector<AnimationState*> written;
    for (const auto& state : m_states) {
        const std::vector<AnimationRef>& clips = state->getClips();
        if (clips.empty()) {
            DebugMessage(DTDebug, c_animationStateToolsSource, __LINE__)
                << "do not write state:" << state->getName() << " due to 0 animations.";
            continue;
        }
        if (firstPerson) {
            // Only a state with two clips has a first-person speed to write, as clips[1] does not
            // exist otherwise.
            if (clips.size() == 2)
                text += speedLine("set1pAnimationSpeed", state->getName(), clips[1].speed);
            written.push_back(state.get());
        } else if (namesBodyPart(state->getName()) == thirdPerson) {
            // A state with clips lands in exactly one of the two remaining scripts: "Lb_Run" in
            // the third-person one, "Reload" in the misc one. Both use set3pAnimationSpeed, which
            // sets clip 0.
            text += speedLine("set3pAnimationSpeed", state->getName(), clips[0].speed);
            written.push_back(state.get());
        }
    }
    // The scripts go below the working folder, past the search paths and
    // archives: straight to the disk under the file manager.
    IFileSystem* disk = io::fileManager != nullptr ? io::fileManager->getBaseSystem() : nullptr;
    RefPtr<INonlinearStream> file(disk != nullptr ? disk->open(fileName, OMCreate, OAWrite, 0) : nullptr);
    if (file.get() == nullptr)
        return false;
    // A script without lines is still created and counts as written. A short write returns before
    // the flags are cleared.
    if (!text.empty() && file->write(text.data(), static_cast<uint32_t>(text.size())) != text.size())
        return false;
    for (AnimationState* state : written)
        state->setSpeedsChanged(false);
    return true;
}

void AnimationStateMachine::saveAnimationCache() const
{
    if (io::fileManager == nullptr)
        return;
    RefPtr<INonlinearStream> file(io::fileManager->open(c_cacheFile, OMCreate, OAWrite, 0));
    if (file.get() == nullptr)
        return;
    // The count and the names must keep the layout that readCacheCount and readCacheName expect; a
    // change here needs the same change there.
    StreamUtil::write(file.get(), static_cast<int32_t>(m_loadedAnimations.size()));
    for (const auto& loaded : m_loadedAnimations)
        StreamUtil::writeString(file.get(), loaded->fileName);
}

void AnimationStateMachine::loadAnimationCache()
{
    double start = io::getTime();
    if (io::fileManager == nullptr || classManager == nullptr)
        return;
    RefPtr<INonlinearStream> file(io::fileManager->open(c_cacheFile, OMOpenExisting, OARead, 0));
    // No cache file is an ordinary case: s_cacheRead stays false and loadAnimation goes on to load
    // the clip from its own file.
    if (file.get() == nullptr)
        return;
    InterfacePtr<IBufferedStream> buffered(static_cast<IBufferedStream*>(
        classManager->createInstanceByName(BufferedStream::c_className, IBufferedStream::c_iid, nullptr)));
    if (buffered.get() == nullptr) {
        DebugMessage(DTAssert, c_animationStateToolsSource, __LINE__, "bufferedStream != 0");
        return;
    }
    buffered->setStream(file.get());
    // The file comes with the mod: counts and lengths are checked against
    // what it holds, and a bad value ends the reading with the names so far.
    int32_t count = 0;
    bool ok = readCacheCount(buffered.get(), count);
    // Stops at the first failure and keeps the clips already added: with a count of 5 and a bad
    // length in the third name, two remain.
    for (int32_t i = 0; ok && i < count; ++i) {
        auto loaded = std::make_unique<LoadedAnimation>();
        ok = readCacheName(buffered.get(), loaded->fileName);
        if (!ok)
            break;
        // Loading from a stream reads nothing: the clip stays empty.
        bool loadedOk = false;
        loaded->animation.load(loaded->fileName, loadedOk, buffered.get());
        ok = loadedOk;
        if (ok)
            m_loadedAnimations.push_back(std::move(loaded));
    }
    if (!ok)
        DebugMessage(DTError, c_animationStateToolsSource, __LINE__) << "Load from " << c_cacheFile << " error";
    // Set even when the reading broke off, so names after the bad value are not loaded from their
    // own files either.
    s_cacheRead = true;
    DebugMessage(DTWarning, c_animationStateToolsSource, __LINE__)
        << "animation cache took this time to load:" << (io::getTime() - start);
}

} // namespace tovi::kov2::geom

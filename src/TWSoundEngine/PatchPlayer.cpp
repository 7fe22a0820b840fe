/*
 * Plays sound patches, each made of one or more sample slots, and follows them from start through
 * release to silence. init builds the slots from a template; play registers the player with the
 * engine and arms the slots, but tones start only in update. Each update refreshes position,
 * velocity and times, then computes every eligible slot's volume and starts, adjusts or stops its
 * tone. release ends plain loops and leaves those whose volume follows the release time to fade.
 * Once isActive finds nothing left, update unregisters the player. PatchPlayerSet drives several
 * players together.
 */
#include "TWSoundEngine/PatchPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/SfxPc/Listener3d.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsNode.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/SoundPatchTemplate.h"

namespace tovi::tw::sound {

namespace {

using kov2::Vec3;
using kov2::sfx::Listener3d;

const char* const c_patchPlayerSource = "TWSoundEngine\\PatchPlayer";
const char* const c_silenceName = "/silence.wav";

Vec3 listenerPosition()
{
    const Listener3d* listener = Listener3d::getListener();
    return listener != nullptr ? listener->getPosition() : Vec3(0.0f, 0.0f, 0.0f);
}

Vec3 listenerVelocity()
{
    const Listener3d* listener = Listener3d::getListener();
    return listener != nullptr ? listener->getVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

// The velocity of the physics node of the object's root; zero without one.
Vec3 rootVelocity(kov2::world::IObject* object)
{
    using namespace kov2::world;
    // The object must not be null. The walk goes up to the root because the velocity is taken from
    // the root's physics node, even for a sound attached to a child.
    IObject* root = object;
    while (root->getParent() != nullptr)
        root = root->getParent();
    auto* node = static_cast<IPhysicsNode*>(root->getComponent(c_iidPhysicsNode, c_iidPhysicsNode));
    return node != nullptr ? node->getVelocity() : Vec3(0.0f, 0.0f, 0.0f);
}

} // namespace

float SoundSettings::clampedVolume()
{
    // The clamped value is written back, so an out-of-range setting is corrected for good.
    volume = std::clamp(volume, 0.0f, 1.0f);
    return volume;
}

float SoundSettings::groupVolume(const GroupVolumeManager& groups) const
{
    // Looked up on each call, so a volume change or a group added later takes effect at the next
    // update.
    const float* value = groups.getVolume(group);
    if (value == nullptr)
        value = groups.getVolume("Default");
    return value != nullptr ? *value : 1.0f;
}

// Such a slot fades by its own effect after a release, so release() doesn't stop it and it stays
// in the updates.
bool SoundSettings::volumeUsesTimeRelease() const
{
    const SoundEffect* volumeEffect = effect(CDVolume);
    return volumeEffect != nullptr && volumeEffect->usesSource(CSTimeRelease);
}

PatchPlayer::~PatchPlayer()
{
    // Loops don't end by themselves and must be stopped here; one-shot tones are left to play out.
    for (Slot& slot : m_slots)
        if (slot.settings && slot.settings->loop && slot.playing)
            m_engine.stopToneHandle(slot.handle);
    m_engine.unregisterPatchPlayerNow(m_registration);
    m_registration = nullptr;
}

bool PatchPlayer::init(const ISoundPatchTemplate* patch)
{
    if (patch == nullptr)
        return false;
    // The first sample that can't be loaded fails the whole patch; a patch without samples fails
    // too.
    for (int i = 0; const SoundPatchTemplateData* data = patch->getData(i); ++i) {
        if (!addSlot(*data))
            return false;
        // Checked against the slots made so far: a value of 1 is refused at the first slot (1 < 1
        // is false) and accepted at the second. The last accepted value stays.
        setRandomPlay(data->randomPlay);
        if (m_slots.back().settings)
            configureSlot(m_slots.back(), *data);
    }
    return !m_slots.empty();
}

bool PatchPlayer::addSlot(const SoundPatchTemplateData& data)
{
    // A silence entry becomes a slot without settings or values. It still takes part in the random
    // draw, so a draw may play nothing; other code must test settings before using a slot.
    if (data.name.find(c_silenceName) != std::string::npos) {
        m_slots.emplace_back();
        return true;
    }
    const int index = m_engine.getToneBufferIndex({data.name, data.positional, data.loop, data.streaming});
    if (index == 0)
        return false;
    Slot& slot = m_slots.emplace_back();
    slot.toneBufferIndex = index;
    slot.settings = std::make_unique<SoundSettings>();
    slot.values = std::make_unique<ControlValues>();
    return true;
}

void PatchPlayer::configureSlot(Slot& slot, const SoundPatchTemplateData& data)
{
    SoundSettings& s = *slot.settings;
    s.volume = data.volume;
    s.group = data.group.empty() ? std::string("Default") : data.group;
    s.loop = data.loop;
    s.stopMode = data.stopMode;
    s.pan = data.pan;
    s.trigger = data.trigger;
    s.randomStartPitchLow = data.randomStartPitchLow;
    s.randomStartPitchHigh = data.randomStartPitchHigh;
    s.minDistance = data.minDistance;
    s.relativePosition = data.relativePosition;
    // A zero offset counts as none, which lets getSoundPosition use the plain translation.
    s.hasRelativePosition = data.relativePosition.x != 0.0f || data.relativePosition.y != 0.0f ||
                            data.relativePosition.z != 0.0f;
    s.doppler = data.loop && data.doppler;
    s.priority = data.priority;
    // The effects are created on the slot's own ControlValues. These sit on the heap, so their
    // address holds when m_slots grows, and updateSlot refills them before the effects are used.
    if (data.effect)
        for (int destination = 0; destination < CDCount; ++destination)
            s.effects[size_t(destination)] = data.effect->createSoundEffect(destination, *slot.values);
    slot.pitchSource.effect = s.effect(CDPitch);
}

void PatchPlayer::setRandomPlay(int n)
{
    // 0 plays all triggered slots; any other accepted value plays one slot drawn at random.
    if (n < int(m_slots.size()))
        m_randomPlay = n;
}

void PatchPlayer::setExtern(int index, float value)
{
    for (Slot& slot : m_slots)
        if (slot.values)
            slot.values->setExtern(index, value);
}

void PatchPlayer::setAttachedObject(kov2::world::IObject* object)
{
    m_attachedObject = object;
    // The flag separates "never attached" from "attached, but the object is gone", which update
    // handles by releasing the patch.
    m_hasAttachedObject = object != nullptr;
}

void PatchPlayer::play()
{
    // A looping patch that is still sustained ignores a second play(). One without loops starts
    // over.
    if (m_sustained)
        return;
    if (m_registration == nullptr)
        m_registration = m_engine.registerPatchPlayer(this);
    m_time = 0.0f;
    m_startPending = true;
    // -1 stands for not released; release() sets 0 and update counts up from there.
    m_releaseTime = -1.0f;
    m_releaseEvent = false;
    m_active = true;
    for (Slot& slot : m_slots) {
        if (slot.settings && slot.settings->loop)
            m_sustained = true;
        // Cleared so that one-shot slots, which start once per play(), can start again.
        slot.playing = false;
        slot.started = false;
    }
    m_selected.clear();
    // Drawn once per play(), so the same slot is used until the next one.
    if (m_randomPlay != 0 && !m_slots.empty())
        m_selected.push_back(std::rand() % int(m_slots.size()));
}

// A second call changes nothing, so the fade's clock isn't set back. The release event stays set
// until the end of the next update, giving Release-triggered slots a pass in which to start.
void PatchPlayer::release()
{
    if (isReleased())
        return;
    m_startPending = false;
    m_releaseTime = 0.0f;
    for (Slot& slot : m_slots)
        if (slot.settings && slot.settings->loop && !slot.settings->volumeUsesTimeRelease())
            stopTone(slot);
    m_releaseEvent = true;
}

void PatchPlayer::finish()
{
    // Now, not later: the front keeps the entry to the end of its pass but
    // forgets the player, so the registration never outlives what we know.
    m_engine.unregisterPatchPlayerNow(m_registration);
    m_registration = nullptr;
}

void PatchPlayer::update(float seconds)
{
    // Clearing the sustained flag and release time here is what lets a looping patch be played
    // again.
    if (!isActive()) {
        m_sustained = false;
        m_releaseTime = -1.0f;
        finish();
        return;
    }
    if (m_hasAttachedObject) {
        kov2::world::IObject* object = m_attachedObject.get();
        if (object == nullptr) {
            // The object went away while we played: its last place stays the
            // sound's and the patch is released.
            m_hasAttachedObject = false;
            m_attachedObject.reset();
            m_velocity = Vec3(0.0f, 0.0f, 0.0f);
            release();
        } else {
            m_position = object->getAbsoluteMatrix().getTranslation();
            const Vec3 old = m_velocity;
            m_velocity = rootVelocity(object);
            // A step of zero seconds keeps the last acceleration instead of dividing by zero. From
            // 10 to 12 along one axis in 0.5 seconds gives 4.
            if (seconds != 0.0f)
                m_acceleration = (m_velocity - old) / seconds;
        }
    } else {
        m_velocity = Vec3(0.0f, 0.0f, 0.0f);
    }
    // Both clocks move before the slots are updated, so the first pass after a release already
    // sees one step of release time.
    m_time += seconds;
    if (m_releaseTime >= 0.0f)
        m_releaseTime += seconds;
    // The drawn slot is updated without regard to its trigger.
    if (m_randomPlay != 0) {
        for (int index : m_selected)
            updateSlot(index);
    } else {
        for (int index = 0; index < int(m_slots.size()); ++index)
            if (isTriggered(m_slots[size_t(index)]))
                updateSlot(index);
    }
    // Both flags are meant for a single pass; they are cleared last because the slot updates above
    // read them.
    m_startPending = false;
    m_releaseEvent = false;
}

bool PatchPlayer::isTriggered(const Slot& slot) const
{
    if (!slot.settings)
        return false;
    switch (slot.settings->trigger) {
    case TTDefault:
        // In the release pass a default slot is skipped unless it has a fade to run.
        return !m_releaseEvent || slot.settings->volumeUsesTimeRelease();
    case TTRelease:
        return isReleased();
    default:
        return false;
    }
}

void PatchPlayer::updateSlot(int index)
{
    Slot& slot = m_slots[size_t(index)];
    if (!slot.settings)
        return;
    ControlValues& values = *slot.values;
    // The inputs must be filled before currentVolume, whose volume effect works from them.
    values.speed = m_velocity.length();
    values.acceleration = m_acceleration.length();
    values.distance = distanceToListener(index);
    values.altitude = 0.0f;
    values.time = m_time;
    values.timeRelease = m_releaseTime;
    const float volume = currentVolume(slot);
    if (volume > 0.0f) {
        if (m_startPending || slot.settings->loop || m_releaseEvent || !slot.playing)
            startTone(slot);
        applyValues(index, volume);
    } else {
        // Reached at zero volume: a loop is stopped and may start again when the volume returns,
        // while a one-shot tone is left alone.
        stopTone(slot);
    }
    // A slot that isn't waiting for its volume effect counts as started even if it was silent. A
    // one-shot at volume 0 without an effect thus stays silent until the next play(), even if its
    // volume rises meanwhile.
    if (!isWaiting(slot))
        slot.started = true;
}

float PatchPlayer::currentVolume(Slot& slot) const
{
    if (!slot.settings || m_engine.getToneVolumeFactor() == 0.0f)
        return 0.0f;
    const float clamped = slot.settings->clampedVolume();
    if (clamped == 0.0f)
        return 0.0f;
    // A slot at 0.8 in a group at 0.5 gives 0.4, which the volume effect then changes in place.
    float volume = clamped * slot.settings->groupVolume(m_engine.groups());
    if (SoundEffect* effect = slot.settings->effect(CDVolume))
        effect->apply(volume);
    return volume;
}

void PatchPlayer::startTone(Slot& slot)
{
    const bool loop = slot.settings->loop;
    if (loop && slot.playing)
        return;
    // Set even if no tone follows; isActive clears it when the handle no longer refreshes.
    slot.playing = true;
    // Once started, a slot may start again only if it is a loop and the patch isn't released. This
    // lets a loop silenced by its volume come back, but not after the release.
    if (slot.started && !(loop && !isReleased()))
        return;
    slot.started = true;
    m_engine.makeToneHandle(slot.toneBufferIndex, slot.handle);
    if (m_engine.refreshToneHandle(slot.handle))
        m_engine.playToneHandle(slot.handle);
}

void PatchPlayer::stopTone(Slot& slot)
{
    if (!slot.settings || !slot.settings->loop || !slot.playing)
        return;
    m_engine.stopToneHandle(slot.handle);
    slot.playing = false;
}

// Runs on every update with volume, so a moving source or changed group reaches a tone already
// playing. A tone that has ended fails the refresh and is skipped.
void PatchPlayer::applyValues(int index, float volume)
{
    Slot& slot = m_slots[size_t(index)];
    if (!m_engine.refreshToneHandle(slot.handle))
        return;
    ToneStream* tone = m_engine.getCachedTone(slot.handle);
    if (tone == nullptr)
        return;
    const SoundSettings& s = *slot.settings;
    Vec3 position;
    if (m_listenerRelative)
        position = listenerPosition();
    else
        getSoundPosition(index, position);
    tone->setPosition(position);
    // Without doppler the tone gets the listener's own velocity, so there is no relative motion to
    // shift its pitch.
    tone->setVelocity(s.doppler ? m_velocity : listenerVelocity());
    tone->setGroup(s.group);
    tone->setVolume(volume);
    tone->setPan(s.pan);
    tone->setPitchSource(slot.pitchSource.effect != nullptr ? &slot.pitchSource : nullptr);
    tone->setRandomStartPitch(s.randomStartPitchLow, s.randomStartPitchHigh);
    tone->setMinDistance(s.minDistance);
    tone->setPriority(s.priority);
    tone->setStopMode(s.stopMode);
}

bool PatchPlayer::getSoundPosition(int slot, Vec3& out)
{
    if (slot < 0 || slot >= int(m_slots.size()) || !m_slots[size_t(slot)].settings)
        return false;
    const SoundSettings& s = *m_slots[size_t(slot)].settings;
    // A matrix set by the caller goes before the attached object, and m_position is the last
    // resort. The matrix is read through its pointer on each call, so it must stay alive while
    // set. The relative offset applies only where there is a transform.
    const kov2::Mat4* transform = m_matrix;
    kov2::world::IObject* object = m_hasAttachedObject ? m_attachedObject.get() : nullptr;
    if (transform == nullptr && object != nullptr)
        transform = &object->getAbsoluteMatrix();
    if (transform == nullptr)
        out = m_position;
    else if (s.hasRelativePosition)
        out = transform->transformPoint(s.relativePosition);
    else
        out = transform->getTranslation();
    return true;
}

float PatchPlayer::distanceToListener(int index)
{
    Vec3 position;
    // Without a listener or a position the distance is 0, as if the sound were at the listener.
    if (Listener3d::getListener() == nullptr || !getSoundPosition(index, position))
        return 0.0f;
    return (position - listenerPosition()).length();
}

bool PatchPlayer::isWaiting(Slot& slot) const
{
    if (!slot.settings)
        return false;
    const SoundSettings& s = *slot.settings;
    // After a release only a slot with a fading volume that never started may still wait.
    const bool releaseAllows = !isReleased() || (s.volumeUsesTimeRelease() && !slot.started);
    SoundEffect* volumeEffect = s.effect(CDVolume);
    // Keeps a patch alive while no tone sounds yet because its volume effect isn't fully active.
    return releaseAllows && volumeEffect != nullptr && !volumeEffect->allActive() && !slot.playing &&
           (s.loop || !slot.started);
}

bool PatchPlayer::isActive()
{
    // Before the first update no slot has a tone to ask about, so the pending start alone must
    // keep the patch active.
    if ((m_startPending || m_sustained || m_releaseEvent) && !isReleased())
        return true;
    // The update right after a release must run even when the release
    // stopped every tone, or Release-triggered samples never start.
    if (m_releaseEvent && m_active)
        return true;
    if (!m_active)
        return false;
    auto waitingAt = [this](int index) { return isWaiting(m_slots[size_t(index)]); };
    if (m_randomPlay != 0) {
        if (std::any_of(m_selected.begin(), m_selected.end(), waitingAt))
            return true;
    } else {
        for (int index = 0; index < int(m_slots.size()); ++index)
            if (waitingAt(index))
                return true;
    }
    bool any = false;
    // Goes on after the first live tone, because each slot whose tone has ended needs its playing
    // flag cleared.
    for (Slot& slot : m_slots) {
        if (!slot.settings)
            continue;
        if (m_engine.refreshToneHandle(slot.handle))
            any = true;
        else
            slot.playing = false;
    }
    m_active = any;
    return any;
}

PatchPlayerSet::~PatchPlayerSet()
{
    // The players are destroyed right after this, and their destructors stop the loops that
    // release() left fading.
    for (auto& player : m_players)
        player->release();
}

bool PatchPlayerSet::build(ISoundPatchSource* container)
{
    if (container == nullptr)
        return false;
    container->rewind();
    int number = 0;
    while (ISoundPatchTemplate* patch = container->next()) {
        auto player = std::unique_ptr<PatchPlayer>(new (std::nothrow) PatchPlayer(m_engine));
        // A dropped patch leaves no gap: if patch 1 of three fails, patch 2 gets index 1. The
        // number in the warning counts the container's patches, not the players.
        if (player && player->init(patch))
            m_players.push_back(std::move(player));
        else
            kov2::DebugMessage(kov2::DTWarning, c_patchPlayerSource, __LINE__)
                << "patch " << number << " dropped: a sample did not load or it has none";
        ++number;
    }
    // One usable patch is enough for success.
    return !m_players.empty();
}

void PatchPlayerSet::playAll()
{
    for (auto& player : m_players)
        player->play();
}

void PatchPlayerSet::play(int index)
{
    if (PatchPlayer* player = getPlayer(index))
        player->play();
}

void PatchPlayerSet::releaseAll()
{
    for (auto& player : m_players)
        player->release();
}

void PatchPlayerSet::updateAll(float seconds)
{
    for (auto& player : m_players)
        player->update(seconds);
}

bool PatchPlayerSet::isAnyActive()
{
    // Stops at the first active player, so later ones don't refresh their tone state in this call.
    return std::any_of(m_players.begin(), m_players.end(), [](auto& player) { return player->isActive(); });
}

void PatchPlayerSet::setExtern(int index, int externIndex, float value)
{
    // An index without a player is ignored, as in play(int).
    if (PatchPlayer* player = getPlayer(index))
        player->setExtern(externIndex, value);
}

void PatchPlayerSet::setExternAll(int externIndex, float value)
{
    for (auto& player : m_players)
        player->setExtern(externIndex, value);
}

void PatchPlayerSet::setPositionAll(const Vec3& position)
{
    for (auto& player : m_players)
        player->setPosition(position);
}

void PatchPlayerSet::setMatrixAll(const kov2::Mat4* matrix)
{
    for (auto& player : m_players)
        player->setMatrix(matrix);
}

void PatchPlayerSet::setAttachedObjectAll(kov2::world::IObject* object)
{
    for (auto& player : m_players)
        player->setAttachedObject(object);
}

void PatchPlayerSet::setListenerRelativeAll(bool on)
{
    for (auto& player : m_players)
        player->setListenerRelative(on);
}

PatchPlayer* PatchPlayerSet::getPlayer(int index)
{
    return index >= 0 && index < int(m_players.size()) ? m_players[size_t(index)].get() : nullptr;
}

} // namespace tovi::tw::sound

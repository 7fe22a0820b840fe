/*
 * Patch players: the playing instance of one sound patch for one owner. A
 * player keeps a slot per sample line (its tone pool, tone handle, run-time
 * settings, control values and effects) and, once played, is driven by the
 * active-patch list of the sound engine it plays through: each update it
 * decides which samples sound, starts and stops their tones and hands them
 * volume, pitch source, position and velocity. The engine outlives its
 * players. A set holds one player per patch of a container:
 *
 *     PatchPlayerSet* set = engine.createPatchPlayerSet();
 *     if (set->build(&container)) {
 *         set->setAttachedObjectAll(vehicle);   // or setMatrixAll / setListenerRelativeAll
 *         set->playAll();                       // later: releaseAll()
 *     }
 *
 * The owner keeps the set; an attached object is held by id and looked up at
 * each update, and its death releases the player. Main thread only.
 */
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "TWSoundEngine/SoundEffect.h"
#include "TWSoundEngine/SoundEngine.h"

namespace tovi::tw::sound {

class ISoundPatchTemplate;
class ISoundPatchSource;
struct SoundPatchTemplateData;

// The run-time settings of one sample slot, copied from its sample line.
struct SoundSettings {
    float volume = 1.0f;
    std::string group; // resolved at each use; "Default" when unknown
    bool loop = false;
    int stopMode = SMImmediate;
    float pan = 0.0f;
    int trigger = TTDefault;
    float randomStartPitchLow = 0.0f;
    float randomStartPitchHigh = 0.0f;
    float minDistance = 1.0f;
    bool hasRelativePosition = false;
    kov2::Vec3 relativePosition;
    bool doppler = false; // only looping samples keep theirs
    int priority = 0;
    std::array<std::unique_ptr<SoundEffect>, CDCount> effects;

    // Clamped to 0..1, and stored so.
    float clampedVolume();
    // The group's volume, "Default"'s for an unknown group, 1 without either.
    float groupVolume(const GroupVolumeManager& groups) const;
    SoundEffect* effect(int destination) const { return effects[size_t(destination)].get(); }
    bool volumeUsesTimeRelease() const;
};

class IPatchPlayer : public IActivePatch {
public:
    virtual bool init(const ISoundPatchTemplate* patch) = 0;
    virtual void play() = 0;
    virtual void release() = 0;
    virtual bool isActive() = 0;
    virtual void setRandomPlay(int n) = 0;
    virtual void setExtern(int index, float value) = 0;
    virtual void setPosition(const kov2::Vec3& position) = 0;
    // The owner keeps the matrix up to date and alive while it is set.
    virtual void setMatrix(const kov2::Mat4* matrix) = 0;
    virtual void setAttachedObject(kov2::world::IObject* object) = 0;
    virtual void setListenerRelative(bool on) = 0;
    virtual void setVelocity(const kov2::Vec3& velocity) = 0;
    virtual bool getSoundPosition(int slot, kov2::Vec3& out) = 0;
};

class PatchPlayer final : public IPatchPlayer, public kov2::world::SoundPatch {
public:
    explicit PatchPlayer(SoundEngine& engine) : m_engine(engine) {}
    ~PatchPlayer() override;
    PatchPlayer(const PatchPlayer&) = delete;
    PatchPlayer& operator=(const PatchPlayer&) = delete;

    // One slot per sample line; false when a sample does not load or the
    // patch has none.
    bool init(const ISoundPatchTemplate* patch) override;
    void play() override;
    void release() override;
    void update(float seconds) override;
    bool isActive() override;
    // Kept only when n is below the slot count.
    void setRandomPlay(int n) override;
    void setExtern(int index, float value) override;
    void setPosition(const kov2::Vec3& position) override { m_position = position; }
    void setMatrix(const kov2::Mat4* matrix) override { m_matrix = matrix; }
    void setAttachedObject(kov2::world::IObject* object) override;
    void setListenerRelative(bool on) override { m_listenerRelative = on; }
    void setVelocity(const kov2::Vec3& velocity) override { m_velocity = velocity; }
    // False for a silent slot or an index past the slots.
    bool getSoundPosition(int slot, kov2::Vec3& out) override;
    // A world object's patch: start plays, stop releases.
    void start() override { play(); }
    void stop() override { release(); }

    int getSlotCount() const { return int(m_slots.size()); }
    bool isRegistered() const { return m_registration != nullptr; }
    bool isSlotPlaying(int slot) const { return m_slots.at(size_t(slot)).playing; }
    const std::vector<int>& getSelected() const { return m_selected; }
    float getReleaseTime() const { return m_releaseTime; }

private:
    struct PitchSource final : ISoundPitchSource {
        SoundEffect* effect = nullptr;
        void writePitch(float& pitch) override
        {
            if (effect != nullptr)
                effect->apply(pitch);
        }
    };

    struct Slot {
        int toneBufferIndex = 0;
        ToneHandle handle;
        std::unique_ptr<SoundSettings> settings; // null: a silent slot
        std::unique_ptr<ControlValues> values;
        PitchSource pitchSource;
        bool playing = false;
        bool started = false;
    };

    bool addSlot(const SoundPatchTemplateData& data);
    void configureSlot(Slot& slot, const SoundPatchTemplateData& data);
    bool isTriggered(const Slot& slot) const;
    void updateSlot(int index);
    float currentVolume(Slot& slot) const;
    void startTone(Slot& slot);
    void stopTone(Slot& slot);
    void applyValues(int index, float volume);
    float distanceToListener(int index);
    bool isWaiting(Slot& slot) const;
    bool isReleased() const { return m_releaseTime >= 0.0f; }
    // Drops the player from the active list at the end of the pass.
    void finish();

    SoundEngine& m_engine;
    std::vector<Slot> m_slots;
    bool m_startPending = false;
    bool m_sustained = false;
    bool m_releaseEvent = false;
    bool m_active = false;
    int m_randomPlay = 0;
    std::vector<int> m_selected;
    float m_time = 0.0f;
    float m_releaseTime = -1.0f;
    kov2::Vec3 m_position;
    const kov2::Mat4* m_matrix = nullptr;
    kov2::world::ObjectRef m_attachedObject;
    bool m_hasAttachedObject = false;
    bool m_listenerRelative = false;
    kov2::Vec3 m_velocity;
    kov2::Vec3 m_acceleration;
    PatchRegistration* m_registration = nullptr;
    bool m_unregistering = false;
};

// One player per patch of a container, driven together.
class PatchPlayerSet : public kov2::world::SoundContainer {
public:
    explicit PatchPlayerSet(SoundEngine& engine) : m_engine(engine) {}
    virtual ~PatchPlayerSet();
    PatchPlayerSet(const PatchPlayerSet&) = delete;
    PatchPlayerSet& operator=(const PatchPlayerSet&) = delete;

    // A player per patch; one whose init fails is dropped with a report.
    // True when at least one was kept.
    virtual bool build(ISoundPatchSource* container);
    virtual void playAll();
    virtual void play(int index);
    virtual void releaseAll();
    // Played players update through the active-patch list already.
    virtual void updateAll(float seconds);
    virtual bool isAnyActive();
    virtual void setExtern(int index, int externIndex, float value);
    virtual void setExternAll(int externIndex, float value);
    virtual void setPositionAll(const kov2::Vec3& position);
    virtual void setMatrixAll(const kov2::Mat4* matrix);
    virtual void setAttachedObjectAll(kov2::world::IObject* object);
    virtual void setListenerRelativeAll(bool on);
    virtual PatchPlayer* getPlayer(int index);
    kov2::world::SoundPatch* getPatch(int32_t index) override { return getPlayer(index); }

    int getPlayerCount() const { return int(m_players.size()); }

private:
    SoundEngine& m_engine;
    std::vector<std::unique_ptr<PatchPlayer>> m_players;
};

} // namespace tovi::tw::sound

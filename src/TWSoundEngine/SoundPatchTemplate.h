/*
 * Sound patch templates: what a sound script builds. A patch is an ordered
 * list of sample lines (SoundPatchTemplateData), each naming one sample with
 * its playback properties and, optionally, its effect blocks. The script's
 * keyword lines call the template's operations; a "load" or "stream" line
 * starts a new record and later property lines act on it. A container holds
 * the patches of one script, in script order; patch players read them. After
 * parsing templates are only read:
 *
 *     SoundPatchContainer container;
 *     SoundScriptParser::parseSoundScript("sound/rifle.ssc", &container);
 *     container.rewind();
 *     while (ISoundPatchTemplate* patch = container.next())
 *         for (int i = 0; const SoundPatchTemplateData* data = patch->getData(i); ++i)
 *             ...
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "TWSoundEngine/SoundScriptTemplateEffect.h"

namespace tovi::tw::sound {

// One sample line of a patch, with its defaults.
struct SoundPatchTemplateData {
    std::string name; // run-time folders already expanded
    bool positional = true;
    bool streaming = false;
    bool loop = false;
    int stopMode = SMImmediate;
    float volume = 1.0f;
    float pan = 0.0f;
    float minDistance = 1.0f;
    int randomPlay = 0;
    float randomStartPitchLow = 0.0f;
    float randomStartPitchHigh = 0.0f;
    kov2::Vec3 relativePosition{0.0f, 0.0f, 0.0f};
    bool doppler = true;
    int priority = 0;
    std::string group;
    int trigger = TTDefault;
    bool m_triggerIsSet = false;
    std::unique_ptr<SoundScriptTemplateEffect> effect;

    // A second trigger replaces the first after its report; "Volume" goes
    // to the effect blocks.
    void setTrigger(int trigger);
    bool operator==(const SoundPatchTemplateData& other) const;
};

// The operations the script's keyword lines call on a patch.
class ISoundPatchTemplate {
public:
    virtual ~ISoundPatchTemplate() = default;
    // A new record with the defaults, which later property lines act on.
    virtual void load(const std::string& name) = 0;
    virtual void setStreaming() = 0;
    virtual void setStereo() = 0; // positional off
    virtual void setLoop() = 0;
    virtual void setStopMode(int mode) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setPan(float pan) = 0;
    virtual void setMinDistance(float distance) = 0;
    virtual void setPriority(int priority) = 0;
    virtual void setTrigger(int trigger) = 0;
    virtual void setRandomStartPitch(float low, float high) = 0;
    virtual void setRandomPlay(int setting) = 0;
    virtual void setRelativePosition(float x, float y, float z) = 0;
    virtual void setDopplerOff() = 0;
    virtual bool beginEffect() = 0;
    virtual bool endEffect() = 0;
    virtual bool controlDestination(int destination, const std::string& text) = 0;
    virtual bool controlSource(int source, const std::string& text) = 0;
    virtual bool envelope(int type) = 0;
    virtual bool param(float value) = 0;
    virtual bool paramController(unsigned number) = 0;
    virtual bool addGroup(const std::string& name) = 0;
    // The record at index; null past the end.
    virtual const SoundPatchTemplateData* getData(int index) const = 0;
};

class SoundPatchTemplate final : public ISoundPatchTemplate {
public:
    void load(const std::string& name) override;
    void setStreaming() override;
    void setStereo() override;
    void setLoop() override;
    void setStopMode(int mode) override;
    void setVolume(float volume) override;
    void setPan(float pan) override;
    void setMinDistance(float distance) override;
    void setPriority(int priority) override;
    void setTrigger(int trigger) override;
    void setRandomStartPitch(float low, float high) override;
    void setRandomPlay(int setting) override;
    void setRelativePosition(float x, float y, float z) override;
    void setDopplerOff() override;
    bool beginEffect() override;
    bool endEffect() override;
    bool controlDestination(int destination, const std::string& text) override;
    bool controlSource(int source, const std::string& text) override;
    bool envelope(int type) override;
    bool param(float value) override;
    bool paramController(unsigned number) override;
    bool addGroup(const std::string& name) override;
    const SoundPatchTemplateData* getData(int index) const override;

    int getDataCount() const { return int(m_datas.size()); }
    bool operator==(const SoundPatchTemplate& other) const;

private:
    // The active record, or null after a Debug line naming the operation.
    SoundPatchTemplateData* active(const char* operation);
    // The active record's effect object for an effect operation; null after
    // its report.
    SoundScriptTemplateEffect* activeEffect(const char* operation);
    // One field of the active record; without one, the Debug line only.
    template <class Field, class Value>
    void setActive(const char* operation, Field SoundPatchTemplateData::*field, Value value)
    {
        if (auto* data = active(operation))
            data->*field = value;
    }
    // An effect operation on the active record's effect; true (nothing done)
    // without one.
    template <class... Params, class... Args>
    bool onActiveEffect(const char* operation, bool (SoundScriptTemplateEffect::*call)(Params...), Args&&... args)
    {
        auto* effect = activeEffect(operation);
        return effect != nullptr ? (effect->*call)(std::forward<Args>(args)...) : true;
    }

    SoundPatchTemplateData* m_activeData = nullptr;
    std::vector<std::unique_ptr<SoundPatchTemplateData>> m_datas;
};

// Where patch players take their patches from.
class ISoundPatchSource {
public:
    virtual ~ISoundPatchSource() = default;
    virtual void addPatch(ISoundPatchTemplate* patch) = 0; // takes ownership
    virtual void clear() = 0;
    virtual void rewind() = 0;
    // The patch at the read position, then the next; null at the end.
    virtual ISoundPatchTemplate* next() = 0;
};

// The patches of one script; what an object template's "loadSoundScript"
// keeps.
class SoundPatchContainer final : public ISoundPatchSource, public kov2::world::SoundScript {
public:
    void addPatch(ISoundPatchTemplate* patch) override;
    void clear() override;
    void rewind() override { m_readPosition = 0; }
    ISoundPatchTemplate* next() override;

    int getPatchCount() const { return int(m_patches.size()); }
    ISoundPatchTemplate* getPatch(int index) const;
    // Same patches with the same records, effect blocks included.
    bool operator==(const SoundPatchContainer& other) const;

private:
    std::vector<std::unique_ptr<ISoundPatchTemplate>> m_patches;
    size_t m_readPosition = 0;
};

} // namespace tovi::tw::sound

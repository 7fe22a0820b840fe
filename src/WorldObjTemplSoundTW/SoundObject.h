/*
 * Sound objects: the sound of one thing in the world, one patch player set
 * per sound script given to it, driven together, through the sound engine
 * they are made for. They come from a pool the module makes at init, through
 * createSoundObject, and go back to it when deleted. The level's ambient
 * sound is one:
 *
 *     SoundObject* sound = createSoundObject(engine);   // null before the pool exists
 *     sound->load("sound/ambient.ssc");
 *     sound->setListenerRelativeAll(true);
 *     sound->playAll();                            // later: releaseAll(); delete sound;
 *
 * Indexes stay those of the scripts given: a script that built no players
 * leaves a null entry. World objects drive theirs through the templates'
 * interface (start = playAll, stop = releaseAll, parameters = extern
 * values); deleting the object deletes it, and with it every tone it plays.
 * Main thread only.
 */
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "WorldObjTemplSoundTW/ListenerTW.h"

namespace tovi::kov2::world {
class IObject;
class ToneBuffer;
} // namespace tovi::kov2::world

namespace tovi::tw::sound {

class PatchPlayerSet;
class SoundEngine;
class SoundPatchContainer;

class SoundObject : public IEnvironmentSoundObject, public kov2::world::SoundObject {
public:
    ~SoundObject() override;
    SoundObject(const SoundObject&) = delete;
    SoundObject& operator=(const SoundObject&) = delete;

    // The memory goes back to the pool; "mem err" when there is none.
    static void operator delete(void* p);

    // A set built from the container, or a null entry when nothing was built.
    virtual void addPatchSet(SoundPatchContainer* container);
    void load(const std::string& path) override;
    virtual PatchPlayerSet* getPatchSet(int index);
    void playAll() override;
    void releaseAll() override;
    virtual void setExternAll(int index, float value);
    virtual void setMatrixAll(const kov2::Mat4* matrix);
    virtual void setAttachedObjectAll(kov2::world::IObject* object);
    void setListenerRelativeAll(bool on) override;

    // The world object's side.
    void addScript(kov2::world::SoundScript* script) override;
    void attach(kov2::world::IObject* object) override { setAttachedObjectAll(object); }
    void start() override { playAll(); }
    void stop() override { releaseAll(); }
    void restart() override;
    void setParameter(int32_t index, float value) override { setExternAll(index, value); }
    void attachToListener() override { setListenerRelativeAll(true); }
    void setMatrix(const kov2::Mat4* matrix) override { setMatrixAll(matrix); }
    void setAttachToListener(bool on) override { setListenerRelativeAll(on); }
    // A script's set, null where it built none or past the list.
    kov2::world::SoundContainer* getContainer(int32_t index) override;

    int getPatchSetCount() const { return int(m_patchSets.size()); }

private:
    friend SoundObject* createSoundObject(SoundEngine& engine);
    explicit SoundObject(SoundEngine& engine) : m_engine(engine) {}

    SoundEngine& m_engine;
    std::vector<PatchPlayerSet*> m_patchSets; // owned; entries may be null
};

// Makes the pool once; the pool is kept for the rest of the run.
void createSoundObjectPool();
bool hasSoundObjectPool();
// An empty sound object of the engine from the pool; null with "mem err"
// before the pool exists, null when the pool yields none.
SoundObject* createSoundObject(SoundEngine& engine);

// A soldier's speech tone: the wave plays once as a 2D tone in the engine's
// group "Default". Null without a sound driver.
kov2::world::ToneBuffer* createSpeechTone(SoundEngine& engine);

// Fills the makers of the level's ambient sound, world objects' sound
// objects, soldiers' sound states and speech tones. Those of sound objects
// and speech tones make them for the process's sound engine (none without
// one).
void installSoundObjectMakers();
void removeSoundObjectMakers();

} // namespace tovi::tw::sound

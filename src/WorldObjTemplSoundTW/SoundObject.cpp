/*
 * Builds and drives groups of patch player sets, one set for each script given, and supplies the
 * makers through which the world gets sound objects and speech tones. Objects live in pool memory,
 * so they are created through the pool and their own operator delete gives the memory back. Calls
 * on the whole object are passed to each set that was built. The makers look up the engine and
 * driver when called, so they can be installed before either exists.
 */
#include "WorldObjTemplSoundTW/SoundObject.h"

#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/SfxPc/Driver.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/PatchPlayer.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundPatchTemplate.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "WorldObjTemplSoundTW/SoldierSound.h"

namespace tovi::tw::sound {

namespace {

const char* const c_soundObjectSource = "worldobjtemplsoundtw\\SoundObject";
// Elements per block (1024 of the design's 24-byte objects; ours also carry the world side).
constexpr size_t c_soundObjectsPerBlock = 1024;

// Never freed: sound objects may be deleted as late as static teardown.
kov2::MemoryPool* s_pool = nullptr;

} // namespace

void createSoundObjectPool()
{
    if (s_pool != nullptr)
        return;
    s_pool = new kov2::MemoryPool();
    // This reference is held for the rest of the run and keeps the pool alive after the makers are
    // removed.
    s_pool->addRef();
    s_pool->init(uint32_t(sizeof(SoundObject)), uint32_t(sizeof(SoundObject) * c_soundObjectsPerBlock), 0);
}

bool hasSoundObjectPool() { return s_pool != nullptr; }

SoundObject* createSoundObject(SoundEngine& engine)
{
    if (s_pool == nullptr) {
        kov2::DebugMessage(kov2::DTError, c_soundObjectSource, __LINE__) << "mem err";
        return nullptr;
    }
    void* memory = s_pool->alloc(sizeof(SoundObject));
    // The global placement form builds the object in pool memory; it must then be destroyed with
    // delete, so that the class's operator delete returns the memory.
    return memory != nullptr ? ::new (memory) SoundObject(engine) : nullptr;
}

// Runs after the destructor. The virtual destructor brings a delete through
// IEnvironmentSoundObject here too, with the address of the whole object as the pool handed it
// out.
void SoundObject::operator delete(void* p)
{
    if (p == nullptr)
        return;
    if (s_pool == nullptr) {
        kov2::DebugMessage(kov2::DTError, c_soundObjectSource, __LINE__) << "mem err";
        return;
    }
    s_pool->free(p);
}

SoundObject::~SoundObject()
{
    for (PatchPlayerSet* set : m_patchSets)
        delete set;
}

void SoundObject::addPatchSet(SoundPatchContainer* container)
{
    // An entry is appended whether or not a set came out of it. If the second of three scripts
    // fails, index 1 is null and the third script keeps index 2. The container stays the caller's.
    PatchPlayerSet* set = container != nullptr ? m_engine.createPatchPlayerSet() : nullptr;
    if (set != nullptr && !set->build(container)) {
        delete set;
        set = nullptr;
    }
    m_patchSets.push_back(set);
}

void SoundObject::addScript(kov2::world::SoundScript* script)
{
    // Templates hold the containers the installed loader parsed.
    addPatchSet(dynamic_cast<SoundPatchContainer*>(script));
}

void SoundObject::restart()
{
    // Releasing first ends what is still playing before the same sets start again.
    releaseAll();
    playAll();
}

void SoundObject::load(const std::string& path)
{
    SoundPatchContainer* container = SoundEngine::createSoundPatchContainer();
    if (container != nullptr)
        SoundScriptParser::parseSoundScript(path, container);
    // Called even with a null container so that the script still takes up an index. The container
    // lives just long enough for the set to be built and is deleted here, unlike those a template
    // passes to addScript.
    addPatchSet(container);
    delete container;
}

PatchPlayerSet* SoundObject::getPatchSet(int index)
{
    // A null answer means either an index out of range or a script that built no set; callers need
    // to check for it.
    return index >= 0 && index < int(m_patchSets.size()) ? m_patchSets[size_t(index)] : nullptr;
}

kov2::world::SoundContainer* SoundObject::getContainer(int32_t index) { return getPatchSet(index); }

void SoundObject::playAll()
{
    for (PatchPlayerSet* set : m_patchSets)
        if (set != nullptr)
            set->playAll();
}

void SoundObject::releaseAll()
{
    for (PatchPlayerSet* set : m_patchSets)
        if (set != nullptr)
            set->releaseAll();
}

// This and the setters below reach only the sets present at the time of the call. A script added
// later does not receive the value, so scripts have to be loaded before settings are applied.
void SoundObject::setExternAll(int index, float value)
{
    for (PatchPlayerSet* set : m_patchSets)
        if (set != nullptr)
            set->setExternAll(index, value);
}

void SoundObject::setMatrixAll(const kov2::Mat4* matrix)
{
    for (PatchPlayerSet* set : m_patchSets)
        if (set != nullptr)
            set->setMatrixAll(matrix);
}

void SoundObject::setAttachedObjectAll(kov2::world::IObject* object)
{
    for (PatchPlayerSet* set : m_patchSets)
        if (set != nullptr)
            set->setAttachedObjectAll(object);
}

void SoundObject::setListenerRelativeAll(bool on)
{
    for (PatchPlayerSet* set : m_patchSets)
        if (set != nullptr)
            set->setListenerRelativeAll(on);
}

namespace {

// The pool plays the tone to its end; the soldier may drop this at once.
class SpeechTone final : public kov2::world::ToneBuffer {
public:
    // Keeps a reference, so the engine must outlive this object.
    explicit SpeechTone(SoundEngine& engine) : m_engine(engine) {}

    bool loadWave(const std::string& name) override
    {
        const int index = m_engine.getToneBufferIndex({name, false, false, false});
        // Index 0 means that no buffer was obtained for the wave.
        if (index == 0)
            return false;
        ToneHandle handle;
        m_engine.makeToneHandle(index, handle);
        // The handle must be refreshed before its tone is fetched and set up; a failed refresh
        // ends the attempt before anything plays.
        if (!m_engine.refreshToneHandle(handle))
            return false;
        ToneStream* tone = m_engine.getCachedTone(handle);
        const float* group = m_engine.groups().getVolume("Default");
        tone->setGroup("Default");
        // The group's present volume is applied by hand before the start; an unknown group gives
        // full volume.
        tone->setVolume(group != nullptr ? *group : 1.0f);
        m_engine.playToneHandle(handle);
        return true;
    }

private:
    SoundEngine& m_engine;
};

kov2::world::ToneBuffer* makeSpeechTone()
{
    SoundEngine* engine = getSoundEngine();
    return engine != nullptr ? createSpeechTone(*engine) : nullptr;
}

// A process without a sound driver (a dedicated server) gives its objects none.
SoundObject* makeSoundObject()
{
    SoundEngine* engine = getSoundEngine();
    return kov2::sfx::IDriver::getDriver() != nullptr && engine != nullptr ? createSoundObject(*engine) : nullptr;
}

// A function pointer needs the exact return type, so this wrapper turns the result into the
// world's interface.
kov2::world::SoundObject* makeWorldSoundObject() { return makeSoundObject(); }

} // namespace

kov2::world::ToneBuffer* createSpeechTone(SoundEngine& engine)
{
    if (kov2::sfx::IDriver::getDriver() == nullptr)
        return nullptr;
    return new (std::nothrow) SpeechTone(engine);
}

void installSoundObjectMakers()
{
    // As world objects, the level's ambient sound needs a driver: a level
    // script loads it on dedicated servers and silent clients too.
    EnvironmentSound::setSoundObjectMaker([]() -> std::unique_ptr<IEnvironmentSoundObject> {
        return std::unique_ptr<IEnvironmentSoundObject>(makeSoundObject());
    });
    kov2::world::setToneBufferMaker(&makeSpeechTone);
    kov2::world::setSoundObjectMaker(&makeWorldSoundObject);
    installSoldierSoundMaker();
}

void removeSoundObjectMakers()
{
    // New requests get nothing from here on. The pool stays, so objects still alive can be deleted
    // afterwards.
    EnvironmentSound::setSoundObjectMaker(nullptr);
    kov2::world::setToneBufferMaker(nullptr);
    kov2::world::setSoundObjectMaker(nullptr);
    removeSoldierSoundMaker();
}

} // namespace tovi::tw::sound

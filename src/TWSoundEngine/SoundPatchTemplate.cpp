/*
 * Collects what a sound script says about its samples into records, patches and a container. Each
 * load appends a record and makes it the active one, and the property calls that follow write into
 * that record until the next load. Effect calls go one step further, to the effect object the
 * active record owns, which beginEffect or a Volume trigger creates. The container owns its
 * patches and hands them out in order through a read position. Equality works by content at each
 * level, from container to patch to record to effect.
 */
#include "TWSoundEngine/SoundPatchTemplate.h"

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw::sound {

using namespace kov2;

namespace {

const char* const c_templateSource = "TWSoundEngine\\SoundPatchTemplate";
const char* const c_templateDataSource = "TWSoundEngine\\SoundPatchTemplateData";

// Compares effects by content, since comparing the owning pointers would compare addresses. Two
// records without an effect are equal here; a record with one and a record without are not.
bool sameEffect(const SoundScriptTemplateEffect* a, const SoundScriptTemplateEffect* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return *a == *b;
}

} // namespace

// ---- SoundPatchTemplateData ----

void SoundPatchTemplateData::setTrigger(int value)
{
    if (m_triggerIsSet)
        DebugMessage(DTAssert, c_templateDataSource, __LINE__, "m_triggerIsSet == false")
            << "Trigger set twice. Only one trigger per sound is allowed.";
    // The flag is set for a Volume trigger too, so a Release line after a Volume line is also
    // reported as a second trigger.
    m_triggerIsSet = true;
    // A Volume trigger leaves the trigger field as it was, TTDefault in a fresh record, and is
    // noted in the effect object instead.
    if (value != TTVolume) {
        trigger = value;
        return;
    }
    // The trigger line may come before the first beginEffect. The object made here is the one
    // beginEffect later finds and reuses, so the volume trigger is kept.
    if (effect == nullptr)
        effect = std::make_unique<SoundScriptTemplateEffect>();
    effect->setVolumeTrigger();
}

// Covers each field of the record, so a new field has to be added here as well or records that
// differ in it compare equal. Floats are compared exactly, without a tolerance.
bool SoundPatchTemplateData::operator==(const SoundPatchTemplateData& o) const
{
    return name == o.name && positional == o.positional && streaming == o.streaming && loop == o.loop &&
           stopMode == o.stopMode && volume == o.volume && pan == o.pan && minDistance == o.minDistance &&
           randomPlay == o.randomPlay && randomStartPitchLow == o.randomStartPitchLow &&
           randomStartPitchHigh == o.randomStartPitchHigh && relativePosition == o.relativePosition &&
           doppler == o.doppler && priority == o.priority && group == o.group && trigger == o.trigger &&
           m_triggerIsSet == o.m_triggerIsSet && sameEffect(effect.get(), o.effect.get());
}

// ---- SoundPatchTemplate ----

SoundPatchTemplateData* SoundPatchTemplate::active(const char* operation)
{
    // Scripts load a sample before its properties; a property line without
    // one has nothing to act on.
    if (m_activeData == nullptr)
        DebugMessage(DTDebug, c_templateSource, __LINE__) << operation << " called. No sound loaded.";
    return m_activeData;
}

// Reports a missing record and a missing effect separately and creates neither. The effect object
// stays after endEffect, so a non-null result means that some earlier line created it, not that a
// block is open now.
SoundScriptTemplateEffect* SoundPatchTemplate::activeEffect(const char* operation)
{
    if (m_activeData == nullptr) {
        DebugMessage(DTAssert, c_templateSource, __LINE__, "m_activeData") << operation << " called. No sound loaded.";
        return nullptr;
    }
    if (m_activeData->effect == nullptr) {
        DebugMessage(DTAssert, c_templateSource, __LINE__, "effect")
            << operation << " called with no prior call to beginEffect.";
        return nullptr;
    }
    return m_activeData->effect.get();
}

void SoundPatchTemplate::load(const std::string& name)
{
    auto data = std::make_unique<SoundPatchTemplateData>();
    data->name = name;
    // The address is taken before the move into the list. It stays valid when the vector grows,
    // because the vector moves the owning pointers and not the records. Loading the same name
    // twice gives two separate records.
    m_activeData = data.get();
    m_datas.push_back(std::move(data));
}

// The flag setters here and below move a field away from its default, and no operation moves it
// back within a record; the next load starts again from the defaults.
void SoundPatchTemplate::setStreaming()
{
    setActive("setStreaming", &SoundPatchTemplateData::streaming, true);
}

void SoundPatchTemplate::setStereo()
{
    setActive("setStereo", &SoundPatchTemplateData::positional, false);
}

void SoundPatchTemplate::setLoop()
{
    setActive("setLoop", &SoundPatchTemplateData::loop, true);
}

void SoundPatchTemplate::setStopMode(int mode)
{
    setActive("setStopMode", &SoundPatchTemplateData::stopMode, mode);
}

// The number is stored as given, without a range check, and a later volume line for the same
// sample replaces it.
void SoundPatchTemplate::setVolume(float volume)
{
    setActive("setVolume", &SoundPatchTemplateData::volume, volume);
}

void SoundPatchTemplate::setPan(float pan)
{
    setActive("setPan", &SoundPatchTemplateData::pan, pan);
}

void SoundPatchTemplate::setMinDistance(float distance)
{
    setActive("setMinDistance", &SoundPatchTemplateData::minDistance, distance);
}

void SoundPatchTemplate::setPriority(int priority)
{
    setActive("setPriority", &SoundPatchTemplateData::priority, priority);
}

void SoundPatchTemplate::setTrigger(int trigger)
{
    if (auto* data = active("setTrigger"))
        data->setTrigger(trigger);
}

void SoundPatchTemplate::setRandomStartPitch(float low, float high)
{
    // Both ends come from one line, so the active record is fetched once and a missing one is
    // reported once. The order of low and high is not checked.
    if (auto* data = active("setRandomStartPitch")) {
        data->randomStartPitchLow = low;
        data->randomStartPitchHigh = high;
    }
}

void SoundPatchTemplate::setRandomPlay(int setting)
{
    setActive("setRandomPlay", &SoundPatchTemplateData::randomPlay, setting);
}

void SoundPatchTemplate::setRelativePosition(float x, float y, float z)
{
    setActive("setRelativePosition", &SoundPatchTemplateData::relativePosition, Vec3(x, y, z));
}

void SoundPatchTemplate::setDopplerOff()
{
    setActive("setDopplerOff", &SoundPatchTemplateData::doppler, false);
}

bool SoundPatchTemplate::beginEffect()
{
    if (m_activeData == nullptr) {
        DebugMessage(DTAssert, c_templateSource, __LINE__, "m_activeData") << "beginEffect called. No sound loaded.";
        return true;
    }
    // Later blocks of the same sample go into the same effect object; only the first call creates
    // it.
    if (m_activeData->effect == nullptr)
        m_activeData->effect = std::make_unique<SoundScriptTemplateEffect>();
    return m_activeData->effect->beginEffect();
}

bool SoundPatchTemplate::endEffect()
{
    return onActiveEffect("endEffect", &SoundScriptTemplateEffect::endEffect);
}

bool SoundPatchTemplate::controlDestination(int destination, const std::string& text)
{
    return onActiveEffect("controlDestination", &SoundScriptTemplateEffect::controlDestination, destination, text);
}

bool SoundPatchTemplate::controlSource(int source, const std::string& text)
{
    return onActiveEffect("controlSource", &SoundScriptTemplateEffect::controlSource, source, text);
}

bool SoundPatchTemplate::envelope(int type)
{
    return onActiveEffect("envelope", &SoundScriptTemplateEffect::envelope, type);
}

bool SoundPatchTemplate::param(float value)
{
    return onActiveEffect("param", &SoundScriptTemplateEffect::param, value);
}

bool SoundPatchTemplate::paramController(unsigned number)
{
    return onActiveEffect("paramController", &SoundScriptTemplateEffect::paramController, number);
}

bool SoundPatchTemplate::addGroup(const std::string& name)
{
    if (m_activeData == nullptr) {
        DebugMessage(DTAssert, c_templateSource, __LINE__, "m_activeData") << "addGroup called. No sound loaded.";
        return true;
    }
    // A record holds one group name, so a second call replaces the first.
    m_activeData->group = name;
    return true;
}

const SoundPatchTemplateData* SoundPatchTemplate::getData(int index) const
{
    // The sign is tested before the cast, as a negative index would otherwise become a huge
    // unsigned one.
    return index >= 0 && size_t(index) < m_datas.size() ? m_datas[size_t(index)].get() : nullptr;
}

bool SoundPatchTemplate::operator==(const SoundPatchTemplate& other) const
{
    // Equal sizes are established first, so the loop can index both lists with one counter. The
    // order of the records counts, while the active record does not.
    if (m_datas.size() != other.m_datas.size())
        return false;
    for (size_t i = 0; i < m_datas.size(); ++i)
        if (!(*m_datas[i] == *other.m_datas[i]))
            return false;
    return true;
}

// ---- SoundPatchContainer ----

void SoundPatchContainer::addPatch(ISoundPatchTemplate* patch)
{
    // Null is never stored, so a null from next or getPatch can only mean that there is no patch
    // at that position.
    if (patch != nullptr)
        m_patches.emplace_back(patch);
}

// Destroys the patches, so pointers obtained earlier from next or getPatch must not be used
// afterwards.
void SoundPatchContainer::clear()
{
    m_patches.clear();
    m_readPosition = 0;
}

ISoundPatchTemplate* SoundPatchContainer::next()
{
    // The position stops at the end: with two patches the calls give the first, the second, then
    // null again and again until rewind or clear, or until another patch is added.
    if (m_readPosition >= m_patches.size())
        return nullptr;
    return m_patches[m_readPosition++].get();
}

ISoundPatchTemplate* SoundPatchContainer::getPatch(int index) const
{
    return index >= 0 && size_t(index) < m_patches.size() ? m_patches[size_t(index)].get() : nullptr;
}

bool SoundPatchContainer::operator==(const SoundPatchContainer& other) const
{
    if (m_patches.size() != other.m_patches.size())
        return false;
    for (size_t i = 0; i < m_patches.size(); ++i) {
        auto* mine = dynamic_cast<const SoundPatchTemplate*>(m_patches[i].get());
        auto* theirs = dynamic_cast<const SoundPatchTemplate*>(other.m_patches[i].get());
        // The cast reaches the records, which the interface does not compare. If it succeeds on
        // one side only, the containers differ.
        if (mine == nullptr || theirs == nullptr ? mine != theirs : !(*mine == *theirs))
            return false;
    }
    return true;
}

} // namespace tovi::tw::sound

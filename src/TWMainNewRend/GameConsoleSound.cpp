// The Sound object: the sound set-up's debug views, update rates, voice
// reservations, the voice count and where voices play; and the game's
// setters of the sound options the voice layer reads.
#include <cmath>
#include <mutex>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/WorldObjTemplBase/ScriptContext.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/TWMainConsole.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "WorldObjTemplSoundTW/ListenerTW.h"
#include "WorldObjTemplSoundTW/SoldierSound.h"

namespace tovi::tw {

namespace {
namespace gameConsoleSoundLocal {

using namespace kov2;

SoundSetup* sound() { return theSetup != nullptr ? theSetup->getSoundSetup() : nullptr; }
// The set-up's sound engine; the rows below do nothing without one.
sound::SoundEngine* engine() { return sound() != nullptr ? &sound()->soundEngine() : nullptr; }
ConsoleMethodList& methods() { return twMainConsoleMethods(GCGSound); }

ConsoleObjectScope s_scope("Sound", c_fullAccess);

auto s_showSoundInfo = consoleInstanceVariable(methods(), "showSoundInfo", &sound, &SoundSetup::m_showSoundInfo);
auto s_drawSoundObjects =
    consoleInstanceVariable(methods(), "drawSoundObjects", &sound, &SoundSetup::m_drawSoundObjects);
auto s_updateFrequency = consoleInstanceProperty(
    methods(), "updateFrequency", &sound, [](SoundSetup& s) { return s.getUpdateFrequency(); },
    [](SoundSetup& s, float rate) { s.setUpdateFrequency(rate); });
auto s_soundBufferCacheSize = consoleInstanceProperty(
    methods(), "soundBufferCacheSize", &sound, [](SoundSetup& s) { return s.getBufferCacheSize(); },
    [](SoundSetup& s, int size) { s.setBufferCacheSize(size); });
auto s_reserve2dMonoChans = consoleInstanceProperty(
    methods(), "reserve2dMonoChans", &sound, [](SoundSetup& s) { return s.m_reserve2dMonoChans; },
    [](SoundSetup& s, const Vec3& v) { s.setReserve2dMonoChans(v); });
auto s_reserve2dStereoChans = consoleInstanceProperty(
    methods(), "reserve2dStereoChans", &sound, [](SoundSetup& s) { return s.m_reserve2dStereoChans; },
    [](SoundSetup& s, const Vec3& v) { s.setReserve2dStereoChans(v); });
auto s_relaxHwReservations = consoleInstanceProperty(
    methods(), "relaxHwReservations", &sound, [](SoundSetup& s) { return s.m_relaxHwReservations; },
    [](SoundSetup& s, const Vec3& v) { s.setRelaxHwReservations(v); });
auto s_soundStreamUpdateFrequency = consoleInstanceProperty(
    methods(), "soundStreamUpdateFrequency", &sound, [](SoundSetup& s) { return s.getStreamUpdateFrequency(); },
    [](SoundSetup& s, int rate) { s.setStreamUpdateFrequency(rate); });
auto s_hardwareVoiceLimit = consoleInstanceProperty(
    methods(), "hardwareVoiceLimit", &sound, [](SoundSetup& s) { return s.getHardwareVoiceLimit(); },
    [](SoundSetup& s, int limit) { s.setHardwareVoiceLimit(limit); });

// The voice manager is shared with the sound thread: the set-up's mutex
// keeps the thread's tick out while the pool changes.
template <class F>
void underVoiceMutex(F work)
{
    SoundSetup* setup = sound();
    if (setup == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(setup->voiceManagerMutex());
    work(setup->soundEngine());
}

auto s_dopplerFactor = consoleProperty(
    methods(), "dopplerFactor", [] { return sound::ListenerTW::getDopplerFactor(); },
    [](float factor) { sound::ListenerTW::setDopplerFactor(factor); });
auto s_rolloffFactor = consoleProperty(
    methods(), "rolloffFactor", [] { return sound::ListenerTW::getRolloffFactor(); },
    [](float factor) { sound::ListenerTW::setRolloffFactor(factor); });
auto s_distanceFactor = consoleProperty(
    methods(), "distanceFactor", [] { return sound::ListenerTW::getDistanceFactor(); },
    [](float factor) { sound::ListenerTW::setDistanceFactor(factor); });
auto s_playInHardware = consoleCommand(
    methods(), "playInHardware", [] { underVoiceMutex([](sound::SoundEngine& e) { e.playInHardware(); }); });
auto s_playInSoftware = consoleCommand(
    methods(), "playInSoftware", [] { underVoiceMutex([](sound::SoundEngine& e) { e.playInSoftware(); }); });
auto s_playInAvailable = consoleCommand(
    methods(), "playInAvailable", [] { underVoiceMutex([](sound::SoundEngine& e) { e.playInAvailable(); }); });
// Set: the pool's size before reservations; read: the voices made.
auto s_maxVoices = consoleProperty(
    methods(), "maxVoices", [] { return engine() != nullptr ? uint32_t(engine()->voices().getVoiceCount()) : 0u; },
    [](uint32_t count) {
        ISoundServices* services = getSoundServices();
        if (services != nullptr && sound() != nullptr && sound()->isStarted())
            underVoiceMutex(
                [&](sound::SoundEngine&) { services->setMaxVoices(int(std::min<uint32_t>(count, 0x7fffffff))); });
        else if (engine() != nullptr)
            engine()->voices().setMaxVoices(count);
    });
// Rounded: 1 / (1 / 15) comes back a hair below 15 in floats.
auto s_pitchChangeRate = consoleProperty(
    methods(), "pitchChangeRate",
    [] { return engine() != nullptr ? uint32_t(std::lround(engine()->getPitchChangeRate())) : 0u; },
    [](uint32_t rate) {
        if (engine() != nullptr)
            engine()->setPitchChangeRate(rate);
    });
// Our check row: the tones sounding now, one line each.
auto s_listPlaying = consoleCommand(
    methods(), "listPlaying", [] { return engine() != nullptr ? engine()->listPlaying() : std::string(); });

// Sound scripts: the quality level their "#templateLevel" sections are read
// against, and the folders "@" + id stands for in sample names.
auto s_setTemplateLevel = consoleCommand(methods(), "setTemplateLevel", [](const std::string& level) {
    sound::SoundScriptParser::setTemplateLevel(level);
});
auto s_addRunTimeDirectory =
    consoleCommand(methods(), "addRunTimeDirectory", [](const std::string& id, const std::string& directory) {
        sound::SoundScriptParser::addRunTimeDirectory(id, directory);
    });

// The level's ambient sound: a script name relative to the directory of the
// console script that names it, whether or not the console resolves names
// against it (a hosted level does not).
ConsoleObjectScope s_environmentScope("EnvironmentSound", c_fullAccess);
auto s_environmentLoad = consoleCommand(methods(), "load", [](const std::string& name) {
    sound::EnvironmentSound::load(io::mainConsole != nullptr ? world::currentScriptDirectory() : std::string(), name);
});

// Soldier movement sounds: seconds between sounds of each kind, and the
// ground materials' sound types.
ConsoleObjectScope s_soldierSoundScope("SoldierSound", c_fullAccess);

template <float sound::SoldierSoundTimings::*Value>
auto soldierTiming(const char* name)
{
    return consoleProperty(
        methods(), name, [] { return sound::soldierSoundTimings().*Value; },
        [](float seconds) { sound::soldierSoundTimings().*Value = seconds; });
}

using Timings = sound::SoldierSoundTimings;
auto s_standFrequency = soldierTiming<&Timings::standInterval>("standFrequency");
auto s_runFrequency = soldierTiming<&Timings::runInterval>("runFrequency");
auto s_randomRunFrequency = soldierTiming<&Timings::runRandom>("randomRunFrequency");
auto s_walkFrequency = soldierTiming<&Timings::walkInterval>("walkFrequency");
auto s_randomWalkFrequency = soldierTiming<&Timings::walkRandom>("randomWalkFrequency");
auto s_swimFrequency = soldierTiming<&Timings::swimInterval>("swimFrequency");
auto s_randomSwimFrequency = soldierTiming<&Timings::swimRandom>("randomSwimFrequency");
auto s_crouchFrequency = soldierTiming<&Timings::crouchInterval>("crouchFrequency");
auto s_randomCrouchFrequency = soldierTiming<&Timings::crouchRandom>("randomCrouchFrequency");
auto s_crawlFrequency = soldierTiming<&Timings::crawlInterval>("crawlFrequency");
auto s_randomCrawlFrequency = soldierTiming<&Timings::crawlRandom>("randomCrawlFrequency");
auto s_ladderFrequency = soldierTiming<&Timings::ladderInterval>("ladderFrequency");
auto s_randomLadderFrequency = soldierTiming<&Timings::ladderRandom>("randomLadderFrequency");
auto s_hitDamageFrequency = soldierTiming<&Timings::hitDamageInterval>("hitDamageFrequency");
auto s_randomHitDamageFrequency = soldierTiming<&Timings::hitDamageRandom>("randomHitDamageFrequency");
auto s_addMaterialToSound = consoleCommand(methods(), "addMaterialToSound", [](uint32_t material, const std::string& name) {
    sound::addMaterialToSound(material, name);
});

// The sound options: the quality and the voice count take effect when the
// voice manager starts, the detail and the hardware flag at each allocation
// of the voices.
const char* const c_optionsSource = "TWMainNewRend\\SoundOptions";
ConsoleObjectScope s_gameScope("Game", c_fullAccess);

auto s_setChannels = consoleInstanceCommand(methods(), "setChannels", &sound, [](SoundSetup& s, int channels) {
    DebugMessage(DTDebug, c_optionsSource, __LINE__) << "setChannels: " << channels;
    s.m_options.channels = channels;
    s.m_options.channelsInEffect = channels;
});
auto s_setSoundDetail = consoleInstanceCommand(methods(), "setSoundDetail", &sound, [](SoundSetup& s, int detail) {
    DebugMessage(DTDebug, c_optionsSource, __LINE__) << "setSoundDetail: " << detail;
    s.m_options.soundDetail = detail;
    s.m_options.soundDetailInEffect = detail;
});
auto s_setQuality = consoleInstanceCommand(methods(), "setQuality", &sound, [](SoundSetup& s, int quality) {
    DebugMessage(DTDebug, c_optionsSource, __LINE__) << "setQuality: " << quality;
    s.m_options.quality = quality;
    s.m_options.qualityInEffect = quality;
});
auto s_setHardware = consoleInstanceCommand(methods(), "setHardware", &sound, [](SoundSetup& s, bool hardware) {
    DebugMessage(DTDebug, c_optionsSource, __LINE__) << "setHardware: " << hardware;
    s.m_options.hardware = hardware;
});

} // namespace gameConsoleSoundLocal
} // namespace

} // namespace tovi::tw

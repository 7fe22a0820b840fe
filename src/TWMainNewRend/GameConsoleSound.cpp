// The Sound object: the sound set-up's debug views, update rates and voice
// reservations.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWMainNewRend/TWMainConsole.h"

namespace tovi::tw {

namespace {
namespace gameConsoleSoundLocal {

using namespace kov2;

SoundSetup* sound() { return theSetup != nullptr ? theSetup->getSoundSetup() : nullptr; }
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

} // namespace gameConsoleSoundLocal
} // namespace

} // namespace tovi::tw

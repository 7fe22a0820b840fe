#include "TWMainNewRend/SoundServices.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "Engine/Core/Profiler.h"
#include "Engine/SfxPc/BufferData.h"
#include "Engine/SfxPc/Listener3d.h"
#include "Platform/PlatformProcess.h"
#include "Platform/PlatformTime.h"
#include "TWSoundEngine/GroupVolumeManager.h"
#include "TWSoundEngine/SoundEngine.h"
#include "TWSoundEngine/SoundScriptParser.h"
#include "TWSoundEngine/StreamTone.h"
#include "TWSoundEngine/VoiceManager.h"
#include "WorldObjTemplSoundTW/ListenerTW.h"

namespace tovi::tw {

using kov2::sfx::IDriver;
using sound::ListenerTW;

namespace {

// Periods a late tick may catch up at once; the rest waits for the next tick.
constexpr int c_captureCatchUpSteps = 40;

// A counter that has passed, in decimal digits; anything else starts a capture of its own.
bool handedCaptureOrigin(const std::string& text, uint64_t& origin)
{
    const char* end = text.data() + text.size();
    const auto [stop, failed] = std::from_chars(text.data(), end, origin);
    return !text.empty() && failed == std::errc() && stop == end && origin <= platform::performanceCounter();
}

} // namespace

bool SoundServices::wantsDevice(bool dedicated, bool headlessClient)
{
    if (dedicated)
        return false;
    if (!headlessClient)
        return true;
    const char* capture = std::getenv("HALVO_SOUND_CAPTURE");
    return capture != nullptr && *capture != '\0';
}

bool SoundServices::createDriver() { return IDriver::createDriver(); }

bool SoundServices::initDriver(void* windowHandle)
{
    IDriver* driver = IDriver::getDriver();
    if (driver == nullptr)
        return false;
    driver->setHardwareVoiceLimit(m_setup.getHardwareVoiceLimit());
    // Taken in any case: no later process may read it as its own.
    const std::string handed = platform::takeEnvironmentValue(c_captureOriginVariable);
    if (driver->init(windowHandle, &m_files)) {
        // The capture spans the whole run: silence until sound starts. After
        // a restart the run began in the process before.
        uint64_t origin = 0;
        if (handedCaptureOrigin(handed, origin))
            driver->continueCapture(origin);
        else
            driver->setCaptureOrigin(platform::processStartCounter());
        return true;
    }
    // Sound stays off for the run: nothing keeps the driver.
    IDriver::destroyDriver();
    return false;
}

// With the listener the films' sound can play.
void SoundServices::createListener()
{
    ListenerTW::init();
    m_engine.streams().install();
}

void SoundServices::addRunTimeDirectory(const std::string& id, const std::string& path)
{
    m_directories[id] = path;
    sound::SoundScriptParser::addRunTimeDirectory(id, path);
}

void SoundServices::addVolumeGroup(const std::string& name, float volume)
{
    m_engine.groups().addGroup(name);
    m_engine.groups().setVolume(name, volume);
}

void SoundServices::setGroupVolume(const std::string& name, float volume) { m_engine.groups().setVolume(name, volume); }

float SoundServices::getGroupVolume(const std::string& name) const
{
    const float* volume = m_engine.groups().getVolume(name);
    return volume != nullptr ? *volume : -1.0f;
}

void SoundServices::clearVolumeGroups() { m_engine.groups().clear(); }

void SoundServices::voiceThreadUpdate()
{
    m_engine.voices().threadUpdate();
    IDriver* driver = IDriver::getDriver();
    if (driver == nullptr || !driver->isCapturing())
        return;
    // One timer period of mix after each refill. A late tick catches up in
    // such steps, so the capture never runs the voices' rings dry as a late
    // device would.
    const int frequency = m_setup.getStreamUpdateFrequency() > 0 ? m_setup.getStreamUpdateFrequency() : 20;
    const size_t period = std::max<size_t>(1, driver->getPrimaryBufferFrequency() / unsigned(frequency));
    size_t due = driver->renderCapture(period);
    for (int step = 0; due > 0 && step < c_captureCatchUpSteps; ++step) {
        m_engine.voices().threadUpdate();
        due = driver->renderCapture(period);
    }
}

// The one place that drives a sound update, step by step (nothing below
// calls up): the ambient sound and the listener follow the camera before the
// patches place their tones; the 3D settings of both are committed together
// after the voices ran. The caller holds the set-up's voice mutex.
void SoundServices::updateFrame(float seconds)
{
    {
        KOV2_PROFILE_SCOPE("Sound");
        sound::EnvironmentSound::update();
        ListenerTW::updateFromCamera();
    }
    {
        KOV2_PROFILE_SCOPE("SoundPatchManager");
        m_engine.update(seconds);
    }
    {
        KOV2_PROFILE_SCOPE("SoundManager");
        m_engine.updateVoices(seconds);
    }
    KOV2_PROFILE_SCOPE("ListenerTW_updateBuffers");
    ListenerTW::commitSettings();
}

void SoundServices::applySettings()
{
    sound::VoiceManager& voices = m_engine.voices();
    sound::VoiceManagerSettings settings = voices.getSettings();
    const kov2::Vec3* tables[3] = {&m_setup.m_reserve2dMonoChans, &m_setup.m_reserve2dStereoChans,
                                   &m_setup.m_relaxHwReservations};
    float* targets[3] = {settings.reserve2dMono, settings.reserve2dStereo, settings.relaxHwReservations};
    for (int t = 0; t < 3; ++t) {
        targets[t][0] = tables[t]->x;
        targets[t][1] = tables[t]->y;
        targets[t][2] = tables[t]->z;
    }
    settings.soundDetail = m_setup.m_options.soundDetail;
    settings.options.hardware = m_setup.m_options.hardware;
    settings.options.cacheSizeMs = m_setup.getBufferCacheSize();
    voices.setSettings(settings);
    if (IDriver* driver = IDriver::getDriver())
        driver->setHardwareVoiceLimit(m_setup.getHardwareVoiceLimit());
}

void SoundServices::reallocateVoices()
{
    applySettings();
    m_engine.voices().releaseAllVoices();
    m_engine.voices().allocateVoices();
}

void SoundServices::setMaxVoices(int count)
{
    applySettings();
    m_engine.voices().setMaxVoices(unsigned(count < 0 ? 0 : count));
}

void SoundServices::createVoiceManagerMutex() { m_engine.voices().createMutex(); }

bool SoundServices::initVoiceManager(int quality)
{
    IDriver* driver = IDriver::getDriver();
    if (driver == nullptr)
        return false;
    applySettings();
    sound::VoiceManager& voices = m_engine.voices();
    sound::VoiceManagerSettings settings = voices.getSettings();
    settings.options.quality = quality;
    voices.setSettings(settings);
    if (!driver->setPrimaryBufferFormat(quality))
        return false;
    voices.releaseAllVoices();
    voices.allocateVoices();
    return true;
}

bool SoundServices::readSoundInfo(SoundInfoValues& values)
{
    IDriver* driver = IDriver::getDriver();
    if (driver == nullptr)
        return false;
    values.voices = int(m_engine.voices().getVoiceCount());
    values.freeVoices = int(m_engine.voices().getFreeVoiceCount());
    values.hardwareVoices = driver->getMaxHardware3dBuffers();
    values.freeHardwareVoices = driver->getFreeHardware3dBuffers();
    values.primaryRate = int(driver->getPrimaryBufferFrequency());
    kov2::sfx::getSampleMemory(values.sample2dBytes, values.sample3dBytes);
    values.activePatches = m_engine.getActivePatchCount();
    if (kov2::sfx::Listener3d* listener = kov2::sfx::Listener3d::getListener()) {
        values.listenerPosition = listener->getPosition();
        values.listenerVelocity = listener->getVelocity();
    }
    return true;
}

void SoundServices::drawVoiceStatistics()
{
    // The counts are the main thread's (the frame's voice pass), as is this.
    if (m_engine.voices().getStatisticsGraph(0) != nullptr)
        m_engine.voices().drawStatistics();
}

bool SoundServices::readSoundSources(std::vector<kov2::Vec3>& positions)
{
    if (kov2::sfx::Listener3d::getListener() == nullptr)
        return false;
    positions = m_engine.playingSourcePositions();
    return true;
}

void SoundServices::handOnCapture()
{
    const IDriver* driver = IDriver::getDriver();
    if (driver != nullptr && driver->isCapturing())
        platform::setEnvironmentValue(c_captureOriginVariable, std::to_string(driver->getCaptureOrigin()));
}

void SoundServices::shutdown()
{
    // The sound thread has ended: the capture is mixed up to the end of the run.
    if (IDriver* driver = IDriver::getDriver())
        driver->renderCapture(driver->getPrimaryBufferFrequency());
    sound::EnvironmentSound::destroy();
    m_engine.streams().uninstall();
    m_engine.voices().setMaxVoices(0);
    m_engine.releaseToneBuffers();
    m_engine.voices().destroyMutex();
    ListenerTW::shutdown();
    IDriver::destroyDriver();
    m_directories.clear();
    m_engine.groups().clear();
}

} // namespace tovi::tw

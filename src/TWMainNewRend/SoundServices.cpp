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
using sound::GroupVolumeManager;
using sound::ListenerTW;
using sound::SoundEngine;
using sound::VoiceManager;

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
    sound::StreamTone::install();
}

void SoundServices::addRunTimeDirectory(const std::string& id, const std::string& path)
{
    m_directories[id] = path;
    sound::SoundScriptParser::addRunTimeDirectory(id, path);
}

void SoundServices::addVolumeGroup(const std::string& name, float volume)
{
    GroupVolumeManager::addGroup(name);
    GroupVolumeManager::setVolume(name, volume);
}

void SoundServices::setGroupVolume(const std::string& name, float volume) { GroupVolumeManager::setVolume(name, volume); }

float SoundServices::getGroupVolume(const std::string& name) const
{
    const float* volume = GroupVolumeManager::getVolume(name);
    return volume != nullptr ? *volume : -1.0f;
}

void SoundServices::clearVolumeGroups() { GroupVolumeManager::clear(); }

void SoundServices::voiceThreadUpdate()
{
    VoiceManager::threadUpdate();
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
        VoiceManager::threadUpdate();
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
        SoundEngine::update(seconds);
    }
    {
        KOV2_PROFILE_SCOPE("SoundManager");
        SoundEngine::updateVoices(seconds);
    }
    KOV2_PROFILE_SCOPE("ListenerTW_updateBuffers");
    ListenerTW::commitSettings();
}

void SoundServices::applySettings()
{
    sound::VoiceManagerSettings settings = VoiceManager::getSettings();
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
    VoiceManager::setSettings(settings);
    if (IDriver* driver = IDriver::getDriver())
        driver->setHardwareVoiceLimit(m_setup.getHardwareVoiceLimit());
}

void SoundServices::reallocateVoices()
{
    applySettings();
    VoiceManager::releaseAllVoices();
    VoiceManager::allocateVoices();
}

void SoundServices::setMaxVoices(int count)
{
    applySettings();
    VoiceManager::setMaxVoices(unsigned(count < 0 ? 0 : count));
}

void SoundServices::createVoiceManagerMutex() { VoiceManager::createMutex(); }

bool SoundServices::initVoiceManager(int quality)
{
    IDriver* driver = IDriver::getDriver();
    if (driver == nullptr)
        return false;
    applySettings();
    sound::VoiceManagerSettings settings = VoiceManager::getSettings();
    settings.options.quality = quality;
    VoiceManager::setSettings(settings);
    if (!driver->setPrimaryBufferFormat(quality))
        return false;
    VoiceManager::releaseAllVoices();
    VoiceManager::allocateVoices();
    return true;
}

bool SoundServices::readSoundInfo(SoundInfoValues& values)
{
    IDriver* driver = IDriver::getDriver();
    if (driver == nullptr)
        return false;
    values.voices = int(VoiceManager::getVoiceCount());
    values.freeVoices = int(VoiceManager::getFreeVoiceCount());
    values.hardwareVoices = driver->getMaxHardware3dBuffers();
    values.freeHardwareVoices = driver->getFreeHardware3dBuffers();
    values.primaryRate = int(driver->getPrimaryBufferFrequency());
    kov2::sfx::getSampleMemory(values.sample2dBytes, values.sample3dBytes);
    values.activePatches = SoundEngine::getActivePatchCount();
    if (kov2::sfx::Listener3d* listener = kov2::sfx::Listener3d::getListener()) {
        values.listenerPosition = listener->getPosition();
        values.listenerVelocity = listener->getVelocity();
    }
    return true;
}

void SoundServices::drawVoiceStatistics()
{
    // The counts are the main thread's (the frame's voice pass), as is this.
    if (VoiceManager::getStatisticsGraph(0) != nullptr)
        VoiceManager::drawStatistics();
}

bool SoundServices::readSoundSources(std::vector<kov2::Vec3>& positions)
{
    if (kov2::sfx::Listener3d::getListener() == nullptr)
        return false;
    positions = SoundEngine::playingSourcePositions();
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
    sound::StreamTone::uninstall();
    VoiceManager::setMaxVoices(0);
    SoundEngine::releaseToneBuffers();
    VoiceManager::destroyMutex();
    ListenerTW::shutdown();
    IDriver::destroyDriver();
    m_directories.clear();
    GroupVolumeManager::clear();
}

} // namespace tovi::tw

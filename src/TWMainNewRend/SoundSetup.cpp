/*
 * Starts and stops the game's sound, runs the sound thread and passes the game's sound settings
 * and per-frame updates on to the registered ISoundServices. Two paths reach the services: a
 * periodic timer sets an event that wakes the thread for a voice update, while the frame calls
 * updateSound, which saves up time until an update is due. Both hold m_voiceMutex during the work,
 * so voices are not reallocated in the middle of a thread pass. m_started gates most entry points,
 * and m_quit ends the thread and stays set.
 */
#include "TWMainNewRend/SoundSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "Platform/PlatformThread.h"
#include "Platform/PlatformTimer.h"
#include "TWSoundEngine/SoundEngine.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_soundSetupSource = "TWMainNewRend\\Sound";

// Not owned here. The sound thread reads it on every tick, so register the services before
// initSound and keep them registered until shutdownSound has returned, otherwise their shutdown
// step is skipped.
ISoundServices* g_soundServices = nullptr;

constexpr int c_soundInfoX = 100;
constexpr int c_soundInfoFirstY = 355;
constexpr int c_soundInfoStep = 15;

// Text beyond 199 characters is cut off, since vsnprintf keeps the last byte of the buffer for the
// terminator. Arguments must match the pattern's types, as nothing converts them.
std::string formatted(const char* pattern, ...)
{
    char buffer[200];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

} // namespace

ISoundServices* getSoundServices() { return g_soundServices; }
void setSoundServices(ISoundServices* services) { g_soundServices = services; }

SoundSetup::SoundSetup()
    : m_soundEngine(std::make_unique<sound::SoundEngine>()), m_event(std::make_unique<platform::ManualResetEvent>()),
      m_timer(std::make_unique<platform::PeriodicTimer>())
{
}

// After shutdownSound this does nothing, because stopSound returns early once m_started is false.
SoundSetup::~SoundSetup() { stopSound(); }

// A driver failure returns before m_started is set, so a later call may try again. A failed thread
// creation does not undo the start: frame updates still run, but without the periodic voice
// updates.
bool SoundSetup::initSound(void* windowHandle)
{
    // The quit flag is never cleared: sound starts once per run.
    if (m_started || m_quit)
        return false;
    ISoundServices* services = g_soundServices;
    if (services == nullptr || !services->createDriver()) {
        DebugMessage(DTWarning, c_soundSetupSource, __LINE__) << "Failed to create sound driver.";
        return false;
    }
    if (!services->initDriver(windowHandle)) {
        DebugMessage(DTWarning, c_soundSetupSource, __LINE__) << "Failed to initialize sound driver.";
        return false;
    }
    services->createListener();
    services->addRunTimeDirectory("ROOT/", "");
    m_started = true;
    services->addVolumeGroup("Default", 1.0f);
    services->addVolumeGroup("Menu", 1.0f);

    m_event->reset();
    m_thread = platform::createThread(&SoundSetup::threadEntry, this);
    KOV2_ASSERT_MSG(c_soundSetupSource, m_thread != platform::c_noThread, "Failed to create thread");
    if (m_thread != platform::c_noThread) {
        platform::setThreadPriority(m_thread, platform::c_threadPriorityAboveNormal);
        if (theProfiler != nullptr)
            theProfiler->registerThread(m_thread, platform::getThreadId(m_thread), c_threadName);
    }
    services->createVoiceManagerMutex();
    return true;
}

bool SoundSetup::initVoiceManager()
{
    ISoundServices* services = g_soundServices;
    if (!m_started || services == nullptr)
        return false;
    // Qualities other than 1 and 2 fall back to 0, so a stored 3 is passed on as 0.
    const int quality = m_options.quality == 2 || m_options.quality == 1 ? m_options.quality : 0;
    std::lock_guard<std::recursive_mutex> lock(m_voiceMutex);
    return services->initVoiceManager(quality);
}

// A negative channel count leaves the voice count as it is.
void SoundSetup::applyVoiceCount()
{
    ISoundServices* services = g_soundServices;
    if (!m_started || services == nullptr || m_options.channels < 0)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_voiceMutex);
    services->setMaxVoices(m_options.channels);
}

void SoundSetup::threadEntry(void* argument) { static_cast<SoundSetup*>(argument)->threadLoop(); }

void SoundSetup::threadLoop()
{
    if (!startTimer())
        return;
    for (;;) {
        m_event->wait();
        // Reset before the work, not after it: a tick that arrives during the update sets the
        // event again and causes another pass. Several ticks during one pass merge into a single
        // wake-up.
        m_event->reset();
        if (m_quit)
            break;
        std::lock_guard<std::recursive_mutex> lock(m_voiceMutex);
        if (g_soundServices != nullptr)
            g_soundServices->voiceThreadUpdate();
        ++m_threadUpdates;
    }
    std::lock_guard<std::mutex> lock(m_timerMutex);
    m_timer->stop();
}

bool SoundSetup::startTimer()
{
    // Both the sound thread and a caller changing the frequency get here, so the mutex keeps their
    // use of the timer apart.
    std::lock_guard<std::mutex> lock(m_timerMutex);
    const int frequency = m_streamUpdateFrequency.load();
    if (frequency <= 0)
        return false;
    // The callback keeps a plain pointer to the event, so the timer has to be stopped before
    // m_event is destroyed.
    platform::ManualResetEvent* event = m_event.get();
    // Whole-number division: a frequency of 30 gives a period of 33.
    return m_timer->start(uint32_t(1000 / frequency), [event] { event->set(); });
}

uint32_t SoundSetup::getTimerPeriod() const { return m_timer->isRunning() ? m_timer->getPeriod() : 0; }

void SoundSetup::setStreamUpdateFrequency(int frequency)
{
    // A rate of 0 or below has no period: the thread keeps its rate.
    if (frequency <= 0) {
        DebugMessage(DTWarning, c_soundSetupSource, __LINE__)
            << "Ignoring sound stream update frequency " << frequency << ", keeping " << m_streamUpdateFrequency.load();
        return;
    }
    m_streamUpdateFrequency = frequency;
    // Weapons pace their idle sounds by it.
    world::setSoundStreamUpdateFrequency(frequency);
    // Before the thread exists, storing the value is enough, as threadLoop reads it when it first
    // starts the timer.
    if (m_started && m_thread != platform::c_noThread && !m_quit)
        startTimer();
}

void SoundSetup::setUpdateFrequency(float frequency)
{
    // A frequency of 20 gives a period of 0.05 seconds. Zero would divide by zero, so it becomes a
    // period that the accumulated time does not reach in practice.
    m_updatePeriod = frequency == 0.0f ? FLT_MAX : 1.0f / frequency;
}

float SoundSetup::getUpdateFrequency() const { return m_updatePeriod == 0.0f ? 0.0f : 1.0f / m_updatePeriod; }

void SoundSetup::updateSound(float seconds)
{
    if (!m_started || seconds == 0.0f)
        return;
    m_accumulatedTime += seconds;
    if (m_accumulatedTime < m_updatePeriod)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_voiceMutex);
        // Passes on the whole time since the last update. With a period of 0.05 and frames of
        // 0.02, the third frame updates with 0.06, and the extra 0.01 is not carried over.
        if (g_soundServices != nullptr)
            g_soundServices->updateFrame(m_accumulatedTime);
    }
    m_accumulatedTime = 0.0f;
}

void SoundSetup::setGroupVolume(const std::string& name, float volume)
{
    if (m_started && g_soundServices != nullptr)
        g_soundServices->setGroupVolume(name, volume);
}

void SoundSetup::reallocateVoices()
{
    if (!m_started || g_soundServices == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_voiceMutex);
    g_soundServices->reallocateVoices();
}

void SoundSetup::setBufferCacheSize(int size)
{
    if (!m_started)
        return;
    m_bufferCacheSize = size;
    reallocateVoices();
}

// Unlike the buffer cache size, the reservations are stored even before sound has started.
// Reallocation then does nothing, and initVoiceManager picks the values up later.
void SoundSetup::setReserve2dMonoChans(const Vec3& value)
{
    m_reserve2dMonoChans = value;
    reallocateVoices();
}

void SoundSetup::setReserve2dStereoChans(const Vec3& value)
{
    m_reserve2dStereoChans = value;
    reallocateVoices();
}

void SoundSetup::setRelaxHwReservations(const Vec3& value)
{
    m_relaxHwReservations = value;
    reallocateVoices();
}

void SoundSetup::drawSoundInfo(const TextDrawer& drawText)
{
    SoundInfoValues v;
    if (!m_started || !m_showSoundInfo || g_soundServices == nullptr || !g_soundServices->readSoundInfo(v))
        return;
    g_soundServices->drawVoiceStatistics();
    m_listenerPosition = v.listenerPosition;
    const Vec3& p = v.listenerPosition;
    const Vec3& w = v.listenerVelocity;
    // Added in 64 bits and capped, so two large sample sizes cannot overflow the int that %d
    // prints.
    const int total = int(std::min<int64_t>(int64_t(v.sample2dBytes) + v.sample3dBytes, INT32_MAX));
    const std::string lines[] = {
        formatted("VM Voices: Max = %d, Free = %d", v.voices, v.freeVoices),
        formatted("HW Voices: Max = %d, Free = %d", v.hardwareVoices, v.freeHardwareVoices),
        formatted("Primary buffer frequency = %d", v.primaryRate),
        formatted("Sample memory: Total = %d bytes ( %.1f Mb), 2d = %d ( %.1f Mb), 3d = %d ( %.1f Mb)", total,
                  double(total) * 1e-6, v.sample2dBytes, double(v.sample2dBytes) * 1e-6, v.sample3dBytes,
                  double(v.sample3dBytes) * 1e-6),
        formatted("Active patches = %d", v.activePatches),
        formatted("Pos = X: %.2f, Y: %.2f, Z: %.2f", double(p.x), double(p.y), double(p.z)),
        formatted("Velocity = X: %.2f, Y: %.2f, Z: %.2f", double(w.x), double(w.y), double(w.z)),
        formatted("Speed = %.1f", std::sqrt(double(w.x) * w.x + double(w.y) * w.y + double(w.z) * w.z)),
    };
    // The eight lines run from y 355 down to 460.
    int y = c_soundInfoFirstY;
    for (const std::string& line : lines) {
        drawText(c_soundInfoX, y, line);
        y += c_soundInfoStep;
    }
}

void SoundSetup::drawSoundObjects(const CircleDrawer& drawCircle)
{
    std::vector<Vec3> sources;
    if (!m_drawSoundObjects || g_soundServices == nullptr || !g_soundServices->readSoundSources(sources))
        return;
    for (const Vec3& source : sources)
        drawCircle(source, c_soundCircleRadius, c_soundCircleColour);
}

void SoundSetup::shutdownSound()
{
    if (g_soundServices != nullptr)
        g_soundServices->clearVolumeGroups();
    stopSound();
}

void SoundSetup::stopSound()
{
    ISoundServices* services = g_soundServices;
    if (!m_started)
        return;
    // Cleared first, so that calls checking it turn away while sound is being taken down.
    m_started = false;
    if (services != nullptr) {
        // The lock ends with this block, before the join below. The thread may need the mutex to
        // finish its pass, so holding it while waiting would deadlock.
        std::lock_guard<std::recursive_mutex> lock(m_voiceMutex);
        services->setMaxVoices(0);
    }
    // Set before the event, so the woken thread sees it and leaves its loop.
    m_quit = true;
    if (m_thread != platform::c_noThread) {
        // The thread wakes on its next tick at the latest; set it now so the
        // join does not wait for one.
        m_event->set();
        platform::waitForThread(m_thread);
        if (theProfiler != nullptr)
            theProfiler->unregisterThread(m_thread);
        platform::closeThreadHandle(m_thread);
        m_thread = platform::c_noThread;
    }
    // Only after the join, since shutdown destroys the driver and the voice mutex that a running
    // voice update would still use.
    if (services != nullptr)
        services->shutdown();
}

} // namespace tovi::tw

#include "Engine/Core/LoadStat.h"

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/CoreConsoleMethods.h"
#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformTime.h"

namespace tovi::kov2 {

LoadStat* loadStat = nullptr;

namespace {
// Process-wide, like the instance: the bar position while the total is
// unknown, and whether the last load finished.
float s_fallbackProgress = 0.0f;
bool s_finished = false;
} // namespace

LoadStat::LoadStat() { reset(); }

void LoadStat::reset()
{
    s_fallbackProgress = 0.0f;
    s_finished = false;
    m_bytesRead = 0;
    m_expectedBytes = 0;
    m_fileOpens = 0;
    m_fileExists = 0;
}

float LoadStat::getProgress()
{
    if (s_finished)
        return 100.0f;
    if (m_expectedBytes == 0) {
        // Unknown total: a bar that keeps running round.
        float next = s_fallbackProgress + 4.0f;
        if (next <= 100.0f) {
            s_fallbackProgress = next;
            return next;
        }
        s_fallbackProgress = 0.0f;
        return 0.0f;
    }
    if (m_bytesRead >= m_expectedBytes) {
        m_expectedBytes = m_bytesRead;
        return 100.0f;
    }
    float p = float(double(m_bytesRead) / double(m_expectedBytes) * 100.0);
    return p <= 95.0f ? p : 100.0f;
}

void LoadStat::open(const std::string& name)
{
    if (m_outputEnabled && !name.empty())
        DebugMessage(DTInfo, "Engine\\Core\\LoadStat", __LINE__) << "Open:" << name;
    if (m_progressCallback != nullptr)
        m_currentFile = name;
}

void LoadStat::finish()
{
    if (m_progressCallback != nullptr) {
        m_expectedBytes = m_bytesRead;
        s_finished = true;
        for (int i = 0; i < 5; ++i) {
            m_progressCallback();
            platform::sleepMilliseconds(100);
        }
    }
    m_progressCallback = nullptr;
}

void LoadStat::addBytesRead(uint32_t count)
{
    m_bytesRead += count;
    if (m_progressCallback != nullptr)
        m_progressCallback();
}

} // namespace tovi::kov2

// ---- console commands of the object Debug, while the instance exists ----

namespace tovi::kov2 {
namespace {

LoadStat* loadStatTarget() { return loadStat; }

ConsoleObjectScope s_loadStatScope("Debug", c_fullAccess);
auto s_outputLoadStats = consoleInstanceProperty(
    coreConsoleMethods(), "outputLoadStats", &loadStatTarget, [](LoadStat& s) { return s.getOutputEnabled(); },
    [](LoadStat& s, bool on) { s.setOutputEnabled(on); });
auto s_resetLoadStats =
    consoleInstanceCommand(coreConsoleMethods(), "resetLoadStats", &loadStatTarget, [](LoadStat& s) { s.reset(); });

} // namespace
} // namespace tovi::kov2

/*
 * Load statistics: what the file layer does while a level loads (opens,
 * existence tests, bytes read), turned into a progress percentage for the
 * loading screen. One instance lives for the whole run behind the global
 * pointer loadStat, created by the program's start-up; the file layer reports
 * to it through the loadStat... helpers below, which do nothing while there
 * is no instance.
 *
 * A load: reset, set the start time, the expected bytes and the progress
 * callback; the file layer counts and calls the callback after each read;
 * finish shows the finished state through five callback calls and removes
 * the callback.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::kov2 {

class LoadStat {
public:
    using ProgressCallback = void (*)();

    LoadStat();

    // Clears the counters and the progress; keeps callback, start time,
    // current file and the output flag.
    void reset();
    // Percentage in [0, 100].
    float getProgress();
    // An opened or tested file name: logged when output is on, and the
    // current file while a callback is installed.
    void open(const std::string& name);
    void finish();

    // Adds bytes read by the file layer and calls the callback.
    void addBytesRead(uint32_t count);
    void addFileOpen() { ++m_fileOpens; }
    void addFileExists() { ++m_fileExists; }

    void setProgressCallback(ProgressCallback callback) { m_progressCallback = callback; }
    ProgressCallback getProgressCallback() const { return m_progressCallback; }
    const std::string& getCurrentFile() const { return m_currentFile; }
    void setStartTime(float seconds) { m_startTime = seconds; }
    float getStartTime() const { return m_startTime; }
    uint32_t getBytesRead() const { return m_bytesRead; }
    void setExpectedBytes(uint32_t bytes) { m_expectedBytes = bytes; }
    uint32_t getExpectedBytes() const { return m_expectedBytes; }
    uint32_t getFileOpens() const { return m_fileOpens; }
    uint32_t getFileExists() const { return m_fileExists; }
    void setOutputEnabled(bool on) { m_outputEnabled = on; }
    bool getOutputEnabled() const { return m_outputEnabled; }

private:
    ProgressCallback m_progressCallback = nullptr;
    std::string m_currentFile;
    float m_startTime = 0.0f;
    uint32_t m_bytesRead = 0;
    uint32_t m_expectedBytes = 0;
    uint32_t m_fileOpens = 0;
    uint32_t m_fileExists = 0;
    bool m_outputEnabled = false;
};

// The run's instance; null until the start-up creates it.
extern LoadStat* loadStat;

inline void loadStatOpen(const std::string& name)
{
    if (loadStat != nullptr)
        loadStat->open(name);
}
inline void loadStatFileOpened()
{
    if (loadStat != nullptr)
        loadStat->addFileOpen();
}
inline void loadStatExistenceTest()
{
    if (loadStat != nullptr)
        loadStat->addFileExists();
}
inline void loadStatBytesRead(uint32_t count)
{
    if (loadStat != nullptr)
        loadStat->addBytesRead(count);
}

} // namespace tovi::kov2

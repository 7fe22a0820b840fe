/*
 * The scopes the frame and its passes draw in: a render-state frame pushed
 * for a pass and popped at its end, and a profiler section that exists only
 * while the profiler runs:
 *
 *     FRAME_SECTION(trees, "Trees");
 *     FrameStateScope lit;
 */
#pragma once

#include "Engine/Core/Profiler.h"
#include "Engine/Rend/States.h"

namespace tovi::tw {

// Nothing reaches the render states before they are bound to a device.
inline bool frameStatesBound() { return kov2::rend::States::getStackDepth() > 0; }

// A render-state frame around a pass: pushed now, popped at the scope's end.
class FrameStateScope {
public:
    FrameStateScope() : m_pushed(frameStatesBound())
    {
        if (m_pushed)
            kov2::rend::States::pushStates();
    }
    ~FrameStateScope()
    {
        if (m_pushed)
            kov2::rend::States::popStates();
    }
    FrameStateScope(const FrameStateScope&) = delete;
    FrameStateScope& operator=(const FrameStateScope&) = delete;

private:
    bool m_pushed;
};

// A profiler section that exists only while the profiler runs.
class FrameSection {
public:
    FrameSection(const char* name, unsigned* slot) : m_slot(slot)
    {
        if (kov2::theProfiler != nullptr && kov2::theProfiler->isEnabled())
            kov2::theProfiler->startTimer(slot, name);
        else
            m_slot = nullptr;
    }
    ~FrameSection()
    {
        if (m_slot != nullptr && *m_slot != kov2::Profiler::NoTimerId && kov2::theProfiler != nullptr &&
            kov2::theProfiler->isEnabled())
            kov2::theProfiler->stopTimer(*m_slot);
    }
    FrameSection(const FrameSection&) = delete;
    FrameSection& operator=(const FrameSection&) = delete;

private:
    unsigned* m_slot;
};

#define FRAME_SECTION(var, name)                                                                                       \
    static unsigned var##Slot = kov2::Profiler::NoTimerId;                                                             \
    FrameSection var(name, &var##Slot)

} // namespace tovi::tw

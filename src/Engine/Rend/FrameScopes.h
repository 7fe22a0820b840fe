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

namespace tovi::kov2::rend {

// Nothing reaches the render states before they are bound to a device.
inline bool frameStatesBound() { return States::getStackDepth() > 0; }

// A render-state frame around a pass: pushed now, popped at the scope's end.
class FrameStateScope {
public:
    FrameStateScope() : m_pushed(frameStatesBound())
    {
        if (m_pushed)
            States::pushStates();
    }
    ~FrameStateScope()
    {
        if (m_pushed)
            States::popStates();
    }
    FrameStateScope(const FrameStateScope&) = delete;
    FrameStateScope& operator=(const FrameStateScope&) = delete;

private:
    bool m_pushed;
};

// A profiler section that exists only while the profiler runs; none
// without a timer slot.
class FrameSection {
public:
    FrameSection(const char* name, unsigned* slot) : m_slot(slot)
    {
        if (slot != nullptr && theProfiler != nullptr && theProfiler->isEnabled())
            theProfiler->startTimer(slot, name);
        else
            m_slot = nullptr;
    }
    ~FrameSection()
    {
        if (m_slot != nullptr && *m_slot != Profiler::NoTimerId && theProfiler != nullptr &&
            theProfiler->isEnabled())
            theProfiler->stopTimer(*m_slot);
    }
    FrameSection(const FrameSection&) = delete;
    FrameSection& operator=(const FrameSection&) = delete;

private:
    unsigned* m_slot;
};

#define FRAME_SECTION(var, name)                                                                                       \
    static unsigned var##Slot = ::tovi::kov2::Profiler::NoTimerId;                                                     \
    ::tovi::kov2::rend::FrameSection var(name, &var##Slot)

} // namespace tovi::kov2::rend

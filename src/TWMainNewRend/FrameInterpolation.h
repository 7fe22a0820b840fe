/*
 * FrameInterpolation: the frame's place between two game steps. Before a
 * step the objects' matrices are saved; each view drawn after it moves the
 * objects part of the way from the saved matrices to the current ones, and
 * puts them back when the view is done:
 *
 *     interpolation.setStepTimes(now, now + ticks / rate);
 *     FrameInterpolation::saveObjectStep(object);   // ... the step runs ...
 *     interpolation.interpolateObject(object, interpolation.stepFraction(now));
 *     // draw the view
 *     interpolation.restore();
 */
#pragma once

#include <cstddef>
#include <vector>

#include "Engine/Math/Mat4.h"

namespace tovi::kov2::world {
class IObject;
} // namespace tovi::kov2::world

namespace tovi::tw {

class FrameInterpolation {
public:
    // When the saved step started and when the next one is due, in seconds.
    void setStepTimes(double start, double end)
    {
        m_stepStart = start;
        m_stepEnd = end;
    }
    double getStepStart() const { return m_stepStart; }
    double getStepEnd() const { return m_stepEnd; }
    // Where the time lies between the step's start (0) and its end (1), never
    // past the end; a time before the start is kept as the early amount (ms).
    float stepFraction(double now);
    // A frame after the step's end adds its lateness (ms) and keeps the
    // duration of the game update (s) that made it late.
    void noteLateness(double now, float gameUpdateTime);
    float getEarlyAmount() const { return m_earlyAmount; }
    float getAccumulatedLateness() const { return m_accumulatedLateness; }
    float getLateUpdateTime() const { return m_lateUpdateTime; }

    // Moves the object, its children and its following siblings to their
    // matrices at t between the saved step (0) and now (1).
    void interpolateObject(kov2::world::IObject* object, float t);
    // Gives every moved object its matrix back and empties the list.
    void restore();
    // Copies the current matrices of the object, its children and siblings as their saved step.
    static void saveObjectStep(kov2::world::IObject* object);
    size_t getRestoreListSize() const { return m_restoreList.size(); }

    // The camera of the last view drawn: the world-space overlays use it.
    void setWorldCamera(const kov2::Mat4& camera) { m_worldCamera = camera; }
    const kov2::Mat4& getWorldCamera() const { return m_worldCamera; }

private:
    struct RestoreEntry {
        kov2::world::IObject* object;
        kov2::Mat4 matrix;
        bool local;
    };
    double m_stepStart = 0.0;
    double m_stepEnd = 0.0;
    float m_earlyAmount = 0.0f;
    float m_accumulatedLateness = 0.0f;
    float m_lateUpdateTime = 0.0f;
    kov2::Mat4 m_worldCamera;
    // Filled while one view is drawn, emptied at its end.
    std::vector<RestoreEntry> m_restoreList;
};

} // namespace tovi::tw

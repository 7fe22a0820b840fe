/*
 * The camera fly-through benchmark: points placed from the console make a
 * smooth path; once started, each frame moves the camera object along it
 * at a constant speed, looking ahead, and samples the frame rate; stopping
 * logs the average, best and worst rates and the lap count.
 *
 *     toolBenchmark.addSplinePoint 150/60/100     (four or more points)
 *     toolBenchmark.setSpeed 0                    (0 holds the first point)
 *     toolBenchmark.start 0                       (1 laps until stopped)
 *     toolBenchmark.stop
 *
 * The console addresses the singleton toolBenchmark; the client's frame
 * loop flies it with its view camera while it runs, and the first local
 * player's view is drawn from that camera meanwhile.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Math/Vector.h"
#include "Engine/Tool/ITool.h"

namespace tovi::kov2 {

// The benchmark's class ("tovi.kov2.tool.Benchmark", in its own folder): the
// default class of the interface and of the singleton.
constexpr uint32_t c_classIdBenchmark = 850008;

class IToolBenchmark : public ITool {
public:
    static constexpr uint32_t c_iid = 850007;
    using ParentInterface = ITool;

    // The object moved along the path; kept by id, looked up at each frame.
    virtual void setCamera(world::IObject* camera) = 0;
    // One frame: moves the camera and samples 1 / frameTime.
    virtual void advance(float frameTime) = 0;
    virtual bool isRunning() const = 0;

    virtual void addSplinePoint(const Vec3& point) = 0;
    virtual void clearAllSplinePoints() = 0;
    // A console script that recreates the path; false when not all written.
    virtual bool save(const std::string& fileName) = 0;
    virtual void buildSpline() = 0;
    virtual void start(bool loop) = 0;
    virtual void stop() = 0;
    virtual void setSpeed(float speed) = 0;
    virtual void showSpline(bool on) = 0;
    virtual void setFixedStep(bool on) = 0;

protected:
    ~IToolBenchmark() = default;
};

// The console's instance, made by the class registry (null before).
extern IToolBenchmark* toolBenchmark;

} // namespace tovi::kov2

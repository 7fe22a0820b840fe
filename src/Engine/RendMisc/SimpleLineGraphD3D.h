/*
 * An on-screen line graph: a ring of the last N samples drawn as a line list
 * inside a screen rectangle. Samples are placed by a fixed value range, or
 * with auto-scale by the smallest and largest values received so far. With
 * threshold colours a sample below the low threshold takes the valley
 * colour and one above the high threshold the peak colour; marker lines can
 * show the lowest and highest sample seen.
 *
 *     SimpleLineGraphD3D graph(200);
 *     graph.setDimension({0, 200, 600, 400});
 *     graph.setMinMax(0.f, 20.f);
 *     graph.addValue(ms);      // per measurement
 *     graph.draw();            // per frame; draws nothing without a renderer
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/RendMisc/LineRenderer.h"

namespace tovi::kov2::rend {

struct LineGraphRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class SimpleLineGraphD3D {
public:
    explicit SimpleLineGraphD3D(short sampleCount);
    SimpleLineGraphD3D(const SimpleLineGraphD3D&) = delete;
    SimpleLineGraphD3D& operator=(const SimpleLineGraphD3D&) = delete;

    // False, changing nothing, unless top is above bottom and left is left of right.
    bool setDimension(const LineGraphRect& rect);
    // Colours (ARGB) of normal, valley and peak samples.
    void setColors(uint32_t normal, uint32_t valley, uint32_t peak);
    // The fixed value range; clears the samples.
    void setMinMax(float minimum, float maximum);
    void setAutoScale(int flag);
    // False, changing nothing, unless low is below high.
    bool setThresholds(float low, float high);
    void setUseThresholdColors(bool use);
    void setShowMinMaxLines(bool show);
    // Appends a sample, overwriting the oldest once the ring is full.
    void addValue(float value);
    void draw();

    const LineGraphRect& getDimension() const { return m_rect; }
    uint32_t getColor(int which) const { return m_colors[which]; }
    float getMinimum() const { return m_MinMaxVals[0]; }
    float getMaximum() const { return m_MinMaxVals[1]; }
    bool isAutoScale() const { return m_autoScale; }
    float getLowThreshold() const { return m_thresholds[0]; }
    float getHighThreshold() const { return m_thresholds[1]; }
    bool getShowMinMaxLines() const { return m_showMinMaxLines; }
    // The samples added since the last clear, oldest first.
    std::vector<float> getValues() const;
    // The colour each of those samples is drawn in.
    std::vector<uint32_t> getSampleColors() const;

private:
    uint32_t colorOf(float value) const;
    // The height of a value inside the rectangle for the range, clamped to its edges.
    float heightOf(float value, float minimum, float maximum) const;
    template <class T>
    std::vector<T> inOrder(const std::vector<T>& ring) const;

    std::vector<float> m_samples;
    std::vector<uint32_t> m_sampleColors;
    int m_next = 0;
    int m_count = 0;
    LineGraphRect m_rect;
    bool m_hasDimension = false;
    uint32_t m_colors[3] = {0xffffffffu, 0xffffffffu, 0xffffffffu};
    float m_MinMaxVals[2] = {0.f, 0.f};
    float m_received[2] = {0.f, 0.f};
    bool m_anyReceived = false;
    bool m_autoScale = false;
    float m_thresholds[2] = {0.f, 0.f};
    bool m_useThresholdColors = false;
    bool m_showMinMaxLines = false;
    // Screen vertices of the last draw: four marker points, then the samples.
    std::vector<ScreenLineVertex> m_points;
};

} // namespace tovi::kov2::rend

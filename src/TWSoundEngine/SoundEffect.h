/*
 * Sound effects at run time: envelopes that turn one control value of a
 * playing sample (speed, distance, time since start, a value the game sets)
 * into a factor. The effect blocks of a script become effect nodes; all nodes
 * of one control destination form a SoundEffect, which multiplies a value by
 * the factors of its nodes. The patch player owns the control values and
 * refreshes them every frame; nodes only read them.
 *
 *     ControlValues values;
 *     std::unique_ptr<SoundEffect> volume = effects.createSoundEffect(CDVolume, values);
 *     values.distance = 12.0f;
 *     float gain = 1.0f;
 *     if (volume)
 *         volume->apply(gain);
 */
#pragma once

#include <memory>
#include <vector>

#include "TWSoundEngine/SoundScriptNames.h"

namespace tovi::tw::sound {

struct EffectBlock;

// The control values of one sample of a playing patch.
struct ControlValues {
    float speed = 0.0f;
    float acceleration = 0.0f;
    float distance = 0.0f;
    float altitude = 0.0f;
    float time = 0.0f;
    float timeRelease = -1.0f;
    std::vector<float> externs;

    // Grows the extern list to index + 1 entries (new ones 0) when needed.
    void setExtern(int index, float value);
    // Default reads extern 0; Extern the entry at index; 0 past the end or
    // for an unknown source.
    float getControlValue(int source, int index) const;
};

class EffectNode {
public:
    EffectNode(int paramCount, const ControlValues& values) : m_params(size_t(paramCount), 0.0f), m_values(values) {}
    virtual ~EffectNode() = default;
    EffectNode(const EffectNode&) = delete;
    EffectNode& operator=(const EffectNode&) = delete;

    void setSource(int source, int index)
    {
        m_source = source;
        m_index = index;
    }
    int getSourceType() const { return m_source; }
    // False when index is not below the node's param count.
    bool setParam(int index, float value);
    float getParam(int index) const { return m_params.at(size_t(index)); }
    int getParamCount() const { return int(m_params.size()); }
    virtual float evaluate() = 0;
    void setTriggered(bool triggered) { m_triggered = triggered; }
    bool isTriggered() const { return m_triggered; }
    // An untriggered node is always active; a triggered one while above 0.
    bool isActive() { return !m_triggered || evaluate() > 0.0f; }

protected:
    float source() const { return m_values.getControlValue(m_source, m_index); }

    std::vector<float> m_params;

private:
    int m_source = CSDefault;
    int m_index = 0;
    bool m_triggered = false;
    const ControlValues& m_values;
};

// p0 offset, p1 slope.
class LinearNode final : public EffectNode {
public:
    explicit LinearNode(const ControlValues& values) : EffectNode(2, values) {}
    float evaluate() override;
};

// p0 start, p1 end, p2 base, p3 range, p4 curve, p5 exponent.
class RampNode final : public EffectNode {
public:
    explicit RampNode(const ControlValues& values);
    float evaluate() override;
};

class SoundEffect {
public:
    virtual ~SoundEffect() = default;
    // Multiplies value by every node's factor in order; the number of nodes.
    virtual int apply(float& value);
    virtual bool usesSource(int source) const;
    virtual bool allActive();

    void addNode(std::unique_ptr<EffectNode> node) { m_nodes.push_back(std::move(node)); }
    const std::vector<std::unique_ptr<EffectNode>>& getNodes() const { return m_nodes; }

private:
    std::vector<std::unique_ptr<EffectNode>> m_nodes;
};

// A Linear node for 0, a Ramp node for 1, none otherwise.
std::unique_ptr<EffectNode> createEffectNode(int envelope, const ControlValues& values);
// The node of a closed effect block, bound to the values.
std::unique_ptr<EffectNode> buildEffectNode(const EffectBlock& block, const ControlValues& values);

} // namespace tovi::tw::sound

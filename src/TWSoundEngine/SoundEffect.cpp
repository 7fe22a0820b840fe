/*
 * Turns the control values of a playing sample into factors and multiplies them into a value the
 * caller passes. buildEffectNode makes a node from an effect block and binds it to a ControlValues
 * object; SoundEffect::apply later runs its nodes, and each reads its source afresh through
 * getControlValue. Nodes keep a reference to those values, so the ControlValues must outlive them.
 */
#include "TWSoundEngine/SoundEffect.h"

#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "TWSoundEngine/SoundScriptTemplateEffect.h"

namespace tovi::tw::sound {

using namespace kov2;

namespace {
const char* const c_soundEffectSource = "TWSoundEngine\\SoundEffect";
// The game's extern indexes are small; a larger one is a caller's fault and
// must not grow the list without bound.
constexpr int c_maxExterns = 1024;
} // namespace

void ControlValues::setExtern(int index, float value)
{
    if (index < 0 || index >= c_maxExterns)
        return;
    // Index 3 on an empty list makes four entries, with 0 to 2 reading 0 until set.
    if (size_t(index) >= externs.size())
        externs.resize(size_t(index) + 1, 0.0f);
    externs[size_t(index)] = value;
}

float ControlValues::getControlValue(int source, int index) const
{
    switch (source) {
    case CSDefault:
        return externs.empty() ? 0.0f : externs.front();
    case CSExtern:
        return index >= 0 && size_t(index) < externs.size() ? externs[size_t(index)] : 0.0f;
    case CSSpeed:
        return speed;
    case CSAcceleration:
        return acceleration;
    case CSDistance:
        return distance;
    case CSAltitude:
        return altitude;
    case CSTime:
        return time;
    case CSTimeRelease:
        return timeRelease;
    default:
        return 0.0f;
    }
}

bool EffectNode::setParam(int index, float value)
{
    if (index < 0 || size_t(index) >= m_params.size())
        return false;
    m_params[size_t(index)] = value;
    return true;
}

float LinearNode::evaluate() { return m_params[0] + m_params[1] * source(); }

// The base fills params with 0, and an exponent of 0 would make each power 1, so curve 2 would
// jump straight to the full range.
RampNode::RampNode(const ControlValues& values) : EffectNode(6, values) { m_params[5] = 1.0f; }

float RampNode::evaluate()
{
    float* p = m_params.data();
    // A reversed ramp keeps its raised end from now on.
    if (p[1] < p[0])
        p[1] = p[0];
    const float s = source();
    if (s < p[0])
        return p[2];
    // With equal ends the ramp is a step, already raised at s == p0. Past this line p1 > p0 holds
    // wherever the width is divided by.
    if (s == p[0])
        return p[0] == p[1] ? p[2] + p[3] : p[2];
    if (s < p[1]) {
        // For start 0, end 10, base 0, range 1, exponent 2 and s = 5, curve 1 gives 1 - 0.5^2 =
        // 0.75, curve 2 gives 0.25 and the straight ramp 0.5.
        switch (int(p[4])) {
        case 1:
            return p[2] + float(1.0 - std::pow(double((s - p[1]) / (p[0] - p[1])), double(p[5]))) * p[3];
        case 2:
            return p[2] + float(std::pow(double((s - p[0]) / (p[1] - p[0])), double(p[5]))) * p[3];
        default:
            // Curves other than 1 and 2 ramp straight.
            return p[2] + (s - p[0]) * p[3] / (p[1] - p[0]);
        }
    }
    return p[2] + p[3];
}

// Factors are not clamped; without nodes the value stays as it was.
int SoundEffect::apply(float& value)
{
    for (const auto& node : m_nodes)
        value *= node->evaluate();
    return int(m_nodes.size());
}

bool SoundEffect::usesSource(int source) const
{
    for (const auto& node : m_nodes)
        if (node->getSourceType() == source)
            return true;
    return false;
}

// True without nodes, since nothing can be inactive then.
bool SoundEffect::allActive()
{
    for (const auto& node : m_nodes)
        if (!node->isActive())
            return false;
    return true;
}

std::unique_ptr<EffectNode> createEffectNode(int envelope, const ControlValues& values)
{
    if (envelope == ETLinear)
        return std::make_unique<LinearNode>(values);
    if (envelope == ETRamp)
        return std::make_unique<RampNode>(values);
    return nullptr;
}

std::unique_ptr<EffectNode> buildEffectNode(const EffectBlock& block, const ControlValues& values)
{
    std::unique_ptr<EffectNode> node = createEffectNode(block.envelope, values);
    if (node == nullptr)
        return nullptr;
    node->setSource(block.source, block.externIndex);
    node->setTriggered(block.triggered);
    // A surplus param is reported and dropped; the node keeps those that fit.
    for (size_t i = 0; i < block.params.size(); ++i) {
        if (!node->setParam(int(i), block.params[i]))
            DebugMessage(DTAssert, c_soundEffectSource, __LINE__, "false")
                << "To many parameters for envelope: " << block.envelope;
    }
    return node;
}

} // namespace tovi::tw::sound

#include "TwLumo/TwEffects.h"

#include <algorithm>
#include <cmath>

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Function.h"
#include "TwLumo/Style.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TwAddSubEffectNode, EffectNode, "tovi::lumo::TwAddSubEffectNode")
LUMO_DEFINE_CLASS(TwAddSubNextEffectNode, EffectNode, "tovi::lumo::TwAddSubNextEffectNode")
LUMO_DEFINE_CLASS(TwMultiplyColorEffect, ColorEffect, "tovi::lumo::TwMultiplyColorEffect")
LUMO_DEFINE_CLASS(TwMultiplyColorEffect2, ColorEffect, "tovi::lumo::TwMultiplyColorEffect2")
LUMO_DEFINE_CLASS(TwSliderNode, SliderNode, "tovi::lumo::TwSliderNode")
LUMO_DEFINE_CLASS(TwFixedSliderNode, SliderNode, "tovi::lumo::TwFixedSliderNode")
LUMO_DEFINE_CLASS(TwCreditsNode, Node, "tovi::lumo::TwCreditsNode")
LUMO_DEFINE_CLASS(TwVerticalScrollNode, Node, "tovi::lumo::TwVerticalScrollNode")
LUMO_DEFINE_CLASS(TwVerticalScrollExNode, TwVerticalScrollNode, "tovi::lumo::TwVerticalScrollExNode")
LUMO_DEFINE_CLASS(TwRectangle, Node, "tovi::lumo::TwRectangle")

namespace {
namespace twEffectsLocal {

float valueOr(System* system, Data* data, float fallback) { return data != nullptr ? data->getFloat(system) : fallback; }

EventRecord pressRecord()
{
    EventRecord record;
    record.type = ETButtonPress;
    return record;
}

} // namespace twEffectsLocal
} // namespace

// TwAddSubEffectNode

bool TwAddSubEffectNode::streamMoveFields(System* system, FieldStream* stream, Action** nextAction)
{
    // The effect of the base is not streamed: these nodes have none.
    bool streamed = Node::streamFields(system, stream) && stream->data(system, &value, "Value") &&
                    stream->data(system, &endValue, "End value") && stream->data(system, &startTime, "Start time") &&
                    stream->data(system, &startPercentage, "Start percentage") &&
                    stream->data(system, &endTime, "End time") && stream->data(system, &delay, "Delay") &&
                    stream->data(system, &up, "Up");
    if (streamed && nextAction != nullptr)
        streamed = stream->action(system, nextAction, "Next action");
    return streamed && stream->data(system, &go, "Go");
}

bool TwAddSubEffectNode::streamFields(System* system, FieldStream* stream)
{
    return streamMoveFields(system, stream, nullptr);
}

bool TwAddSubEffectNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    if (value == nullptr || endValue == nullptr || startTime == nullptr || startPercentage == nullptr ||
        endTime == nullptr || delay == nullptr || up == nullptr || go == nullptr)
        return false;
    up->getFloat(system);
    if (go->getFloat(system) == 0.0f) {
        go->setFloat(system, 0.0f);
        m_elapsed = 0;
        m_armed = true;
        m_total = m_firstPart = m_secondPart = 0;
        return true;
    }
    float start = startTime->getFloat(system);
    float end = endTime->getFloat(system);
    if (m_armed) {
        m_total = endValue->getFloat(system) - value->getFloat(system);
        m_firstPart = m_total * startPercentage->getFloat(system);
        m_secondPart = m_total - m_firstPart;
        m_firstRate = m_firstPart / start;
        m_secondRate = m_secondPart / end;
        m_delayLeft = delay->getFloat(system);
        m_armed = false;
    }
    if (m_delayLeft > 0.01f) {
        m_delayLeft -= dt;
        return true;
    }
    m_elapsed += dt;
    if (m_elapsed < start) {
        value->setFloat(system, value->getFloat(system) + dt * m_firstRate);
    } else if (m_elapsed < start + end) {
        value->setFloat(system, value->getFloat(system) + dt * m_secondRate);
    } else {
        value->setFloat(system, endValue->getFloat(system));
        go->setFloat(system, 0.0f);
        onDone(system, state, rect);
    }
    return true;
}

bool TwAddSubNextEffectNode::streamFields(System* system, FieldStream* stream)
{
    return streamMoveFields(system, stream, &nextAction);
}

void TwAddSubNextEffectNode::onDone(System* system, NodeState* state, Rect* rect)
{
    if (nextAction == nullptr)
        return;
    EventRecord record = twEffectsLocal::pressRecord();
    nextAction->execute(system, rect, state, &record);
}

// The colour effects

bool TwMultiplyColorEffect::streamFields(System* system, FieldStream* stream)
{
    return Effect::streamFields(system, stream) && stream->data(system, &red, "Red") &&
           stream->data(system, &green, "Green") && stream->data(system, &blue, "Blue") &&
           stream->data(system, &alpha, "Alpha");
}

void TwMultiplyColorEffect::paint(System* system, Quad* quad, const EffectLink*)
{
    color[0] = twEffectsLocal::valueOr(system, red, 1.0f);
    color[1] = twEffectsLocal::valueOr(system, green, 1.0f);
    color[2] = twEffectsLocal::valueOr(system, blue, 1.0f);
    color[3] = twEffectsLocal::valueOr(system, alpha, 1.0f);
    for (Vertex& corner : quad->corners) {
        corner.r = color[0] * color[0];
        corner.g = color[1] * color[1];
        corner.b = color[2] * color[2];
        corner.a = color[3] * color[3];
    }
}

bool TwMultiplyColorEffect2::streamFields(System* system, FieldStream* stream)
{
    return Effect::streamFields(system, stream) && stream->data(system, &alpha, "Alpha");
}

void TwMultiplyColorEffect2::paint(System* system, Quad* quad, const EffectLink*)
{
    if (alpha != nullptr)
        color[3] = alpha->getFloat(system);
    for (Vertex& corner : quad->corners) {
        corner.r *= color[0];
        corner.g *= color[1];
        corner.b *= color[2];
        corner.a *= color[3];
    }
}

// The sliders

bool TwSliderNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    if (data == nullptr)
        return true;
    bool held = system->getLockCount() != 0 && state->hasFocus();
    SliderNode::update(system, state, rect, dt);
    if (held)
        snap(system);
    float v = data->getFloat(system);
    data->setFloat(system, std::max(std::min(v, maximumValue), minimumValue));
    if (held) {
        m_releaseCheckTimer += dt;
        if (m_releaseCheckTimer > 0.25f) {
            m_releaseCheckTimer = 0;
            if (system->getLockCount() != 0 && !system->isPointerButtonDown(1))
                onButtonReleaseOutside(system, rect, state, BTSelect, 0);
        }
    }
    return true;
}

bool TwFixedSliderNode::streamFields(System* system, FieldStream* stream)
{
    return SliderNode::streamFields(system, stream) && stream->float_(&interval, "Interval");
}

void TwFixedSliderNode::snap(System* system)
{
    float v = data->getFloat(system);
    if (!(v > 0)) {
        data->setFloat(system, 0.0f);
        return;
    }
    // Without a step of some size there is nothing to round to.
    if (!(interval > 0) || !std::isfinite(interval))
        return;
    data->setFloat(system, interval * std::ceil(v / interval));
}

// TwCreditsNode

bool TwCreditsNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &value, "Value") &&
           stream->float_(&endValue, "End value") && stream->float_(&resetValue, "Reset value") &&
           stream->float_(&time, "Time") && stream->data(system, &go, "Go");
}

bool TwCreditsNode::update(System* system, NodeState*, Rect*, float dt)
{
    if (value == nullptr || go == nullptr)
        return false;
    if (go->getFloat(system) == 0.0f)
        return true;
    if (m_armed) {
        m_total = endValue - value->getFloat(system);
        m_rate = m_total / time;
        m_armed = false;
    }
    m_carry += dt * m_rate;
    float before = value->getFloat(system);
    value->setFloat(system, std::floor(before + m_carry));
    m_carry = 0;
    if (before < endValue)
        value->setFloat(system, static_cast<float>(truncateToInt(resetValue)));
    return true;
}

// TwVerticalScrollNode

bool TwVerticalScrollNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &text, "Text") &&
           stream->font(system, &font, "Font") && stream->float_(&scrollSpeed, "Scroll speed") &&
           stream->data(system, &scrollSpeedMultiplier, "Scroll speed multiplier") &&
           stream->data(system, &restartToggle, "Restart toggle");
}

bool TwVerticalScrollNode::update(System* system, NodeState*, Rect*, float dt)
{
    m_scrollOffset -= dt * scrollSpeed * twEffectsLocal::valueOr(system, scrollSpeedMultiplier, 1.0f);
    return true;
}

bool TwVerticalScrollNode::onPreShow(System*, Rect*, NodeState*)
{
    m_scrollOffset = 0;
    return false;
}

bool TwVerticalScrollNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    MenuFont* used = drawingFont();
    if (text == nullptr || used == nullptr)
        return false;
    auto metricsOf = [&](int c) { return glyphMetrics(system, c, used); };
    float h = system->getFontHeight(used);
    float baseline = area->y + area->h + m_scrollOffset + h;
    bool drawnAny = false;
    for (int start = 0;;) {
        int end = start;
        float width = 0;
        for (int c; (c = text->getCharAt(system, 0, end)) != 0 && c != '\n'; ++end)
            if (c != '\r') {
                GlyphMetrics m = metricsOf(c);
                width += m.before + m.width + m.after;
            }
        if (baseline > area->y) {
            drawnAny = true;
            float pen = area->x + (area->w - width) / 2;
            for (int i = start; i < end; ++i) {
                int c = text->getCharAt(system, 0, i);
                if (c == '\r')
                    continue;
                GlyphMetrics m = metricsOf(c);
                Quad quad(Rect(pen + m.before, baseline - m.yOffset, m.width, m.height, area->z), clip);
                drawGlyphThroughEffects(link, system, c, used, i, &quad);
                pen += m.width + m.after;
            }
        }
        if (text->getCharAt(system, 0, end) == 0 || baseline > area->y + area->h)
            break;
        baseline += h;
        start = end + 1;
    }
    if (!drawnAny) {
        m_scrollOffset = 0;
        if (restartToggle != nullptr)
            restartToggle->setFloat(system, restartToggle->getFloat(system) == 0.0f ? 1.0f : 0.0f);
    }
    return true;
}

bool TwVerticalScrollExNode::streamFields(System* system, FieldStream* stream)
{
    if (!Node::streamFields(system, stream) || !stream->int_(&m_version, "Version <do not edit>"))
        return false;
    // Another version is another record layout: refused, not misread.
    if (m_version != c_version) {
        m_version = c_version;
        return false;
    }
    return stream->data(system, &text, "Text") && stream->style(system, &style, "Style") &&
           stream->float_(&scrollSpeed, "Scroll speed") &&
           stream->data(system, &scrollSpeedMultiplier, "Scroll speed multiplier") &&
           stream->data(system, &restartToggle, "Restart toggle");
}

MenuFont* TwVerticalScrollExNode::drawingFont() const { return style != nullptr ? style->getFont() : nullptr; }

// TwRectangle

bool TwRectangle::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->float_(&thickness, "Thickness");
}

bool TwRectangle::draw(System* system, NodeState*, Rect* area, Rect*, EffectLink* link)
{
    float t = link != nullptr ? link->transitionLevel : 1.0f;
    const float x = area->x, y = area->y, w = area->w, h = area->h;
    const Color rim{1, 1, 1, t};
    const Rect parts[5] = {Rect(x, y, w, h), Rect(x, y, w, 2), Rect(x + w - 2, y + 2, 2, h - 2),
                           Rect(x, y + h - 2, w - 2, 2), Rect(x, y + 2, 2, h - 2)};
    for (int i = 0; i < 5; ++i) {
        Quad quad(parts[i], nullptr, i == 0 ? Color{0, 0, 0, 0.4f * t} : rim);
        drawThroughEffects(link, system, nullptr, &quad);
    }
    return true;
}

} // namespace tovi::lumo

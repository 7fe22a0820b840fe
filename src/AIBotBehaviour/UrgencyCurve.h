/*
 * Urgency curves: small immutable functions that turn the seconds since a
 * bot chose a behaviour into a factor on that behaviour's weight, so that
 * level scripts make a running behaviour persist (constant or rising) or
 * fade (falling). The behaviour manager makes and owns them by name
 * (aiSettings.createUCLinear and its siblings); behaviours only point to one.
 *
 *     UCLinear fade(-0.1f, 1.0f);
 *     float factor = fade.evaluate(5.0f);   // 0.5
 */
#pragma once

namespace tovi::tw {

class UrgencyCurve {
public:
    virtual ~UrgencyCurve() = default;
    virtual float evaluate(float t) const = 0;
};

// Always the value, uncut (a negative constant stays negative).
class UCConstant final : public UrgencyCurve {
public:
    explicit UCConstant(float value) : m_value(value) {}
    float evaluate(float t) const override;

private:
    float m_value;
};

// max(t * slope + offset, 0).
class UCLinear final : public UrgencyCurve {
public:
    UCLinear(float slope, float offset) : m_slope(slope), m_offset(offset) {}
    float evaluate(float t) const override;

private:
    float m_slope;
    float m_offset;
};

// max(numerator / (t * slope + offset) + addend, 0); the console passes the
// four values in the order numerator, offset, slope, addend.
class UCXInverse final : public UrgencyCurve {
public:
    UCXInverse(float numerator, float offset, float slope, float addend)
        : m_numerator(numerator), m_offset(offset), m_slope(slope), m_addend(addend)
    {
    }
    float evaluate(float t) const override;

private:
    float m_numerator;
    float m_offset;
    float m_slope;
    float m_addend;
};

} // namespace tovi::tw

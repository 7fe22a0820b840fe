/*
 * Finds the launch pitch that brings a projectile onto a target assumed to move in a straight
 * line, and the moment a given shot passes nearest to it. Both work relative to the muzzle, with y
 * up, from the latest sample and the drag, gravity and speed set beforehand. The solver steps the
 * pitch, predicts the target afresh for each flight time and halves its step once it has overshot.
 * The closest approach solves a cubic instead and compares its roots.
 */
#include "AIKnowledge/Aimer.h"

#include <array>
#include <cmath>
#include <limits>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::Vec3;

namespace {

constexpr const char* c_aimerSource = "AIKnowledge\\Aimer";
constexpr float c_pi = 3.14159265358979f;
// The steepest pitch the search tries, up or down.
constexpr float c_maxPitch = 0.49f * c_pi;
constexpr int32_t c_maxLoops = 1025;

float groundLength(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Real roots of c3 t^3 + c2 t^2 + c1 t + c0, lower degrees where the
// leading coefficients vanish; returns their count.
int32_t realRoots(double c3, double c2, double c1, double c0, std::array<double, 3>& roots)
{
    constexpr double tiny = 1e-12;
    if (std::fabs(c3) < tiny) {
        if (std::fabs(c2) < tiny) {
            if (std::fabs(c1) < tiny)
                return 0;
            roots[0] = -c0 / c1;
            return 1;
        }
        const double discriminant = c1 * c1 - 4.0 * c2 * c0;
        if (discriminant < 0.0)
            return 0;
        const double root = std::sqrt(discriminant);
        roots[0] = (-c1 - root) / (2.0 * c2);
        roots[1] = (-c1 + root) / (2.0 * c2);
        return 2;
    }
    // Depressed cubic t = x - b / 3 of x^3 + b x^2 + c x + d.
    const double b = c2 / c3;
    const double c = c1 / c3;
    const double d = c0 / c3;
    const double p = c - b * b / 3.0;
    const double q = 2.0 * b * b * b / 27.0 - b * c / 3.0 + d;
    const double shift = -b / 3.0;
    const double discriminant = q * q / 4.0 + p * p * p / 27.0;
    if (discriminant > 0.0) {
        const double root = std::sqrt(discriminant);
        roots[0] = std::cbrt(-q / 2.0 + root) + std::cbrt(-q / 2.0 - root) + shift;
        return 1;
    }
    // With p near zero here q is near zero too, so the roots coincide; leaving early avoids
    // dividing by p * radius below.
    if (std::fabs(p) < tiny) {
        roots[0] = std::cbrt(-q) + shift;
        return 1;
    }
    const double radius = 2.0 * std::sqrt(-p / 3.0);
    // Rounding can push the cosine just past 1, which acos would turn into NaN. For t^3 - 6t^2 +
    // 11t - 6, p is -1, q is 0 and the shift is 2, so the angle is a quarter turn and the roots
    // come out as 3, 2 and 1.
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, 3.0 * q / (p * radius))));
    for (int32_t k = 0; k < 3; ++k)
        roots[size_t(k)] = radius * std::cos(angle / 3.0 - 2.0 * 3.14159265358979323846 * k / 3.0) + shift;
    return 3;
}

} // namespace

void Aimer::setDrag(float drag)
{
    m_drag = drag;
    m_inverseDrag = drag != 0.0f ? 1.0f / drag : 0.0f;
}

bool Aimer::addSample(const Vec3& position, const Vec3& velocity, float time)
{
    // The first sample is taken whatever its time; later ones must be more than 1 ms newer, so an
    // older sample never overwrites the model.
    if (m_samples > 0 && time <= m_lastSampleTime + 0.001f)
        return false;
    m_position = position;
    m_velocity = velocity;
    m_sampleTime = time;
    m_lastSampleTime = time;
    ++m_samples;
    return true;
}

Vec3 Aimer::predict(float time) const { return m_position + m_velocity * (time - m_sampleTime); }

Vec3 Aimer::projectilePosition(const Vec3& direction, float t) const
{
    const Vec3 launch = direction * (m_speed * t);
    if (m_drag == 0.0f)
        return launch + Vec3(0.0f, m_gravity * t * t * 0.5f, 0.0f);
    // Drag enters as an acceleration along the launch direction, added to gravity. solve repeats
    // the vertical part of this formula, so the two must change together.
    const Vec3 acceleration = direction * (m_drag * m_speed) + Vec3(0.0f, m_gravity, 0.0f);
    return launch + acceleration * (t * t * 0.5f / (1.0f - m_drag));
}

bool Aimer::solve(float time, float precision, bool highArc, Vec3& direction, Vec3& predicted, float& impactTime)
{
    if (m_samples <= 0) {
        kov2::DebugMessage(kov2::DTAssert, c_aimerSource, __LINE__, "m_nSamples > 0") << "m_nSamples > 0";
        return false;
    }
    // Without a muzzle speed every flight time divides by zero: out of range.
    if (!(m_speed > 0.0f))
        return false;
    Vec3 r = predict(time);
    float dist = groundLength(r);
    float theta = std::atan2(r.y, dist);
    if (highArc)
        theta = (0.48f * c_pi + theta) * 0.5f;
    // A precision of 0.5 gives a step of pi / 35, about 5.1 degrees, and 6 halvings, which leave a
    // last step of about 0.08 degrees.
    float step = c_pi / (60.0f * precision + 5.0f);
    const int32_t halvings = int32_t(8.0f * precision + 2.0f);
    enum class Move { None, Up, Down } last = Move::None;
    bool halving = false;
    int32_t counted = 0;
    float flight = 0.0f;
    for (int32_t loops = 0;;) {
        const float sine = std::sin(theta);
        flight = dist / (std::cos(theta) * m_speed);
        float height;
        if (m_drag != 0.0f) {
            flight *= 1.0f - m_drag;
            height = (m_speed * sine + (m_drag * m_speed * sine + m_gravity) * 0.5f / (1.0f - m_drag) * flight) * flight;
        } else {
            height = (m_speed * sine + flight * m_gravity * 0.5f) * flight;
        }
        m_halfFlightTime = flight * 0.5f;
        // The target moves on during the flight, so its distance and height are taken anew for
        // this pitch; the next pass uses the new distance for its flight time.
        r = predict(time + flight);
        dist = groundLength(r);
        if (!std::isfinite(dist) || !std::isfinite(r.y))
            return false;
        if (height < r.y) {
            // The limit itself is tried before giving up. Staying below a right angle keeps the
            // cosine positive, so the flight time never divides by zero.
            if (theta >= c_maxPitch)
                return false;
            // The first reversal means the matching pitch has been stepped over; from then on the
            // step halves on every pass, whichever way it goes.
            halving = halving || last == Move::Down;
            if (halving)
                step *= 0.5f;
            theta = std::fmin(theta + step, c_maxPitch);
            last = Move::Up;
        } else {
            if (theta <= -c_maxPitch)
                return false;
            halving = halving || last == Move::Up;
            if (halving)
                step *= 0.5f;
            theta = std::fmax(theta - step, -c_maxPitch);
            last = Move::Down;
        }
        if (++loops >= c_maxLoops) {
            kov2::DebugMessage(kov2::DTDebug, c_aimerSource, __LINE__) << "Breaking aim loop at too many iterations";
            break;
        }
        if (halving && ++counted >= halvings)
            break;
    }
    if (!halving)
        return false;
    // A target at the muzzle has no ground direction to aim along.
    if (!(dist > 0.0f))
        return false;
    const float ground = std::cos(theta) / dist;
    const Vec3 solved(ground * r.x, std::sin(theta), ground * r.z);
    if (dot(solved, solved) < 0.9f)
        return false;
    direction = solved;
    predicted = r;
    impactTime = time + flight;
    return true;
}

bool Aimer::closestApproach(const Vec3& direction, Vec3& position, float& time) const
{
    const Vec3 u = direction * m_speed;
    const Vec3 a = (u * m_drag + Vec3(0.0f, m_gravity, 0.0f)) * (1.0f / (1.0f - m_drag));
    const Vec3 e = u - m_velocity;
    // These are the coefficients of the time derivative of the squared distance between shot and
    // target, so its roots are the candidate times. With no drag or gravity, a target resting 100
    // away and a shot straight at it at 50, only c1 = 5000 and c0 = -10000 remain, giving t = 2.
    const double c0 = -2.0 * dot(e, m_position);
    const double c1 = 2.0 * (dot(e, e) - dot(a, m_position));
    const double c2 = 3.0 * dot(e, a);
    const double c3 = dot(a, a);
    std::array<double, 3> roots{};
    const int32_t count = realRoots(c3, c2, c1, c0, roots);
    float bestMiss = std::numeric_limits<float>::max();
    bool found = false;
    for (int32_t i = 0; i < count; ++i) {
        const float t = float(roots[size_t(i)]);
        if (!(t >= 0.0f) || !std::isfinite(t))
            continue;
        const Vec3 shot = projectilePosition(direction, t);
        const Vec3 miss = shot - (m_position + m_velocity * t);
        const float missSquared = dot(miss, miss);
        // A root may also be a moment of greatest distance, so the smallest miss decides.
        if (missSquared < bestMiss) {
            bestMiss = missSquared;
            position = shot;
            time = t;
            found = true;
        }
    }
    return found;
}

} // namespace tovi::tw

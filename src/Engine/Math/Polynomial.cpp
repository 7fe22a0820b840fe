/*
 * Does arithmetic on coefficient vectors indexed by power and finds real roots up to the cubic.
 * The in-place add and multiply are the core: product and compose are put together from them on
 * copies, so their inputs stay as they were. findRealRoots uses the same operations to shift a
 * cubic until its square term vanishes, then picks real or complex cube roots by the discriminant.
 */
#include "Engine/Math/Polynomial.h"

#include <cmath>
#include <complex>

namespace tovi::kov2 {

namespace {

using Complex = std::complex<float>;

constexpr float c_third = 0.33333334f;

// The principal power of a negative real base is complex: the cube root of -8 would be about 1 +
// 1.73i. Negating before and after gives about -2, the real root that the cubic's sums need.
Complex signedPow(Complex z, float b)
{
    if (z.real() < 0.0f)
        return -std::pow(-z, b);
    return std::pow(z, b);
}

} // namespace

Polynomial Polynomial::zero(int n)
{
    Polynomial p;
    // A negative n gives the empty polynomial.
    p.m_c.assign(static_cast<size_t>(n < 0 ? 0 : n + 1), 0.0f);
    return p;
}

Polynomial Polynomial::constant(float c0)
{
    Polynomial p;
    p.m_c = {c0};
    return p;
}

Polynomial Polynomial::linear(float c0, float c1)
{
    Polynomial p;
    p.m_c = {c0, c1};
    return p;
}

Polynomial Polynomial::quadratic(float c0, float c1, float c2)
{
    Polynomial p;
    p.m_c = {c0, c1, c2};
    return p;
}

Polynomial Polynomial::cubic(float c0, float c1, float c2, float c3)
{
    Polynomial p;
    p.m_c = {c0, c1, c2, c3};
    return p;
}

Polynomial Polynomial::scaled(float x) const
{
    Polynomial p = *this;
    for (float& c : p.m_c)
        c *= x;
    return p;
}

void Polynomial::addAssign(const Polynomial& other)
{
    if (other.m_c.size() > m_c.size())
        m_c.resize(other.m_c.size(), 0.0f);
    for (size_t i = 0; i < other.m_c.size(); ++i)
        m_c[i] += other.m_c[i];
}

void Polynomial::multiplyAssign(const Polynomial& other)
{
    // A product with the empty polynomial is empty (it has no terms).
    if (m_c.empty() || other.m_c.empty()) {
        m_c.clear();
        return;
    }
    // Degrees add, so (1 + x)(1 + x) needs 2 + 2 - 1 = 3 coefficients: 1, 2, 1. The separate
    // result keeps both factors intact while they are read, even when other is this object.
    std::vector<float> r(m_c.size() + other.m_c.size() - 1, 0.0f);
    for (size_t i = 0; i < m_c.size(); ++i)
        for (size_t j = 0; j < other.m_c.size(); ++j)
            r[i + j] += m_c[i] * other.m_c[j];
    m_c = std::move(r);
}

Polynomial Polynomial::product(const Polynomial& p, const Polynomial& q)
{
    Polynomial r = p;
    r.multiplyAssign(q);
    return r;
}

Polynomial Polynomial::compose(const Polynomial& p, const Polynomial& q)
{
    // power runs through q^0, q^1, q^2 while sum collects each one times p's coefficient. For p =
    // x^2 and q = 1 + x the sum ends as 1 + 2x + x^2.
    Polynomial sum = zero(0);
    Polynomial power = constant(1.0f);
    for (float c : p.m_c) {
        sum.addAssign(power.scaled(c));
        power.multiplyAssign(q);
    }
    return sum;
}

Polynomial Polynomial::derivative() const
{
    if (m_c.size() <= 1)
        return constant(0.0f);
    Polynomial d;
    d.m_c.resize(m_c.size() - 1);
    // 5 + 3x + 2x^2 becomes 3 + 4x.
    for (size_t i = 0; i + 1 < m_c.size(); ++i)
        d.m_c[i] = static_cast<float>(i + 1) * m_c[i + 1];
    return d;
}

float Polynomial::evaluate(float x) const
{
    if (m_c.empty())
        return 0.0f;
    // Horner's scheme, from the highest power down: 1 + 2x + 3x^2 at x = 2 goes 3, then 3 * 2 + 2
    // = 8, then 8 * 2 + 1 = 17.
    float value = m_c.back();
    for (size_t i = m_c.size() - 1; i-- > 0;)
        value = value * x + m_c[i];
    return value;
}

float signedPow(float a, float b)
{
    if (a < 0.0f)
        return -std::pow(-a, b);
    return std::pow(a, b);
}

void findRealRoots(const Polynomial& polynomial, std::vector<float>& roots)
{
    // Dropping zero leading coefficients keeps the divisions by c[d] below away from zero. An
    // empty polynomial starts at -1 and returns without roots.
    int d = polynomial.size() - 1;
    while (d > 0 && polynomial.coefficient(d) == 0.0f)
        --d;
    if (d < 1 || d > 3)
        return;
    const std::vector<float>& c = polynomial.coefficients();
    if (d == 1) {
        roots.push_back(-c[0] / c[1]);
        return;
    }
    if (d == 2) {
        float discriminant = c[1] * c[1] - 4.0f * c[2] * c[0];
        if (discriminant < 0.0f)
            return;
        // A discriminant this close to zero counts as a double root, which is appended once.
        if (discriminant < 0.00001f) {
            roots.push_back(-c[1] / (2.0f * c[2]));
            return;
        }
        float root = std::sqrt(discriminant);
        roots.push_back((-root - c[1]) / (2.0f * c[2]));
        roots.push_back((root - c[1]) / (2.0f * c[2]));
        return;
    }
    // Cardano: x = y - c2 / (3 c3) leaves y^3 + p y + q.
    Polynomial s = Polynomial::linear(-c[2] / (3.0f * c[3]), 1.0f);
    Polynomial q = Polynomial::constant(c[0]);
    q.addAssign(s.scaled(c[1]));
    q.addAssign(Polynomial::product(s.scaled(c[2]), s));
    q.addAssign(Polynomial::product(Polynomial::product(s.scaled(c[3]), s), s));
    // The formulas below assume a leading coefficient of 1.
    q = q.scaled(1.0f / q.coefficient(q.size() - 1));
    float p = q.coefficient(1);
    float q0 = q.coefficient(0);
    float h = p * c_third;
    float l = q0 * 0.5f;
    float m = -q0 * 0.5f;
    float discriminant = h * h * h + l * l;
    // One real root. For x^3 - 8, p is 0 and q0 is -8, so the discriminant is 16 and y is the cube
    // root of 8 plus that of 0, about 2.
    if (discriminant > 1e-10f) {
        float root = std::sqrt(discriminant);
        float y = signedPow(m + root, c_third) + signedPow(m - root, c_third);
        roots.push_back(s.evaluate(y));
        return;
    }
    // Three real roots, with repeated ones listed each time: x^3 - 3x + 2 gives about -2, 1, 1.
    // For a negative discriminant u and v are conjugates, so the imaginary parts cancel up to
    // rounding and only the real parts are used.
    Complex root = std::sqrt(Complex(discriminant, 0.0f));
    Complex u = signedPow(Complex(m, 0.0f) + root, c_third);
    Complex v = signedPow(Complex(m, 0.0f) - root, c_third);
    Complex w(0.0f, std::sqrt(3.0f));
    Complex y1 = u + v;
    Complex half = -(u + v) / 2.0f;
    Complex turn = (u - v) / 2.0f * w;
    roots.push_back(s.evaluate(y1.real()));
    roots.push_back(s.evaluate((half - turn).real()));
    roots.push_back(s.evaluate((half + turn).real()));
}

} // namespace tovi::kov2

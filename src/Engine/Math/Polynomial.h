/*
 * Polynomials in one variable with float coefficients, and the real roots of
 * those of degree 1 to 3. Curves build their segments from them; the bots'
 * aiming solves a cubic:
 *
 *     std::vector<float> roots;
 *     findRealRoots(Polynomial::cubic(0, -1, 0, 1), roots);   // x^3 - x: 1, 0, -1
 *
 * Coefficients are kept in ascending powers; a polynomial may be empty (its
 * value is 0). All arithmetic is single precision.
 */
#pragma once

#include <cstddef>
#include <vector>

namespace tovi::kov2 {

class Polynomial {
public:
    Polynomial() = default;

    // n + 1 coefficients, all 0.
    static Polynomial zero(int n);
    static Polynomial constant(float c0);
    static Polynomial linear(float c0, float c1);
    static Polynomial quadratic(float c0, float c1, float c2);
    static Polynomial cubic(float c0, float c1, float c2, float c3);

    int size() const { return static_cast<int>(m_c.size()); }
    float coefficient(int i) const { return m_c[static_cast<size_t>(i)]; }
    const std::vector<float>& coefficients() const { return m_c; }

    Polynomial scaled(float x) const;
    // Adds the common coefficients; a longer other also lends its extra ones.
    void addAssign(const Polynomial& other);
    void multiplyAssign(const Polynomial& other);
    static Polynomial product(const Polynomial& p, const Polynomial& q);
    // p(q(x)).
    static Polynomial compose(const Polynomial& p, const Polynomial& q);
    // One coefficient gives the constant 0, never an empty polynomial.
    Polynomial derivative() const;
    float evaluate(float x) const;

private:
    std::vector<float> m_c;
};

// -((-a)^b) for negative a, so that odd roots of negative numbers stay real.
float signedPow(float a, float b);

// Appends the real roots of a polynomial of degree 1 to 3 (vanishing leading
// coefficients dropped) to roots; other degrees append nothing.
void findRealRoots(const Polynomial& polynomial, std::vector<float>& roots);

} // namespace tovi::kov2

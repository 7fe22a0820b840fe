#include "Engine/Math/Mat4.h"

#include "Engine/Math/MathUtil.h"

#include <cmath>
#include <cstring>

namespace tovi::kov2 {

namespace {

// A row of four floats in one register. The products below add in the
// order of the element-wise formulas (x0 b0 + x1 b1 + x2 b2, then + b3),
// so each lane gives the same bits as the scalar sum.
typedef float Row __attribute__((vector_size(16)));

Row loadRow(const Mat4& m, int i)
{
    Row r;
    std::memcpy(&r, m.m[i], sizeof r);
    return r;
}

// Row i of a.R times b's first three rows (b's column 3 comes along).
Row rotatedRow(const Mat4& a, int i, const Row& b0, const Row& b1, const Row& b2)
{
    return a.m[i][0] * b0 + a.m[i][1] * b1 + a.m[i][2] * b2;
}

void storeRotation(Mat4& target, const float r[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            target.m[i][j] = r[i][j];
}

// The identity turned by degrees about the axis that is neither a nor b,
// so that axis a turns toward axis b.
void setAxisRotation(Mat4& target, float degrees, int a, int b)
{
    float s = 0.0f, c = 0.0f;
    safeSinCos(degrees * c_degToRad, s, c);
    target.setIdentity();
    target.m[a][a] = c;
    target.m[a][b] = s;
    target.m[b][a] = -s;
    target.m[b][b] = c;
}

// Rotation about a unit axis in the row-vector convention (the transpose of
// the column-vector form), matching setRotationX and setRotationY.
void axisRotation(float r[3][3], const Vec3& a, float radians)
{
    float s = 0.0f, c = 0.0f;
    safeSinCos(radians, s, c);
    float t = 1.0f - c;
    r[0][0] = c + t * a.x * a.x;
    r[0][1] = t * a.x * a.y + s * a.z;
    r[0][2] = t * a.x * a.z - s * a.y;
    r[1][0] = t * a.y * a.x - s * a.z;
    r[1][1] = c + t * a.y * a.y;
    r[1][2] = t * a.y * a.z + s * a.x;
    r[2][0] = t * a.z * a.x + s * a.y;
    r[2][1] = t * a.z * a.y - s * a.x;
    r[2][2] = c + t * a.z * a.z;
}

} // namespace

void Mat4::setRows(const Vec4& r0, const Vec4& r1, const Vec4& r2, const Vec4& r3)
{
    const Vec4* rows[] = {&r0, &r1, &r2, &r3};
    for (int i = 0; i < 4; ++i) {
        m[i][0] = rows[i]->x;
        m[i][1] = rows[i]->y;
        m[i][2] = rows[i]->z;
        m[i][3] = rows[i]->w;
    }
}

void Mat4::setIdentity()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

const Mat4& Mat4::identity()
{
    static const Mat4 c_identity = [] {
        Mat4 id;
        id.setIdentity();
        return id;
    }();
    return c_identity;
}

void Mat4::setRotationIdentity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

void Mat4::setAxes(const Vec3& x, const Vec3& y, const Vec3& z)
{
    setRows(Vec4(x, 0.0f), Vec4(y, 0.0f), Vec4(z, 0.0f), Vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

void Mat4::setTranspose(const Mat4& src)
{
    Mat4 t;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t.m[i][j] = src.m[j][i];
    *this = t;
}

void Mat4::transpose() { setTranspose(*this); }

void Mat4::setRotationProduct(const Mat4& a, const Mat4& b)
{
    // Every input is read before anything is stored: this may be a or b.
    const Row b0 = loadRow(b, 0), b1 = loadRow(b, 1), b2 = loadRow(b, 2);
    Row r[3] = {rotatedRow(a, 0, b0, b1, b2), rotatedRow(a, 1, b0, b1, b2), rotatedRow(a, 2, b0, b1, b2)};
    for (int i = 0; i < 3; ++i) {
        r[i][3] = m[i][3];
        std::memcpy(m[i], &r[i], sizeof r[i]);
    }
}

void Mat4::setProduct(const Mat4& a, const Mat4& b)
{
    // The bone and object passes make these by the thousand a frame.
    const Row b0 = loadRow(b, 0), b1 = loadRow(b, 1), b2 = loadRow(b, 2), b3 = loadRow(b, 3);
    Row r[4] = {rotatedRow(a, 0, b0, b1, b2), rotatedRow(a, 1, b0, b1, b2), rotatedRow(a, 2, b0, b1, b2),
                rotatedRow(a, 3, b0, b1, b2) + b3};
    r[0][3] = r[1][3] = r[2][3] = 0.0f;
    r[3][3] = 1.0f;
    std::memcpy(m, r, sizeof m);
}

Mat4& Mat4::operator*=(const Mat4& other)
{
    Mat4 copy = *this;
    setProduct(copy, other);
    return *this;
}

void Mat4::setProduct4x4(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    *this = r;
}

void Mat4::setInverseOrthonormal(const Mat4& src)
{
    Mat4 r;
    Vec3 t = src.getTranslation();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = src.m[j][i];
        r.m[i][3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j)
        r.m[3][j] = -dot(t, src.getRow(j));
    r.m[3][3] = 1.0f;
    *this = r;
}

void Mat4::inverseOrthonormalInPlace() { setInverseOrthonormal(*this); }

void Mat4::addTranslation(const Vec3& v)
{
    m[3][0] += v.x;
    m[3][1] += v.y;
    m[3][2] += v.z;
}

void Mat4::scale(const Vec3& v)
{
    for (int i = 0; i < 4; ++i) {
        m[i][0] *= v.x;
        m[i][1] *= v.y;
        m[i][2] *= v.z;
    }
}

void Mat4::setRotationX(float degrees) { setAxisRotation(*this, degrees, 1, 2); }
void Mat4::setRotationY(float degrees) { setAxisRotation(*this, degrees, 2, 0); }
void Mat4::setRotationZ(float degrees) { setAxisRotation(*this, degrees, 0, 1); }

void Mat4::rotateY(float degrees)
{
    Mat4 r;
    r.setRotationY(degrees);
    setRotationProduct(*this, r);
}

void Mat4::rotateAroundAxis(const Vec3& axis, float radians)
{
    if (radians == 0.0f)
        return;
    Vec3 a = axis;
    a.normalize();
    Mat4 r;
    r.setIdentity();
    float rot[3][3];
    axisRotation(rot, a, radians);
    storeRotation(r, rot);
    setRotationProduct(*this, r);
}

void Mat4::setRotationYawPitchRoll(const Vec3& v)
{
    setRotationIdentity();
    // Each axis is read after the previous rotation.
    rotateAroundAxis(getRow(1), v.x);
    rotateAroundAxis(getRow(0), v.y);
    rotateAroundAxis(getRow(2), v.z);
}

void Mat4::removeRoll()
{
    Vec3 right(m[0][0], 0.0f, m[0][2]);
    right.normalize();
    Vec3 up = cross(getRow(2), right);
    up.normalize();
    Vec3 forward = cross(right, up);
    forward.normalize();
    setRow(0, right);
    setRow(1, up);
    setRow(2, forward);
}

void Mat4::setLookAt(const Vec3& from, const Vec3& to, const Vec3& up)
{
    setIdentity();
    Vec3 forward = to - from;
    if (forward.length() < c_epsilon)
        return;
    forward.normalize();
    setRow(2, forward);
    float d = dot(forward, up);
    if (std::fabs(d - 1.0f) < c_epsilon || std::fabs(d + 1.0f) < c_epsilon)
        return; // no unique right axis
    Vec3 right = cross(up, forward);
    right.normalize();
    Vec3 newUp = cross(forward, right);
    newUp.normalize();
    setRow(0, right);
    setRow(1, newUp);
    setRow(3, from);
}

namespace {

// The angle of a unit vector from a unit axis, in radians, from its cosine
// and sine: acos of the cosine alone is off by up to a fiftieth of a degree
// next to 0 and 180, which saved rotations would carry. Zero vectors give 90.
float angleFrom(float cosine, float sine)
{
    if (cosine == 0.0f && sine == 0.0f)
        return 0.5f * c_pi;
    return std::atan2(sine, cosine);
}

} // namespace

Vec3 getRotationFromMatrix(const Mat4& m)
{
    Vec3 row0 = m.getRow(0);
    Vec3 f = cross(m.getRow(2), Vec3(0.0f, 1.0f, 0.0f));
    f.normalize();
    float roll = 180.0f - angleFrom(dot(f, row0), cross(f, row0).length()) * c_radToDeg;
    if (m.m[0][1] < 0.0f)
        roll = -roll;

    float pitch = -safeAsin(m.m[2][1]) * c_radToDeg;

    float yaw = 0.0f;
    Vec3 h;
    if (std::fabs(m.m[2][1]) < 0.95f) {
        h = Vec3(m.m[2][0], 0.0f, m.m[2][2]);
        h.normalize();
        yaw = angleFrom(h.z, std::fabs(h.x)) * c_radToDeg;
    } else {
        // Forward close to vertical: the up axis carries the heading.
        h = Vec3(m.m[1][0], 0.0f, m.m[1][2]);
        h.normalize();
        yaw = angleFrom(h.z, std::fabs(h.x)) * c_radToDeg;
        if (pitch < 0.0f)
            yaw += 180.0f;
    }
    if (h.x < 0.0f)
        yaw = 360.0f - yaw;
    if (yaw > 180.0f)
        yaw -= 360.0f;
    if (yaw < -180.0f)
        yaw += 360.0f;
    return Vec3(yaw, pitch, roll);
}

} // namespace tovi::kov2

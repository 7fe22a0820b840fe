/*
 * Fills the record's position and transform, either with a default axis layout or from a matrix
 * the caller supplies.
 */
#include "AIBotActionPlan/DummyInformation.h"

namespace tovi::tw {

DummyInformation::DummyInformation(const kov2::Vec3& position, int32_t ownerSide, int32_t types)
    : Information(nullptr, types, 0.0f, 1.0f, 0.0f), m_position(position), m_ownerSide(ownerSide)
{
    m_transform.setIdentity();
    m_transform.setRow(0, kov2::Vec3(0.0f, 0.0f, 1.0f));
    m_transform.setRow(1, kov2::Vec3(0.0f, 1.0f, 0.0f));
    m_transform.setRow(2, kov2::Vec3(1.0f, 0.0f, 0.0f));
    m_transform.setRow(3, position);
}

// Both are stored as given: the caller must pass the same point in position and in the transform's
// fourth row.
DummyInformation::DummyInformation(const kov2::Vec3& position, const kov2::Mat4& transform, int32_t ownerSide,
                                   int32_t types)
    : Information(nullptr, types, 0.0f, 1.0f, 0.0f), m_position(position), m_transform(transform),
      m_ownerSide(ownerSide)
{
}

} // namespace tovi::tw

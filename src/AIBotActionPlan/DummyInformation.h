/*
 * An information record for a bare position, where a plan must treat a
 * point like an object (the point a scouting bot looks at). It has no AI
 * object, never cools and answers the position, transform and side it was
 * given. Register it with the information manager to hand out its handle:
 *
 *     DummyInformation point(position, side, 0);
 *     uint32_t handle = informationManager->addInformation(&point);
 */
#pragma once

#include <cstdint>

#include "AI/Information.h"
#include "Engine/Math/Mat4.h"

namespace tovi::tw {

class DummyInformation final : public Information {
public:
    // The transform's rows are (0, 0, 1), (0, 1, 0), (1, 0, 0) and the position.
    DummyInformation(const kov2::Vec3& position, int32_t ownerSide, int32_t types);
    DummyInformation(const kov2::Vec3& position, const kov2::Mat4& transform, int32_t ownerSide, int32_t types);

    int32_t getInformationSort() const override { return Dummy; }
    void raise(float, float) override {}
    void update(float) override {}
    float getTemperatureAt(float) const override { return 1.0f; }
    kov2::Vec3 getPosition() const override { return m_position; }
    kov2::Mat4 getTransform() const override { return m_transform; }
    int32_t getOwnerSide() const override { return m_ownerSide; }
    // Moves the point (the transform's fourth row with it).
    void setPosition(const kov2::Vec3& position)
    {
        m_position = position;
        m_transform.setRow(3, position);
    }
    const char* getName() const { return "DummyInformation"; }

private:
    kov2::Vec3 m_position;
    kov2::Mat4 m_transform;
    int32_t m_ownerSide;
};

} // namespace tovi::tw

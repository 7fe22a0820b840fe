/*
 * Bundle: an object assembled from child objects (a hull with turrets and
 * wheels, a building with its parts). Its template (BundleTemplate.h)
 * creates one child per entry when the bundle is built; the bundle passes
 * events and team changes down to them and ignores player input. A part
 * whose template says so is flung off its vehicle when its armor reports
 * it destroyed (event 21), and lives on as a root object.
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"

namespace tovi::kov2::world {

class Bundle : public SimpleObject {
public:
    // The SimpleObject from the template, then its children.
    explicit Bundle(BundleTemplate* objectTemplate);

    void handlePlayerInput(IPlayer*, const io::PlayerInput*, float) override {}
    // To every child first, then the flinging of a destroyed part, then SimpleObject's handling.
    void handleEvent(int32_t type, const void* data) override;
    // The bundle and the children of its template's entries.
    void setTeam(uint8_t team) override;

protected:
    ~Bundle() override = default;

    BundleTemplate* bundleTemplate() const { return static_cast<BundleTemplate*>(m_template); }

private:
    // Detaches the bundle from its vehicle and pushes it away from the vehicle's root.
    void flingOff();
};
static_assert(fitsObjectPool<Bundle>, "Bundle is larger than an object pool element");

} // namespace tovi::kov2::world

/*
 * The AI's dummy object type: a plain world object that scripts make from
 * templates of the class "DummyObject" (class id 9990003), which the AI
 * module registers:
 *
 *     ObjectTemplate.create DummyObject Marker
 *     Object.create Marker
 */
#pragma once

#include <cstdint>

#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"

namespace tovi::tw {

class DummyObjectTemplate final : public kov2::world::SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = 9990003;
    static constexpr const char* c_classIdentifier = "tovi.tw.ai.DummyObject";
    static constexpr const char* c_className = "DummyObject";

    uint32_t getClassId() override { return c_classId; }
    // Only its own class id.
    kov2::world::IObjectTemplate* queryImplementation(uint32_t classId) override;
    kov2::world::IObject* createObject() override;

private:
    ~DummyObjectTemplate() override = default;
};

class DummyObject final : public kov2::world::SimpleObject {
public:
    explicit DummyObject(DummyObjectTemplate* objectTemplate) : SimpleObject(objectTemplate) {}

    // Interface ids 1 and 50040 only.
    kov2::IBase* queryInterface(uint32_t iid) override;

private:
    ~DummyObject() override = default;
};
static_assert(kov2::world::fitsObjectPool<DummyObject>, "DummyObject is larger than an object pool element");

} // namespace tovi::tw

/*
 * Light templates (class 38010, class name "Light"): a SimpleObject template
 * with an ambient colour that level scripts set and the template saves:
 *
 *     ObjectTemplate.create Light Sun
 *     ObjectTemplate.setAmbient 0.3/0.3/0.4
 *
 * Nothing reads the colour yet; the objects are plain simple objects.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"

namespace tovi::kov2::world {

class LightTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = c_classIdLightTemplate;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Light";
    static constexpr const char* c_className = "Light";

    LightTemplate() = default;

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // The SimpleObject lines, then always the ambient colour.
    bool save(IStream* stream) override;

    Vec3 m_ambient{0.25f, 0.25f, 0.25f};

protected:
    ~LightTemplate() override = default;
};

class Light : public SimpleObject {
public:
    explicit Light(LightTemplate* objectTemplate) : SimpleObject(objectTemplate) {}

protected:
    ~Light() override = default;
};

} // namespace tovi::kov2::world

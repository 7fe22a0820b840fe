/*
 * Lens flares: the template (class 38009, class name "LensFlare") describes
 * up to 20 flares and a number of coronas, each with a texture, two sizes,
 * a rotation, two colours and a fade angle factor. Scripts set the counts,
 * make the sprites with initLensFlares and then set each sprite by index:
 *
 *     ObjectTemplate.setLensFlareCount 3
 *     ObjectTemplate.setCoronaCount 2
 *     ObjectTemplate.initLensFlares
 *     ObjectTemplate.setCoronaSize 2/2 1          ; sprite 4
 *
 * Objects register with the lens flare manager and build a lens flare
 * geometry (one quad per sprite); nothing moves or draws them yet. The
 * template cannot be saved as script.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Vector.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObjTemplFx/EffectServices.h"

namespace tovi::kov2::rend {
class ITexture;
class IVertexShader;
} // namespace tovi::kov2::rend

namespace tovi::kov2::world {

class LensFlare;

// One flare or corona of a template; shared by every object of it.
struct FlareSprite {
    InterfacePtr<rend::ITexture> texture;
    std::string name;
    Vec4 colour{255.0f, 255.0f, 255.0f, 255.0f};
    Vec4 colour2{255.0f, 255.0f, 255.0f, 255.0f};
    Vec2 size{1.0f, 1.0f};
    Vec2 size2{1.0f, 1.0f};
    float rotation = 1.0f;
    bool isCorona = false;
    float fadeAngleFactor = 1.0f;
};

class LensFlareTemplate : public SimpleObjectTemplate {
public:
    static constexpr uint32_t c_classId = c_classIdLensFlareTemplate;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.LensFlare";
    static constexpr const char* c_className = "LensFlare";
    static constexpr int32_t c_maxFlares = 20;
    // What the sprite lists may hold: counts beyond it are refused.
    static constexpr int32_t c_maxCount = 1024;

    LensFlareTemplate() = default;

    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    IObject* createObject() override;
    // Fails with a Warning: lens flares are not written as script.
    bool save(IStream* stream) override;

    // Appends totSprites new sprites (flares, then coronas); nothing without counts.
    void initLensFlares();
    // Counts stick once set; refused below 0 or above c_maxCount.
    void setLensFlareCount(int32_t count);
    void setCoronaCount(int32_t count);
    // Flare i, or corona i (sprite numFlares + i); null outside the range or before initLensFlares.
    FlareSprite* flare(int32_t index);
    FlareSprite* corona(int32_t index);
    // Loads "texture/" + name unless the sprite has that name (any letter case).
    static void setSpriteTexture(FlareSprite* sprite, const std::string& name);

    const std::vector<std::unique_ptr<FlareSprite>>& sprites() const { return m_sprites; }
    int32_t m_numFlares = 0;
    int32_t m_numCoronas = 0;
    int32_t m_totSprites = 0;
    bool m_isSun = false;
    float m_flareScaleDistance = 15.0f;
    bool m_enable = true;

protected:
    ~LensFlareTemplate() override = default;

private:
    FlareSprite* sprite(int32_t index);

    std::vector<std::unique_ptr<FlareSprite>> m_sprites;
};

// A lens flare's quads and its vertex shader: built, never drawn yet.
class LensFlareGeom;

class LensFlare : public SimpleObject {
public:
    explicit LensFlare(LensFlareTemplate* objectTemplate);

    void updateInGroup(float, uint32_t) override {}

    LensFlareGeom* getGeometry() const { return m_geometry.get(); }
    const std::vector<FlareSprite*>& sprites() const { return m_sprites; }
    bool isSun() const { return m_isSun; }
    bool isEnabled() const { return m_enable; }
    int32_t getNumFlares() const { return m_numFlares; }
    int32_t getTotSprites() const { return m_totSprites; }

protected:
    ~LensFlare() override;

private:
    InterfacePtr<LensFlareGeom> m_geometry;
    bool m_isSun = false;
    bool m_enable = true;
    int32_t m_numFlares = 0;
    int32_t m_totSprites = 0;
    std::vector<FlareSprite*> m_sprites;
};

class LensFlareGeom : public RefCounted<IBase> {
public:
    static constexpr uint32_t c_vertexFormat = 0x12441;
    // Position, colour and one texture coordinate pair.
    struct Vertex {
        Vec3 position;
        uint32_t colour = 0;
        float u = 0.0f;
        float v = 0.0f;
    };

    LensFlareGeom(LensFlare* owner, int32_t totSprites);

    LensFlare* getOwner() const { return m_owner; }
    const std::vector<Vertex>& vertices() const { return m_vertices; }
    rend::IVertexShader* getShader() const { return m_flareShader; }

    bool m_occlusionQuadVisible = false;
    float m_occlusionQuadWidth = 30.0f;
    float m_occlusionQuadHeight = 30.0f;

protected:
    ~LensFlareGeom() override;

private:
    LensFlare* m_owner;
    std::vector<Vertex> m_vertices;
    rend::IVertexShader* m_flareShader = nullptr;
};

// The lens flares made so far and the global switch (lensFlare.enable).
class LensFlareManager {
public:
    static LensFlareManager& instance();

    void add(LensFlare* flare) { m_flares.push_back(flare); }
    void remove(LensFlare* flare);
    const std::vector<LensFlare*>& flares() const { return m_flares; }

    bool m_enabled = true;

private:
    std::vector<LensFlare*> m_flares;
};

} // namespace tovi::kov2::world

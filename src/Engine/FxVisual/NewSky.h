/*
 * The sky of a level: a sky box around the camera, flat cloud layers above
 * it whose textures scroll, a sun object placed on the sky, and the sun
 * light direction, which is the scene's light direction for the whole
 * renderer. There is one sky (sky()); level scripts build it with the Sky
 * and Cloud commands and Sky.saveAll writes it back as such a script:
 *
 *     Sky.initSky
 *     Sky.addCloud                     ; the new layer is current
 *     Cloud.setSpeed 0.01 0.02
 *     Sky.sunLightDirectionVec 0/0.8/0.6
 *
 * Clearing the world closes the sky (closeSky). The render set-up scrolls
 * the clouds with the frame time (moveClouds) and draws the sky (render)
 * before the scene; without graphics nothing needs the sky but its sun
 * direction, which the world and the render set-up read.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/BlendMode.h"

namespace tovi::kov2::rend {
class IRenderView;
class ITexture;
} // namespace tovi::kov2::rend

namespace tovi::kov2::world {
class IObject;
}

namespace tovi::kov2::fx {

struct CloudLayer {
    std::string name;
    // Identity scaled by the texture scale; row 2 elements 0 and 1 are the texture position.
    Mat4 textureMatrix = Mat4::identity();
    Vec3 speed;
    rend::BlendMode sourceBlend = rend::BMSourceAlpha;
    rend::BlendMode destinationBlend = rend::BMInvSourceAlpha;
    InterfacePtr<IBase> geometry;
    // The geometry keeps a pointer to its matrix: it lives with the layer.
    Mat4 worldMatrix = Mat4::identity();
    float textureScale = 1.0f;
    float height = 0.0f;

    void setTextureScale(float scale);
    void setTexturePosition(float u, float v);
};

class NewSky {
public:
    static constexpr float c_topCloudHeight = 2500.0f;
    static constexpr float c_cloudLayerDistance = 333.0f;

    NewSky();
    ~NewSky();
    NewSky(const NewSky&) = delete;
    NewSky& operator=(const NewSky&) = delete;

    // Initialised, layer heights 2500 and 333; the sky box from the geometry
    // template "SkyBox" (a Warning without it), the sky view, the face textures.
    void initSky();
    // A new current layer below the others; its geometry from "Cloud" (a Warning without it).
    void addCloud();
    int32_t getCloudCount() const { return static_cast<int32_t>(m_layers.size()); }
    // Removes the current layer; the newest left becomes current.
    void removeCloud();
    void removeAll();
    // Layers, the sun object, the sky box and the view go; offsets and names stay.
    void closeSky();
    void setCloudFog(int32_t fog) { m_cloudFog = fog; }
    int32_t getCloudFog() const { return m_cloudFog; }
    void setSkyHeightOffset(float offset) { m_skyHeightOffset = offset; }
    void setCloudLayerDistance(float distance);
    void setTopCloudHeight(float height);
    // Every layer's texture position: amount x (rand() % 1000) / 1000, twice.
    void setRandomTexturePositions(float amount);
    void setRotationAngle(float degrees) { m_rotationAngle = degrees; }
    // The newest layer of the name becomes current; no match changes nothing.
    void selectCloudByName(const std::string& name);
    void setTextureName(const std::string& name) { m_textureName = name; }
    // The script of the sky; false (writing nothing) before initSky.
    bool buildScript(std::string& text) const;
    bool saveAll(const std::string& fileName) const;
    // The world object of the name shows the sun; a Warning when there is none.
    void setSun(const std::string& objectName);
    // The camera's forward axis.
    void setSunLightDirectionFromCamera();
    void setSunLightDirection(const Vec3& direction);
    const Vec3& getSunLightDirection() const { return m_sunLightDirection; }
    // The faces up, down, front, back, left and right, loaded by the next initSky.
    void setSkyTextures(const std::array<std::string, 6>& names);
    // Scrolls every layer's texture by its speed.
    void moveClouds(float seconds);
    // The sky box around the view's camera, then the cloud layers above it;
    // nothing without a sky box. A null view is the render view.
    void render(rend::IRenderView* view);

    CloudLayer* getCurrentLayer() const { return m_current; }
    // Newest first.
    const std::vector<std::unique_ptr<CloudLayer>>& layers() const { return m_layers; }
    bool isInitialised() const { return m_initialised; }
    float getTopCloudHeight() const { return m_topCloudHeight; }
    float getCloudLayerDistance() const { return m_cloudLayerDistance; }
    float getSkyHeightOffset() const { return m_skyHeightOffset; }
    float getRotationAngle() const { return m_rotationAngle; }
    const std::string& getTextureName() const { return m_textureName; }
    const std::string& getSunName() const { return m_sunName; }
    world::IObject* getSunObject() const;
    IBase* getSkyBox() const { return m_skyBox.get(); }
    rend::IRenderView* getSkyView() const { return m_skyView.get(); }
    const std::string& getFaceTextureName(int face) const { return m_faceTextureNames[face]; }

private:
    void assignHeights();
    void loadFaceTextures();
    void renderSkyBox();
    void renderClouds();

    std::string m_textureName;
    CloudLayer* m_current = nullptr;
    int32_t m_cloudFog = 0;
    // Newest first.
    std::vector<std::unique_ptr<CloudLayer>> m_layers;
    float m_topCloudHeight = 0.0f;
    float m_cloudLayerDistance = 0.0f;
    float m_skyHeightOffset = 0.0f;
    float m_rotationAngle = 0.0f;
    Vec3 m_sunLightDirection{0.0f, 0.707f, 0.707f};
    // By id: the world may destroy the object first.
    uint32_t m_sunId = 0;
    bool m_initialised = false;
    std::string m_sunName;
    float m_randomTexturePosition = 0.0f;
    InterfacePtr<rend::IRenderView> m_skyView;
    InterfacePtr<IBase> m_skyBox;
    // The sky box geometry keeps a pointer to it.
    Mat4 m_skyBoxMatrix = Mat4::identity();
    std::array<std::string, 6> m_faceTextureNames;
    std::array<InterfacePtr<rend::ITexture>, 6> m_faceTextures;
};

// The one sky of the program; made at start and kept to the end.
NewSky* sky();

} // namespace tovi::kov2::fx

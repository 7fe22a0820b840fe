// The sub-shader builder of the patch terrain ("PatchTerrain" to the shader
// manager): builds the water sub-shaders and holds the water's look, which
// the "Water" console settings change: two scrolling texture layers, a
// normal map, the specular sun highlight and the render method (0 two passes
// with specular light, 1 one pass, 2 one plain layer).
#pragma once

#include <map>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Math/Vector.h"
#include "Engine/Rend/IShader.h"

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::geom {

class PatchShaderBuilder;

// A water sub-shader; it keeps its builder alive.
class PatchTerrainShader final : public RefCounted<rend::IShader> {
public:
    PatchTerrainShader(PatchShaderBuilder* builder, const std::string& name);

    int getNumPasses() override;
    void beginPass(int) override {}
    void endPass(int) override {}
    bool isTransparent() override { return false; }

protected:
    ~PatchTerrainShader() override;

private:
    PatchShaderBuilder* m_builder;
    std::string m_name;
};

class PatchShaderBuilder final : public RefCounted<rend::ISubShaderBuilder> {
public:
    static constexpr uint32_t c_classId = 2465753167;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.SubShaderBuilder.Patch";
    // The settings interface the "Water" commands look for.
    static constexpr uint32_t c_iidSettings = 3954129913;

    PatchShaderBuilder();

    IBase* queryInterface(uint32_t iid) override;

    std::string getName() override { return "PatchTerrain"; }
    bool beginSubShader(const std::string& name, const std::string& variant) override;
    rend::IShader* endSubShader() override;
    void setString(const std::string&, const std::string&) override {}
    void setFloat(const std::string&, float) override {}
    void setInteger(const std::string&, int) override {}
    void setBool(const std::string&, bool) override {}
    void setVector(const std::string&, const Vec4&) override {}

    void reset();
    void forgetShader(const std::string& name, PatchTerrainShader* shader);

    // The water pass: beginWater pushes the states, advances the scroll
    // clocks and returns the reflection matrix; each pass is set up by
    // setupPass (false: the pass cannot be drawn and is skipped); endWater
    // pops the states.
    Mat4 beginWater(rend::IRenderView* view, float waterLevel, bool useATIWin98Fix = false);
    int getPassCount() const { return m_renderMethod == 0 ? 2 : 1; }
    // The normal map's mipmap bias in the specular pass: sharper close to the water.
    static float specularMipmapBias(float cameraAboveWater);
    rend::ITexture* getSpecularTexture() const { return m_specularTexture.get(); }
    bool setupPass(int index);
    void endPass(int) {}
    void endWater();
    const Mat4& getLayerMatrix(int layer) const { return m_layerMatrix[layer]; }
    float getCameraHeightAboveWater() const { return m_cameraAboveWater; }
    // The scroll clocks are shared by every builder of the process.
    static void resetScrollClocks();

    void setSpecularStreakFactor(float v);
    float getSpecularStreakFactor() const { return m_specularStreakFactor; }
    void setLightDirection(const Vec3& v);
    const Vec3& getLightDirection() const { return m_lightDirection; }
    void setFrameTime(float v) { m_frameTime = v; }
    float getFrameTime() const { return m_frameTime; }
    // Zero vectors stay zero.
    static Vec2 normalisedDirection(const Vec2& v);
    // Only with texture coordinate generation, cube maps and dot-product blending.
    void setSpecularEnable(bool v);
    bool getSpecularEnable() const { return m_specularEnable; }
    // 0, 1 and 2 only.
    void setRenderMethod(int32_t v);
    int32_t getRenderMethod() const { return m_renderMethod; }
    void setTexLayer1(const std::string& name);
    void setTexLayer2(const std::string& name);
    void setNormalmap(const std::string& name);

    float tileLayer1 = 1.0f, tileLayer2 = 1.0f, tileNormalmap = 1.0f;
    float scrollLayer1 = 0.0f, scrollLayer2 = 0.0f, scrollNormalmap = 0.0f;
    Vec2 scrollDirection1{1.0f, 0.0f}, scrollDirection2{0.0f, 1.0f}, scrollDirectionNormalmap{1.0f, 0.0f};
    bool addBlendEnable = false;
    bool envMapEnable = false;
    Vec3 sunSpecColor{1.0f, 1.0f, 1.0f};
    Vec3 envmapColor{0.4f, 0.4f, 0.4f};
    std::string texLayer1 = "texture/layer1";
    std::string texLayer2 = "texture/layer2";
    std::string normalmap = "texture/normalmap";

protected:
    ~PatchShaderBuilder() override;

private:
    void setLayerStates();
    void loadLayerTextures();
    void rebuildSpecularTexture();
    void setSpecularStates();
    static uint32_t colourOf(const Vec3& colour);

    std::map<std::string, PatchTerrainShader*> m_shaders;
    RefPtr<rend::ITexture> m_layerTexture1;
    RefPtr<rend::ITexture> m_layerTexture2;
    RefPtr<rend::ITexture> m_normalmapTexture;
    // The half-vector cube map of the specular pass, rebuilt when the light
    // direction or the streak factor changes.
    RefPtr<rend::ITexture> m_specularTexture;
    // Layer 1, layer 2, the normal map.
    Mat4 m_layerMatrix[3] = {Mat4::identity(), Mat4::identity(), Mat4::identity()};
    Mat4 m_reflection = Mat4::identity();
    float m_cameraAboveWater = 0.0f;
    bool m_useATIWin98Fix = false;
    std::string m_current;
    std::string m_currentKind;
    Vec3 m_lightDirection;
    float m_specularStreakFactor = 1.0f;
    float m_frameTime = 0.0f;
    bool m_specularEnable = false;
    int32_t m_renderMethod = 1;
};

} // namespace tovi::kov2::geom

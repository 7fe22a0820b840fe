/*
 * The sub-shader builder of standard meshes: registered under the name
 * "StandardMesh", it turns each "StandardMesh" block of a shader file into a
 * StandardMeshShader (the material of a mesh block: texture, transparency
 * and blending, alpha test, lighting with a device material, two-sidedness,
 * environment map, texture fade, depth writes). The mesh drawing brackets
 * the blocks of a pass with the builder's rendering interface:
 *
 *     builder->beginRendering(view, false);   // a state frame, stage set-up
 *     ... per block: shader->beginPass(0); draw; shader->endPass(0);
 *     builder->endRendering();                 // every touched state restored
 *
 * Device materials are shared between shaders with equal materials. The
 * per-instance switches the shaders read live in standardMeshDrawState
 * (IStandardMeshRenderer.h). Main thread only.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IShader.h"
// The device material record comes with the render states.
#include "Engine/Rend/States.h"

namespace tovi::kov2::rend {
class IRenderView;
class ITexture;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class IStandardMeshShaderBuilder : public IBase {
public:
    static constexpr uint32_t c_iid = 0x00bb4075;

    // Brackets the drawing of the meshes of one pass; texturesOnly: the
    // shaders bind their texture and nothing else.
    virtual void beginRendering(rend::IRenderView* view, bool texturesOnly) = 0;
    virtual void endRendering() = 0;
    virtual void reserved1(uint32_t) = 0;
    virtual void reserved2(uint32_t) = 0;
    virtual void reserved3(uint32_t) = 0;
    // The light map of the mesh drawn next (not counted).
    virtual void setLightmapTexture(rend::ITexture* texture) = 0;
    // Off: transparent shaders draw with the opaque states.
    virtual void setTransparencyEnabled(bool on) = 0;
    virtual void setLightmapEnabled(bool on) = 0;
    virtual bool getLightmapEnabled() = 0;

protected:
    ~IStandardMeshShaderBuilder() = default;
};

// The "StandardMesh" builder of the shader manager, or null; no reference added.
inline IStandardMeshShaderBuilder* findStandardMeshShaderBuilder()
{
    return rend::shaderManager != nullptr
               ? queryInterfaceAs<IStandardMeshShaderBuilder>(rend::shaderManager->getBuilder("StandardMesh"))
               : nullptr;
}

// The same builder with a reference of its own, or empty.
inline RefPtr<IStandardMeshShaderBuilder> holdStandardMeshShaderBuilder()
{
    IStandardMeshShaderBuilder* builder = findStandardMeshShaderBuilder();
    if (builder != nullptr)
        builder->addRef();
    return RefPtr<IStandardMeshShaderBuilder>(builder);
}

class StandardMeshShaderBuilder;

// The material of one mesh block, made by the builder from a "StandardMesh" block.
class StandardMeshShader final : public RefCounted<rend::IShader> {
public:
    int getNumPasses() override { return 1; }
    void beginPass(int pass) override;
    void endPass(int pass) override;
    bool isTransparent() override { return m_transparent; }

    // For materials whose texture is made in code rather than named.
    void setTexture(rend::ITexture* texture);

    // What the builder read (tests and the mesh drawing look).
    rend::ITexture* getTexture() const { return m_texture.get(); }
    bool isLit() const { return m_lighting; }
    bool isTwoSided() const { return m_twoSided; }
    bool hasEnvironmentMap() const { return m_environmentMap; }
    bool hasTextureFade() const { return m_textureFade; }
    bool writesDepth() const { return m_depthWrite; }
    uint32_t getSourceBlend() const { return m_sourceBlend; }
    uint32_t getDestinationBlend() const { return m_destinationBlend; }
    int32_t getAlphaRef() const { return m_alphaRef; }
    int32_t getMaterialIndex() const { return m_materialIndex; }
    const std::string& getName() const { return m_name; }

private:
    friend class StandardMeshShaderBuilder;
    StandardMeshShader(StandardMeshShaderBuilder* builder, const std::string& name);
    ~StandardMeshShader() override;
    void applyLit();
    void applyStage1();

    RefPtr<rend::ITexture> m_texture;
    // Cleared when the builder goes first.
    StandardMeshShaderBuilder* m_builder;
    std::string m_name;
    bool m_transparent = false;
    bool m_lighting = true;
    bool m_lightingSpecular = false;
    bool m_twoSided = false;
    bool m_environmentMap = false;
    bool m_textureFade = false;
    bool m_depthWrite = true;
    uint32_t m_sourceBlend = 5;
    uint32_t m_destinationBlend = 6;
    int32_t m_alphaRef = 0;
    int32_t m_materialIndex = -1;
};

class StandardMeshShaderBuilder : public RefCounted<rend::ISubShaderBuilder, IStandardMeshShaderBuilder> {
public:
    static constexpr uint32_t c_classId = 0x02e240c3;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.SubShaderBuilder.StandardMesh";

    StandardMeshShaderBuilder();

    std::string getName() override { return "StandardMesh"; }
    bool beginSubShader(const std::string& name, const std::string& variant) override;
    // The block's shader; never null.
    rend::IShader* endSubShader() override;
    void setString(const std::string& key, const std::string& value) override;
    void setFloat(const std::string& key, float value) override;
    void setInteger(const std::string& key, int value) override;
    void setBool(const std::string& key, bool value) override;
    void setVector(const std::string& key, const Vec4& value) override;

    void beginRendering(rend::IRenderView* view, bool texturesOnly) override;
    void endRendering() override;
    void reserved1(uint32_t) override {}
    void reserved2(uint32_t) override {}
    void reserved3(uint32_t) override {}
    void setLightmapTexture(rend::ITexture* texture) override { m_lightmap = texture; }
    void setTransparencyEnabled(bool on) override { m_transparencyEnabled = on; }
    void setLightmapEnabled(bool on) override { m_lightmapEnabled = on; }
    bool getLightmapEnabled() override { return m_lightmapEnabled; }

    const std::vector<platform::DeviceMaterial>& getMaterials() const { return m_materials; }
    size_t getShaderCount() const { return m_shaders.size(); }

protected:
    ~StandardMeshShaderBuilder() override;

private:
    friend class StandardMeshShader;

    // One key of the block: the type of the value last set and its field.
    struct Entry {
        enum Type { TString, TFloat, TInt, TBool, TVector };
        Type type = TString;
        std::string text;
        float number = 0.0f;
        int32_t integer = 0;
        bool flag = false;
        Vec4 vector;
    };
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    Entry& entry(const std::string& key) { return m_table[key]; }
    bool readBool(const char* key, bool fallback) const;
    float readFloat(const char* key, float fallback) const;
    std::string readString(const char* key) const;
    Vec4 readVector(const char* key, const Vec4& fallback) const;
    int32_t shareMaterial(const platform::DeviceMaterial& material);
    void forget(StandardMeshShader* shader);

    std::map<std::string, Entry, NoCase> m_table;
    RefPtr<rend::ITexture> m_environmentTexture;
    std::vector<StandardMeshShader*> m_shaders;
    std::string m_name;
    std::string m_variant;
    bool m_texturesOnly = false;
    Mat4 m_environmentMatrix;
    bool m_transparencyEnabled = true;
    rend::ITexture* m_lightmap = nullptr;
    bool m_lightmapEnabled = true;
    std::vector<platform::DeviceMaterial> m_materials;
    int32_t m_currentMaterial = -1;
};

} // namespace tovi::kov2::geom

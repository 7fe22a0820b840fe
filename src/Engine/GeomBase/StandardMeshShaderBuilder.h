/*
 * The sub-shader builder of standard meshes as the shader manager knows it:
 * registered under the name "StandardMesh" so that shader files naming it
 * find a builder, and asked by mesh templates for its rendering interface
 * (IStandardMeshShaderBuilder), which the mesh drawing calls around its
 * blocks. It builds no shaders yet: every subshader is refused and the mesh
 * falls back to the manager's default shader; the rendering operations do
 * nothing until meshes are drawn.
 */
#pragma once

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IShader.h"

namespace tovi::kov2::rend {
class IRenderView;
class ITexture;
} // namespace tovi::kov2::rend

namespace tovi::kov2::geom {

class IStandardMeshShaderBuilder : public IBase {
public:
    static constexpr uint32_t c_iid = 0x00bb4075;

    // Brackets the drawing of the meshes of one pass.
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

class StandardMeshShaderBuilder : public RefCounted<rend::ISubShaderBuilder, IStandardMeshShaderBuilder> {
public:
    static constexpr uint32_t c_classId = 0x02e240c3;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.SubShaderBuilder.StandardMesh";

    std::string getName() override { return "StandardMesh"; }
    bool beginSubShader(const std::string&, const std::string&) override { return false; }
    rend::IShader* endSubShader() override { return nullptr; }
    void setString(const std::string&, const std::string&) override {}
    void setFloat(const std::string&, float) override {}
    void setInteger(const std::string&, int) override {}
    void setBool(const std::string&, bool) override {}
    void setVector(const std::string&, const Vec4&) override {}

    void beginRendering(rend::IRenderView*, bool) override {}
    void endRendering() override {}
    void reserved1(uint32_t) override {}
    void reserved2(uint32_t) override {}
    void reserved3(uint32_t) override {}
    void setLightmapTexture(rend::ITexture* texture) override { m_lightmap = texture; }
    void setTransparencyEnabled(bool on) override { m_transparencyEnabled = on; }
    void setLightmapEnabled(bool on) override { m_lightmapEnabled = on; }
    bool getLightmapEnabled() override { return m_lightmapEnabled; }

private:
    rend::ITexture* m_lightmap = nullptr;
    bool m_transparencyEnabled = true;
    bool m_lightmapEnabled = true;
};

} // namespace tovi::kov2::geom

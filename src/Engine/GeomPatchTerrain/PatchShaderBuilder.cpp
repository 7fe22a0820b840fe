#include "Engine/GeomPatchTerrain/PatchShaderBuilder.h"

#include <cmath>
#include <strings.h>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/IRenderer.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_patchShaderBuilderSource = "Engine\\GeomPatchTerrain\\PatchShaderBuilder";

bool sameText(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

} // namespace

PatchTerrainShader::PatchTerrainShader(PatchShaderBuilder* builder, const std::string& name)
    : m_builder(builder), m_name(name)
{
    int count = m_builder->addRef();
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "PatchTerrainShader constructor refCnt:" << count;
}

PatchTerrainShader::~PatchTerrainShader()
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "PatchTerrainShader destructor";
    m_builder->forgetShader(m_name, this);
    m_builder->release();
}

int PatchTerrainShader::getNumPasses() { return m_builder->getRenderMethod() == 0 ? 2 : 1; }

PatchShaderBuilder::PatchShaderBuilder()
{
    setSpecularEnable(true);
    m_renderMethod = m_specularEnable ? 0 : 1;
    reset();
}

PatchShaderBuilder::~PatchShaderBuilder()
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "PatchShaderBuilder destructor m_shaderMap.sz:" << m_shaders.size();
}

IBase* PatchShaderBuilder::queryInterface(uint32_t iid)
{
    if (iid == c_iidSettings)
        return static_cast<rend::ISubShaderBuilder*>(this);
    return RefCounted::queryInterface(iid);
}

bool PatchShaderBuilder::beginSubShader(const std::string& name, const std::string& variant)
{
    if (!sameText(variant, "Mask") && !sameText(variant, "Single") && !sameText(variant, "Water"))
        return false;
    m_current = name;
    m_currentKind = variant;
    return true;
}

rend::IShader* PatchShaderBuilder::endSubShader()
{
    auto it = m_shaders.find(m_current);
    if (it != m_shaders.end()) {
        it->second->addRef();
        return it->second;
    }
    // The map holds no reference: a shader leaves it when its last one goes.
    auto* shader = new PatchTerrainShader(this, m_current);
    m_shaders.emplace(m_current, shader);
    return shader;
}

void PatchShaderBuilder::forgetShader(const std::string& name, PatchTerrainShader* shader)
{
    auto it = m_shaders.find(name);
    if (it == m_shaders.end() || it->second != shader) {
        DebugMessage(DTError, c_patchShaderBuilderSource, __LINE__) << "Couldn't remove PatchTerrainShader from shader list";
        return;
    }
    m_shaders.erase(it);
}

void PatchShaderBuilder::reset()
{
    m_lightDirection = Vec3(0.0f, 0.0f, 0.0f);
    m_frameTime = 0.0f;
}

void PatchShaderBuilder::setSpecularStreakFactor(float v)
{
    // The half-vector cube map it shapes comes with drawing.
    m_specularStreakFactor = v;
}

void PatchShaderBuilder::setLightDirection(const Vec3& v) { m_lightDirection = v; }

Vec2 PatchShaderBuilder::normalisedDirection(const Vec2& v)
{
    Vec2 result = v;
    float length = v.length();
    if (length > 0.0f && std::isfinite(length))
        result = Vec2(v.x / length, v.y / length);
    return result;
}

void PatchShaderBuilder::setSpecularEnable(bool v)
{
    rend::IRenderer* r = rend::renderer;
    if (r == nullptr || !r->supportsTextureCoordinateGeneration() || !r->supportsCubeTextures() ||
        !r->supportsDotProduct3()) {
        DebugMessage(DTLog, c_patchShaderBuilderSource, __LINE__) << "PatchShaderBuilder: Could not use specular water, missing caps!";
        return;
    }
    m_specularEnable = v;
    m_renderMethod = v ? 0 : 1;
}

void PatchShaderBuilder::setRenderMethod(int32_t v)
{
    if (v >= 0 && v <= 2)
        m_renderMethod = v;
}

// The layer textures are loaded when water is drawn; a server keeps the names.
void PatchShaderBuilder::setTexLayer1(const std::string& name)
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "Loading Water LayerTex1 " << name;
    if (!name.empty())
        texLayer1 = name;
}

void PatchShaderBuilder::setTexLayer2(const std::string& name)
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "Loading Water LayerTex2 " << name;
    if (!name.empty())
        texLayer2 = name;
}

void PatchShaderBuilder::setNormalmap(const std::string& name)
{
    DebugMessage(DTDebug, c_patchShaderBuilderSource, __LINE__) << "Loading Water normalmap " << normalmap;
    if (!name.empty())
        normalmap = name;
}

} // namespace tovi::kov2::geom

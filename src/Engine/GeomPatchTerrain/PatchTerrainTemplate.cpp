/*
 * Builds a PatchTerrain from the template's settings, remembers it for the light-map merge and
 * writes the settings out as console lines. createGeometry also refreshes the shader builder, to
 * which the template holds a counted reference until it is replaced or the template is destroyed.
 * save sends the text of saveText to a stream.
 */
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"

#include <sstream>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/IShader.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_patchTerrainTemplateSource = "Engine\\GeomPatchTerrain\\PatchTerrainTemplate";

} // namespace

// A plain pointer that takes no reference. createGeometry sets it on success, and the destructor
// of a template sets it back to null.
PatchTerrain* lastPatchTerrain = nullptr;

PatchTerrainTemplate::~PatchTerrainTemplate()
{
    lastPatchTerrain = nullptr;
    // Gives back the reference taken in createGeometry.
    if (m_shaderBuilder != nullptr)
        m_shaderBuilder->release();
}

IGeometryInstance* PatchTerrainTemplate::createGeometry()
{
    KOV2_PROFILE_SCOPE("PatchTerrainTemplate_createGeometry");
    auto* terrain = new PatchTerrain(this);
    // No adapter here needs front faces drawn from behind.
    m_cullBackFaces = true;
    // On failure the new terrain is released, while lastPatchTerrain and the shader builder keep
    // their earlier values.
    if (!terrain->init()) {
        terrain->release();
        return nullptr;
    }
    lastPatchTerrain = terrain;
    {
        KOV2_PROFILE_SCOPE("PatchTerrainTemplate_getShaderBuilder");
        rend::ISubShaderBuilder* builder =
            rend::shaderManager != nullptr ? rend::shaderManager->getBuilder("PatchTerrain") : nullptr;
        // The new reference is taken before the old one is released: if the manager returns the
        // same builder again, its count can't drop to zero in between.
        if (builder != nullptr)
            builder->addRef();
        if (m_shaderBuilder != nullptr)
            m_shaderBuilder->release();
        m_shaderBuilder = builder;
        // A missing builder is reported, but the terrain is still returned.
        if (m_shaderBuilder == nullptr)
            DebugMessage(DTAssert, c_patchTerrainTemplateSource, 93, "m_shaderBuilder != 0")
                << "m_shaderBuilder != 0";
    }
    return static_cast<IGeometryInstance*>(terrain);
}

std::string PatchTerrainTemplate::saveText()
{
    // Numbers use the stream's default six significant digits, so 1234.5678 is saved as 1234.57.
    std::ostringstream text;
    const Vec3& s = m_waterTexScale;
    text << "GeometryTemplate.create PatchTerrain " << m_name << "\n"
         << "GeometryTemplate.file " << m_file << "\n"
         << "GeometryTemplate.materialMap " << m_materialMap << "\n"
         << "GeometryTemplate.materialSize " << m_materialSize << "\n"
         << "GeometryTemplate.texBaseName " << m_texBaseName << "\n"
         << "GeometryTemplate.detailTexName " << m_detailTexName << "\n"
         << "GeometryTemplate.detailTexScale " << m_detailTexScale << "\n"
         << "GeometryTemplate.texOffsetX " << m_texOffsetX << "\n"
         << "GeometryTemplate.texOffsetY " << m_texOffsetY << "\n"
         << "GeometryTemplate.targetTriCount " << m_targetTriCount << "\n"
         << "GeometryTemplate.worldSize " << m_worldSize << "\n"
         << "GeometryTemplate.yScale " << m_yScale << "\n"
         << "GeometryTemplate.waterLevel " << m_waterLevel << "\n"
         << "GeometryTemplate.waveHeight " << m_waveHeight << "\n"
         << "GeometryTemplate.waterTexName " << m_waterTexName << "\n"
         << "GeometryTemplate.waterTexScale " << s.x << "/" << s.y << "/" << s.z << "\n"
         << "GeometryTemplate.seaFloorLevel " << m_seaFloorLevel << "\n";
    return text.str();
}

bool PatchTerrainTemplate::save(IStream* stream)
{
    std::string text = saveText();
    // A partial write counts as a failure, as does a null stream.
    return stream != nullptr && stream->write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}

} // namespace tovi::kov2::geom

/*
 * Turns the terrain's settings into RoamTerrain instances and into the console text that describes
 * them. createGeometry records each new terrain in a list of plain pointers that owns nothing, so
 * a terrain has to be taken out through forgetTerrain before its memory goes.
 */
#include "Engine/GeomRoamTerrain/RoamTerrainTemplate.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Engine/Core/Profiler.h"
#include "Engine/GeomRoamTerrain/RoamTerrain.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2::geom {

RoamTerrainTemplate::RoamTerrainTemplate()
    : TerrainTemplateBase("material.map", 0, ""), m_worldMatrix(Mat4::identity())
{
}

RoamTerrainTemplate::~RoamTerrainTemplate() = default;

void RoamTerrainTemplate::setWorldSize(float v)
{
    // A console line may give any float; the conversion must stay defined.
    if (!(v == v))
        v = 0.0f;
    // 2147483520 is the largest float below 2^31; 2147483647 would round up to 2^31, which int32_t
    // can't hold.
    v = std::clamp(v, -2147483648.0f, 2147483520.0f);
    m_worldSize = static_cast<int32_t>(v);
}

IGeometryInstance* RoamTerrainTemplate::createGeometry()
{
    KOV2_PROFILE_SCOPE("RoamTerrainTemplate_createGeometry");
    auto* terrain = new RoamTerrain(this);
    m_terrains.push_back(terrain);
    return static_cast<IGeometryInstance*>(terrain);
}

void RoamTerrainTemplate::forgetTerrain(RoamTerrain* terrain)
{
    // Removes every match; a pointer that isn't in the list changes nothing.
    m_terrains.erase(std::remove(m_terrains.begin(), m_terrains.end(), terrain), m_terrains.end());
}

std::string RoamTerrainTemplate::saveText()
{
    std::ostringstream text;
    text << "GeometryTemplate.create RoamTerrain " << m_name << "\n"
         << "GeometryTemplate.file " << m_file << "\n"
         << "GeometryTemplate.targetTriCount " << m_targetTriCount << "\n";
    return text.str();
}

bool RoamTerrainTemplate::save(IStream* stream)
{
    std::string text = saveText();
    // A null stream and a short write both give false.
    return stream != nullptr && stream->write(text.data(), static_cast<uint32_t>(text.size())) == text.size();
}

} // namespace tovi::kov2::geom

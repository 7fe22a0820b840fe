// The light-map merge: every textured patch's colour texture multiplied by
// its light map, the lit textures written under "Merged/" and the shadow
// bits of all patches written into "LightmapShadowBits.lsb".
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomPatchTerrain/Lightmaps.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendTexture/MemTexture.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_mergeSource = "Engine\\GeomPatchTerrain\\PatchTerrainLightSampling";

// A memory texture loaded from the file, when it is 2D of that format.
RefPtr<rend::IMemTexture2D> loadMemTexture(const std::string& name, int32_t format)
{
    RefPtr<rend::IMemTexture2D> texture;
    if (rend::textureManager == nullptr || classManager == nullptr)
        return texture;
    RefPtr<rend::ITextureDesc> info(rend::textureManager->getInfo(name));
    auto* flat = queryInterfaceAs<rend::ITextureDesc2D>(info.get());
    if (flat == nullptr || flat->getFormat() != format || flat->getWidth() <= 0 || flat->getHeight() <= 0)
        return texture;
    texture.reset(static_cast<rend::IMemTexture2D*>(
        classManager->createInstance(rend::c_classIdMemTexture2D, rend::IMemTexture2D::c_iid, nullptr)));
    if (texture.get() == nullptr || !texture->create(flat->getWidth(), flat->getHeight(), 1, format) ||
        !rend::textureManager->loadInto(name, texture.get()))
        texture.reset();
    return texture;
}

// "a/b/tw" -> "a/b" and "tw" (either separator); no folder gives "".
void splitName(const std::string& name, std::string& folder, std::string& file)
{
    const size_t slash = name.find_last_of("/\\");
    folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    file = slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

void PatchTerrain::mergeLightmaps(float brightness, float shadowThreshold, const std::string& workingFolder)
{
    TerrainPalette palette;
    loadTerrainPalette(workingFolder + "Textures/TerrainPalette", palette);
    std::string baseFolder, baseFile;
    splitName(m_template->getTexBaseName(), baseFolder, baseFile);
    const std::string bitsName = workingFolder + (baseFolder.empty() ? std::string() : baseFolder + "/") +
                                 "LightmapShadowBits.lsb";
    RefPtr<INonlinearStream> file(io::fileManager != nullptr ? io::fileManager->open(bitsName, OMCreate, OAWrite, 0)
                                                             : nullptr);
    if (file.get() == nullptr)
        DebugMessage(DTDebug, c_mergeSource, __LINE__) << "Failed to create lightmapbits file!";
    const int32_t perSide = static_cast<int32_t>(m_patchesPerSide);
    const int32_t offsetX = m_template->getTexOffsetX(), offsetZ = m_template->getTexOffsetY();
    const int32_t limitX = offsetX < 0 ? perSide + offsetX : perSide - offsetX;
    const int32_t limitZ = offsetZ < 0 ? perSide + offsetZ : perSide - offsetZ;
    std::vector<uint8_t> record;
    for (int32_t z = std::max(offsetZ, 0); z < limitZ; ++z)
        for (int32_t x = std::max(offsetX, 0); x < limitX; ++x) {
            Patch& patch = m_patches[static_cast<size_t>(x) + (static_cast<size_t>(z) << m_patchShift)];
            const int32_t tx = offsetX < 0 ? x : x - offsetX;
            const int32_t tz = offsetZ < 0 ? z : z - offsetZ;
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "%02dx%02d", tx, tz);
            std::string folder, part;
            splitName(m_template->getTexBaseName() + suffix, folder, part);
            const std::string name = folder + "/" + part;
            RefPtr<rend::IMemTexture2D> light = loadMemTexture(workingFolder + name + "_lgt.tga", rend::TF_P_8);
            RefPtr<rend::IMemTexture2D> colour =
                light.get() != nullptr ? loadMemTexture(workingFolder + name + ".tga", rend::TF_RGB_888)
                                       : RefPtr<rend::IMemTexture2D>();
            if (colour.get() != nullptr) {
                const auto w = static_cast<int32_t>(colour->getWidth()), h = static_cast<int32_t>(colour->getHeight());
                std::vector<uint8_t> lit;
                if (mergePatch(colour->getData(), w, h, light->getData(), static_cast<int32_t>(light->getWidth()),
                               static_cast<int32_t>(light->getHeight()), palette, brightness, shadowThreshold, lit,
                               patch.shadowBits) &&
                    colour->getData() != nullptr) {
                    std::copy(lit.begin(), lit.end(), colour->getData());
                    const std::string merged = folder + "/Merged/" + part + ".tga";
                    if (rend::textureManager != nullptr)
                        rend::textureManager->save(workingFolder + merged, colour.get());
                    DebugMessage(DTInfo, c_mergeSource, __LINE__) << "Saved:" << merged;
                }
            }
            if (file.get() != nullptr) {
                record.clear();
                patch.shadowBits.write(record);
                file->write(record.data(), static_cast<uint32_t>(record.size()));
            }
            DebugMessage(DTDebug, c_mergeSource, __LINE__) << "Save: x,y = " << x << " " << z;
        }
}

void PatchTerrainTemplate::mergeLightmaps(float brightness, float shadowThreshold)
{
    if (lastPatchTerrain == nullptr) {
        DebugMessage(DTError, c_mergeSource, __LINE__) << "mergeLightmaps: no patch terrain has been made";
        return;
    }
    lastPatchTerrain->mergeLightmaps(brightness, shadowThreshold, lightmapWorkingFolder);
}

std::string lightmapWorkingFolder;

} // namespace tovi::kov2::geom

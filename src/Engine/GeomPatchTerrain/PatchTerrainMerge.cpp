// The terrain's side of the light-map tools: the light sampling it hands
// to the tracer, and the template's merge of the traced light maps.
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomPatchTerrain/PatchTerrain.h"
#include "Engine/GeomPatchTerrain/PatchTerrainLightSampling.h"
#include "Engine/GeomPatchTerrain/PatchTerrainTemplate.h"

namespace tovi::kov2::geom {

namespace {

const char* const c_mergeSource = "Engine\\GeomPatchTerrain\\PatchTerrainLightSampling";

} // namespace

ILightSampling* PatchTerrain::createLightSampling()
{
    auto* sampling = new PatchTerrainLightSampling(this, lightmapWorkingFolder);
    if (!sampling->setUp()) {
        sampling->release();
        return nullptr;
    }
    return sampling;
}

bool PatchTerrain::releaseLightSampling(ILightSampling* sampling)
{
    if (sampling == nullptr)
        return false;
    sampling->release();
    return true;
}

void PatchTerrainTemplate::mergeLightmaps(float brightness, float shadowThreshold)
{
    if (lastPatchTerrain == nullptr) {
        DebugMessage(DTError, c_mergeSource, __LINE__) << "mergeLightmaps: no patch terrain has been made";
        return;
    }
    RefPtr<PatchTerrainLightSampling> sampling(new PatchTerrainLightSampling(lastPatchTerrain, lightmapWorkingFolder));
    sampling->merge(brightness, shadowThreshold);
}

std::string lightmapWorkingFolder;

} // namespace tovi::kov2::geom

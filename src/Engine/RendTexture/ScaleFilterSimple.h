/*
 * The average-mipmap filter ("tovi.kov2.rend.ScaleFilter.AverageMipmap"):
 * builds mipmap levels by box averaging, each byte channel on its own,
 * rounded down. generateMipmaps computes every level from level 0. Formats:
 * RGB 888, ARGB 8888 and the one-byte formats (alpha, luminance, palette).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Rend/ITexture.h"

namespace tovi::kov2::rend {

class ScaleFilterSimple final : public RefCounted<IScaleFilter> {
public:
    static constexpr uint32_t c_classId = c_classIdScaleFilterAverageMipmap;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.ScaleFilter.AverageMipmap";

    bool scale(ITexture2D* source, int32_t sourceLevel, ITexture2D* destination, int32_t destinationLevel) override;
    bool generateMipmaps(ITexture2D* texture) override;
};

} // namespace tovi::kov2::rend

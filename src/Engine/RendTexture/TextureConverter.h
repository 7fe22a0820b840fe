/*
 * The standard texture converter ("tovi.kov2.rend.TextureConverter.Standard"):
 * row-by-row conversion between the uncompressed formats, S3TC decoding
 * (DXT1 to RGB 888, ARGB 8888 and RGB 565; DXT3 and DXT5 to ARGB 8888) and
 * a block copy for equal formats and sizes. No swizzling: a job that asks
 * for a swizzled compressed destination is logged and done unswizzled.
 *
 *     TextureConversion job; job.width = 4; ... ;
 *     converter->convert(job);
 */
#pragma once

#include <cstdint>

#include "Engine/Core/ClassIds.h"
#include "Engine/Rend/ITextureDesc.h"

namespace tovi::kov2::rend {

class TextureConverter final : public RefCounted<ITextureConverter> {
public:
    static constexpr uint32_t c_classId = c_classIdTextureConverter;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.TextureConverter.Standard";

    bool convert(const TextureConversion& job) override;
    bool canConvert(int32_t sourceFormat, int32_t destFormat) override;

private:
    bool convertRows(const TextureConversion& job);
    bool decodeDxt1(const TextureConversion& job);
    // DXT3 (explicit alpha) and DXT5 (interpolated alpha), always decoded
    // with the four-colour palette.
    bool decodeDxt35(const TextureConversion& job, bool interpolatedAlpha);
};

// Creates a converter through the class registry, falling back to the
// standard one when the registry has none. The caller owns one reference.
ITextureConverter* createTextureConverter();

} // namespace tovi::kov2::rend

/*
 * Turns a file of surface samples into a light map. load reads and checks the samples; the tracer
 * then alternates getSamples, which copies the next covered samples into its records, and
 * storeResults, which takes the intensities back out of those same records. The two share a note
 * of the last batch, so results have to be stored before the next batch is fetched. Destroying the
 * object spreads the light into unlit texels and saves the picture.
 */
#include "Engine/GeomBase/StandardMeshLightSampling.h"

#include <cmath>
#include <cstring>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/GeomBaseSettings.h"
#include "Engine/Io/SafeStreamUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/RendTexture/MemTexture.h"

namespace tovi::kov2::geom {

// Put directly before the light map's name when saving, so it has to end in its own separator.
std::string lightSamplingWorkingFolder;

namespace {

const char* const c_lightSamplingSource = "Engine\\GeomBase\\StandardMeshLightSampling";
constexpr uint64_t c_sampleBytes = 24;
constexpr int32_t c_dilationPasses = 3;

// getSamples and storeResults both skip by this test; if they disagreed on one texel, each later
// intensity of the batch would land on the wrong texel.
bool isUncovered(const LightSample& sample)
{
    return sample.position.x == 0.0f && sample.position.y == 0.0f && sample.position.z == 0.0f;
}

} // namespace

StandardMeshLightSampling::~StandardMeshLightSampling()
{
    // m_light is filled only by a load that succeeds, so an object whose one load was refused
    // writes nothing.
    if (!m_light.empty())
        writeLightmap();
}

bool StandardMeshLightSampling::refuse(const std::string& path, const std::string& why)
{
    DebugMessage(DTWarning, c_lightSamplingSource, __LINE__)
        << "Error loading standardmesh lightsampling file: " << path << (why.empty() ? "" : ": ") << why;
    return false;
}

bool StandardMeshLightSampling::load(const std::string& baseName, const std::string& lightmapName, IStream* stream)
{
    DebugMessage(DTDebug, c_lightSamplingSource, __LINE__) << "Lightmap name: " << lightmapName;
    m_lightmapName = lightmapName;
    std::string path = baseName + ".samples";
    RefPtr<IStream> opened;
    stream = io::givenOrOpened(stream, path, opened);
    if (stream == nullptr)
        return refuse(path, "");
    int32_t width = 0;
    int32_t height = 0;
    if (!SafeStreamUtil::safeRead(stream, width) || !SafeStreamUtil::safeRead(stream, height))
        return refuse(path, "the file ends in its sizes");
    // The file is its sizes and one sample per texel, nothing more or less.
    if (width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * c_sampleBytes != stream->getBytesLeft())
        return refuse(path, std::to_string(width) + " x " + std::to_string(height) + " samples, but " +
                                std::to_string(stream->getBytesLeft()) + " bytes of them");
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Read into a local first: a read that fails here leaves the earlier samples, sizes and light
    // as they were.
    std::vector<LightSample> samples(count);
    static_assert(sizeof(LightSample) == c_sampleBytes);
    if (!SafeStreamUtil::safeReadBytes(stream, samples.data(), static_cast<uint32_t>(count * c_sampleBytes)))
        return refuse(path, "the file ends in its samples");
    DebugMessage(DTDebug, c_lightSamplingSource, __LINE__) << "loaded light samples file, samples: " << count;
    m_samples = std::move(samples);
    m_width = width;
    m_height = height;
    m_realSampleCount = 0;
    for (const LightSample& sample : m_samples)
        if (!isUncovered(sample))
            ++m_realSampleCount;
    DebugMessage(DTDebug, c_lightSamplingSource, __LINE__) << "m_realSampleCount: " << m_realSampleCount;
    m_light.assign(count, 0);
    m_cursor = 0;
    m_batchStart = 0;
    m_batchCount = 0;
    m_batchRecords = nullptr;
    return true;
}

LightSamplingBlockInfo StandardMeshLightSampling::getBlockInfo(int32_t)
{
    LightSamplingBlockInfo info;
    info.sampleCount = static_cast<int32_t>(m_realSampleCount);
    return info;
}

// Fills at most max records and answers how many; 0 means the samples are used up. With samples A,
// uncovered, B, C and max 2, the first call hands out A and B and leaves the cursor at 3, the
// second hands out C. The records stay the caller's and must live until storeResults has read
// them.
int32_t StandardMeshLightSampling::getSamples(int32_t block, int32_t max, LightSampleRecord* records)
{
    if (block != 0) {
        DebugMessage(DTAssert, c_lightSamplingSource, __LINE__, "block == 0");
        return 0;
    }
    m_batchStart = m_cursor;
    m_batchRecords = records;
    int32_t filled = 0;
    while (m_cursor < m_samples.size() && filled < max && records != nullptr) {
        const LightSample& sample = m_samples[m_cursor++];
        if (isUncovered(sample))
            continue;
        LightSampleRecord& record = records[filled++];
        record = LightSampleRecord();
        record.position = sample.position;
        record.normal = sample.normal;
    }
    m_batchCount = filled;
    return filled;
}

// The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127. NaN counts as unlit.
uint8_t StandardMeshLightSampling::lightValue(float intensity)
{
    // The tracer should keep to 0 to 1; anything else would wrap around the byte.
    float clamped = std::isnan(intensity) ? 0.0f : std::fmin(std::fmax(intensity, 0.0f), 1.0f);
    return static_cast<uint8_t>(clamped * 255.0f);
}

// Walks the samples again from the start of the batch, skipping as getSamples did, so the j-th
// record meets the texel it came from. In the example of A, uncovered, B, the records 0 and 1 go
// to texels 0 and 2.
bool StandardMeshLightSampling::storeResults()
{
    int32_t j = 0;
    for (size_t i = m_batchStart; i < m_samples.size() && j < m_batchCount && m_batchRecords != nullptr; ++i) {
        if (isUncovered(m_samples[i]))
            continue;
        m_light[i] = lightValue(m_batchRecords[j++].intensity);
    }
    return true;
}

// Reads from image and writes to scratch, so a texel lit in this pass does not feed its neighbours
// until the next one. Lit neighbours of 100 and 51 give 151 / 2 = 75. The outermost rows and
// columns are never filled, which also keeps the 3 x 3 window inside the image; an image under 3
// texels wide or high stays unchanged.
void StandardMeshLightSampling::dilate(std::vector<uint8_t>& image, int32_t width, int32_t height,
                                       std::vector<uint8_t>& scratch)
{
    scratch = image;
    auto at = [width](int32_t x, int32_t y) { return static_cast<size_t>(y) * static_cast<size_t>(width) + x; };
    for (int32_t y = 1; y < height - 1; ++y) {
        for (int32_t x = 1; x < width - 1; ++x) {
            if (image[at(x, y)] != 0)
                continue;
            uint32_t sum = 0;
            uint32_t count = 0;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (uint8_t value = image[at(x + dx, y + dy)]; value != 0) {
                        sum += value;
                        ++count;
                    }
            if (count != 0)
                scratch[at(x, y)] = static_cast<uint8_t>(sum / count);
        }
    }
    image = scratch;
}

void StandardMeshLightSampling::writeLightmap()
{
    // Works on a copy because m_light itself serves as the scratch buffer of the passes below.
    std::vector<uint8_t> image = m_light;
    for (int32_t pass = 0; pass < c_dilationPasses; ++pass)
        dilate(image, m_width, m_height, m_light);
    RefPtr<rend::IMemTexture2D> texture(
        classManager != nullptr
            ? static_cast<rend::IMemTexture2D*>(classManager->createInstance(
                  rend::c_classIdMemTexture2D, rend::IMemTexture2D::c_iid, nullptr))
            : nullptr);
    if (texture.get() == nullptr) {
        DebugMessage(DTAssert, c_lightSamplingSource, __LINE__, "memTex != 0");
    } else if (texture->create(m_width, m_height, 1, rend::TF_P_8) && texture->getData() != nullptr) {
        std::memcpy(texture->getData(), image.data(), image.size());
        if (rend::textureManager != nullptr)
            rend::textureManager->save(lightSamplingWorkingFolder + m_lightmapName, texture.get());
    }
    m_light = std::vector<uint8_t>();
    m_samples = std::vector<LightSample>();
}

} // namespace tovi::kov2::geom

/*
 * Turns an engine vertex format word into the slots, component counts, types and byte offsets the
 * device binds. describeVertexLayout has checkVertexFormat refuse undrawable formats, then visits
 * the components in a fixed order with one running offset. Each add appends an element at the
 * current offset, and the offset left at the end is the stride.
 */
#include "Engine/RendPCDX8/DX8VertexLayout.h"

#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::rend {

namespace {

constexpr uint32_t c_position = 0x1;
constexpr uint32_t c_transformed = 0x4;
constexpr uint32_t c_normal = 0x10;
constexpr uint32_t c_diffuse = 0x40;
constexpr uint32_t c_specular = 0x100;
// Read in step with c_blendWeightFloats: index 2 pairs bit 0x800000 with 3 floats. A new weight
// bit needs an entry in both tables and in c_anyBlendWeights.
constexpr uint32_t c_blendWeightBits[] = {0x200000, 0x400000, 0x800000, 0x1000000, 0x20000000};
constexpr uint32_t c_blendWeightFloats[] = {1, 2, 3, 4, 1};
constexpr uint32_t c_anyBlendWeights = 0x200000 | 0x400000 | 0x800000 | 0x1000000 | 0x20000000;

void add(platform::DeviceVertexLayout& layout, uint32_t slot, uint32_t components, uint8_t type, uint32_t offset)
{
    platform::DeviceVertexElement& element = layout.elements[layout.elementCount++];
    element.slot = uint8_t(slot);
    element.components = uint8_t(components);
    element.type = type;
    element.offset = uint16_t(offset);
}

} // namespace

const char* checkVertexFormat(uint32_t vertexFormat)
{
    if (vertexFormat & ~c_vertexFormatDrawableBits)
        return "vertex format with unknown bits";
    bool position = (vertexFormat & c_position) != 0;
    bool transformed = (vertexFormat & c_transformed) != 0;
    // Equal flags mean both bits or neither, so a format that passes has exactly one kind of
    // position.
    if (position == transformed)
        return position ? "vertex format with two positions" : "vertex format without a position";
    if (transformed && (vertexFormat & c_anyBlendWeights))
        return "vertex format with blend weights on a transformed position";
    return nullptr;
}

bool describeVertexLayout(uint32_t vertexFormat, platform::DeviceVertexLayout& layout)
{
    // Clearing first matters because add appends at elementCount; it also leaves a refused format
    // with a default layout.
    layout = platform::DeviceVertexLayout();
    if (checkVertexFormat(vertexFormat) != nullptr)
        return false;
    uint32_t offset = 0;
    if (vertexFormat & c_position) {
        add(layout, platform::DAPosition, 3, platform::DVFloat, offset);
        offset += 12;
    } else {
        add(layout, platform::DAPosition, 4, platform::DVFloat, offset);
        layout.transformed = true;
        offset += 16;
    }
    // Several weight bits add up; a slot takes four of them at most, the
    // rest only widen the vertex.
    uint32_t weights = 0;
    for (size_t i = 0; i < sizeof c_blendWeightBits / sizeof c_blendWeightBits[0]; ++i)
        if (vertexFormat & c_blendWeightBits[i])
            weights += c_blendWeightFloats[i];
    // Bits 0x400000 and 0x1000000 together give 2 + 4 = 6 weights: the element gets 4 components,
    // yet the offset moves on by 24 bytes so that the normal is still found.
    if (weights > 0) {
        add(layout, platform::DABlendWeights, weights < 4 ? weights : 4, platform::DVFloat, offset);
        offset += 4 * weights;
    }
    if (vertexFormat & c_normal) {
        add(layout, platform::DANormal, 3, platform::DVFloat, offset);
        offset += 12;
    }
    if (vertexFormat & c_diffuse) {
        add(layout, platform::DADiffuse, 4, platform::DVColour, offset);
        offset += 4;
    }
    if (vertexFormat & c_specular) {
        add(layout, platform::DASpecular, 4, platform::DVColour, offset);
        offset += 4;
    }
    for (uint32_t set = 0; set < 4; ++set) {
        uint32_t floats = texCoordFloats(vertexFormat, set);
        if (floats == 0)
            continue;
        add(layout, platform::DATexCoord0 + set, floats, platform::DVFloat, offset);
        offset += 4 * floats;
    }
    layout.stride = offset;
    layout.fvf = getVertexFormatInfo(vertexFormat).fvf;
    return true;
}

} // namespace tovi::kov2::rend

// A cube texture of six memory textures, for the cube readers' tests and
// fuzz targets (the engine's cube textures are the renderer's).
#pragma once

#include <array>
#include <cstdint>

#include "Engine/Core/RefPtr.h"
#include "Engine/RendTexture/MemTexture.h"

namespace halvo::test {

// Holds its faces through RefPtr; getFace and face return plain pointers without adding a
// reference, so they are good for as long as the cube lives.
class MemCubeTexture : public tovi::kov2::RefCounted<tovi::kov2::rend::ITextureCube> {
public:
    MemCubeTexture(int32_t edge, int32_t levels, int32_t format) : m_edge(edge), m_format(format)
    {
        for (auto& face : m_faces) {
            face = tovi::kov2::RefPtr<tovi::kov2::rend::MemTexture>(new tovi::kov2::rend::MemTexture());
            face->create(edge, edge, levels, format);
        }
    }

    uint32_t getKind() override { return c_iid; }
    int32_t getFormat() override { return m_format; }
    uint32_t getFlags() override { return 0; }
    int32_t getUserValue() override { return 0; }
    void setUserValue(int32_t) override {}
    // The constructor creates the six faces with the same arguments, so face 0 answers for them
    // all.
    int32_t getMipLevels() override { return m_faces[0]->getMipLevels(); }
    int32_t updateLod() override { return -1; }
    // An index outside 0 to 5 gives null.
    tovi::kov2::rend::ITexture2D* getFace(int32_t index) override
    {
        return index >= 0 && index < 6 ? m_faces[size_t(index)].get() : nullptr;
    }
    uint32_t getSize() override { return uint32_t(m_edge); }
    void setFace(int32_t, tovi::kov2::rend::ITexture2D*) override {}

    // Gives the concrete type, so tests can reach getData. Unlike getFace it has no range check:
    // index must be 0 to 5.
    tovi::kov2::rend::MemTexture* face(int32_t index) { return m_faces[size_t(index)].get(); }

private:
    int32_t m_edge;
    int32_t m_format;
    std::array<tovi::kov2::RefPtr<tovi::kov2::rend::MemTexture>, 6> m_faces;
};

} // namespace halvo::test

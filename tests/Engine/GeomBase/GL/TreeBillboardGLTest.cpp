// Tree billboards generated on the GL renderer: every slice of the demo
// tree's strip shows the tree, and shows what the mesh looks like drawn
// straight to the window from the slice's side.
#include <gtest/gtest.h>

#include "Engine/RendPCOpenGL/GLWindowFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/MeshStageValues.h"
#include "Engine/GeomBase/TreeMesh.h"
#include "Engine/GeomBase/TreeMeshTemplate.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/RendMisc/RenderView.h"
#include "support/DiskFiles.h"
#include "support/Generator.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::geom;
using namespace tovi::kov2::rend;

// The engine's modules (the tree renderer, the texture manager) are started
// once for this program by the animated mesh tests' environment.
namespace treebillboardgltest {

// The strip holds the slices side by side, so it is 8 x 32 = 256 pixels wide and 64 high. The
// comparison walks a slice in 8-pixel steps, so the slice width and height must stay multiples of
// 8 or the last cells would run over the edge.
constexpr uint32_t c_sliceWidth = 32;
constexpr uint32_t c_sliceHeight = 64;
constexpr uint32_t c_sliceCount = 8;

// An image as rows of ARGB pixels, top row first.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    // Does no range check; the test compares the strip's size with the expected one before it
    // indexes.
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// A 32-bit uncompressed Targa file as the texture manager saves it.
Picture readTarga(const std::string& bytes)
{
    // Every rejected input gives a 0 x 0 picture, which the caller's size check then reports.
    Picture p;
    // The fixed header is 18 bytes; byte 2 is the image type (2 is uncompressed true colour) and
    // byte 16 the bits per pixel.
    if (bytes.size() < 18 || bytes[2] != 2 || uint8_t(bytes[16]) != 32)
        return p;
    // Sizes are stored low byte first. The casts through uint8_t keep a byte of 0x80 or more from
    // being sign-extended into the upper bits.
    auto u16 = [&bytes](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
    p.width = u16(12);
    p.height = u16(14);
    const bool topFirst = (uint8_t(bytes[17]) & 0x20) != 0;
    // Byte 0 gives the length of an optional identification field between the header and the
    // pixels.
    const size_t start = 18 + uint8_t(bytes[0]);
    if (bytes.size() < start + size_t(p.width) * p.height * 4)
        return Picture();
    p.pixels.resize(size_t(p.width) * p.height);
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            // Without the top-first bit the file starts with the bottom row: in a picture 64 high,
            // row 0 is then read from file row 63.
            const size_t row = topFirst ? y : p.height - 1 - y;
            const char* q = bytes.data() + start + (row * p.width + x) * 4;
            // The file stores blue, green, red, alpha; packed this way blue lands in the lowest
            // byte, as ARGB needs.
            p.pixels[size_t(y) * p.width + x] = uint32_t(uint8_t(q[0])) | uint32_t(uint8_t(q[1])) << 8 |
                                                uint32_t(uint8_t(q[2])) << 16 | uint32_t(uint8_t(q[3])) << 24;
        }
    return p;
}

// A pixel's colour times its coverage: what it shows over black.
void premultiplied(uint32_t argb, double out[3])
{
    const double a = double(argb >> 24) / 255.0;
    // Shifts of 16, 8 and 0 give red, green, blue. For 0x80ff0000 the coverage is 128 / 255, so
    // red comes out as 128 and the others as 0.
    for (int c = 0; c < 3; ++c)
        out[c] = double((argb >> (16 - 8 * c)) & 0xff) * a;
}

// The demo tree's mesh and textures in a working folder, the GL window, and
// the tree renderer saving its billboards to "Billboards".
class TreeBillboardGLTest : public halvo::test::GLWindowFixture {
protected:
    TreeBillboardGLTest()
    {
        // The generator's output is a flat run of names and contents in turn, each preceded by its
        // length as eight decimal digits.
        const std::string joined = halvo::test::generatorBytes(
            "files = make_demo.tree_files()\nfiles.update(make_demo.tree_texture_files())\n"
            "data = b''.join(b'%08d' % len(n) + n.encode() + b'%08d' % len(b) + b for n, b in files.items())");
        for (size_t at = 0; at + 8 <= joined.size();) {
            auto piece = [&joined, &at] {
                const size_t length = std::stoul(joined.substr(at, 8));
                std::string s = joined.substr(at + 8, length);
                at += 8 + length;
                return s;
            };
            // The name is read in a statement of its own because the order in which function
            // arguments are evaluated is not fixed; two piece() calls in one argument list could
            // swap name and content.
            const std::string name = piece();
            m_dir.writeFile(name, piece());
        }
        std::filesystem::create_directories(std::filesystem::path(m_dir.path()) / "Billboards");
        openWindow(false);
        m_targa = static_cast<ITextureHandler*>(
            classManager->createInstance(c_classIdTextureHandlerTarga, ITextureHandler::c_iid, nullptr));
        if (m_targa != nullptr && textureManager != nullptr)
            textureManager->addHandler(m_targa);
        m_trees = theTreeRenderer();
        if (m_trees != nullptr) {
            // The tree renderer is shared by the whole program, so its path is kept here and put
            // back by the destructor.
            m_previousPath = m_trees->getBillboardPath();
            m_trees->setBillboardPath("Billboards");
        }
    }
    ~TreeBillboardGLTest() override
    {
        if (m_trees != nullptr)
            m_trees->setBillboardPath(m_previousPath);
        // Textures are unloaded while their handler is still registered and the window still open;
        // only then is the handler removed and released.
        if (textureManager != nullptr) {
            textureManager->unloadAll();
            if (m_targa != nullptr)
                textureManager->removeHandler(m_targa);
        }
        if (m_targa != nullptr)
            m_targa->release();
        closeWindow();
    }

    RefPtr<TreeMeshTemplate> demoTree()
    {
        RefPtr<TreeMeshTemplate> t(new TreeMeshTemplate());
        t->setName("DemoTree");
        t->setFile("demotree");
        t->setBillboard(true);
        t->setBillboardResolution({c_sliceWidth, c_sliceHeight, c_sliceCount});
        return t;
    }

    // The tree drawn straight to the window's corner, seen as generation sees
    // slice i: orthographic, from 2 x its radius away, unlit and white.
    Picture meshFromSide(TreeMeshTemplate& t, uint32_t slice)
    {
        RefPtr<TreeMesh> tree(static_cast<TreeMesh*>(t.createGeometry()));
        RefPtr<RenderView> view(new RenderView());
        view->setViewport(0, 0, int32_t(c_sliceWidth), int32_t(c_sliceHeight));
        view->setNear(0.01f);
        view->setFar(500.0f);
        view->setProjectionType(IRenderView::c_projectionOrthographic);
        // The view spans exactly the billboard's full width and height, so the mesh fills the same
        // frame as its slice.
        view->setOrthoWidth(2.0f * t.getBillboardHalfSize().x);
        view->setOrthoHeight(2.0f * t.getBillboardHalfSize().y);
        BoundingBox bounds = t.getBounds();
        bounds.updateRadius();
        const float r = 2.0f * bounds.radius;
        const float y = bounds.getCenter().y;
        // Each slice is seen from the middle of its 45-degree sector: slice 0 from 22.5 degrees,
        // slice 1 from 67.5, slice 7 from 337.5. Angle 0 lies on +z and grows towards +x.
        const float a = (360.0f / float(c_sliceCount) * (float(slice) + 0.5f)) * 3.14159265f / 180.0f;
        Mat4 camera;
        camera.setLookAt(Vec3(std::sin(a) * r, y, std::cos(a) * r), Vec3(0.0f, y, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        view->setCameraMatrix(camera);
        tree->setScale(Vec3(1.0f, 1.0f, 1.0f));
        tree->setTransform(&Mat4::identity());
        tree->setBrightnessColor(0xFFFFFFFFu);
        m_renderer->setViewport(0, 0, int32_t(c_sliceWidth), int32_t(c_sliceHeight));
        // Opaque black as the background makes the blended result directly comparable with
        // premultiplied().
        m_renderer->clear(CFTarget | CFDepth, 0xff000000u, 1.0f, 0);
        m_renderer->beginFrame();
        States::pushStates();
        States::setLightingEnable(false);
        States::setFogEnable(false);
        States::setCullMode(1);
        States::setDepthWriteEnable(false);
        States::setBlendMode(c_blendSourceAlpha, c_blendInvSourceAlpha);
        // Stage 0 multiplies the texture by the constant factor, and disabling stage 1 ends the
        // chain there.
        States::setColorCombine(0, c_opModulate, c_argTexture, c_argFactor);
        States::setAlphaCombine(0, c_opModulate, c_argTexture, c_argFactor);
        States::setColorCombine(1, c_opDisable, c_argTexture, c_argFactor);
        States::setAlphaCombine(1, c_opDisable, c_argTexture, c_argFactor);
        States::setProjectionMatrix(*view->getProjectionMatrix());
        States::setViewMatrix(*view->getViewMatrix());
        tree->draw(view.get(), nullptr, true);
        States::popStates();
        m_renderer->endFrame();
        Picture p;
        p.width = c_sliceWidth;
        p.height = c_sliceHeight;
        p.pixels.resize(size_t(p.width) * p.height);
        EXPECT_TRUE(device()->readBackBuffer(0, 0, int32_t(p.width), int32_t(p.height), p.pixels.data(), p.width * 4));
        // The colours are already blended over black, so alpha is forced to 255 to keep
        // premultiplied() from darkening them again.
        for (uint32_t& px : p.pixels)
            px |= 0xff000000u;
        m_renderer->setViewport(0, 0, 800, 600);
        return p;
    }

    // Declaration order matters: m_workingFolder is built from m_dir's path, and reverse
    // destruction ends it before m_dir.
    halvo::test::TempDir m_dir;
    halvo::test::WorkingFolder m_workingFolder{m_dir.path()};
    halvo::test::DiskFileManager m_files;
    ITextureHandler* m_targa = nullptr;
    // Borrowed, unlike m_targa: the destructor does not release it.
    ITreeRenderer* m_trees = nullptr;
    std::string m_previousPath;
};

TEST_F(TreeBillboardGLTest, EverySliceShowsTheMeshSeenFromItsSide)
{
    ASSERT_TRUE(m_ready);
    ASSERT_NE(m_trees, nullptr);
    ASSERT_NE(textureManager, nullptr);
    RefPtr<TreeMeshTemplate> t = demoTree();
    // Must exist before the generation call, whose errors it collects.
    halvo::test::MessageCapture messages;
    m_trees->generateBillboard(t.get());
    EXPECT_EQ(messages.texts(DTError), std::vector<std::string>());
    EXPECT_EQ(messages.texts(DTAssert), std::vector<std::string>());
    EXPECT_TRUE(t->getBillboard());
    const Picture strip = readTarga(m_dir.readFile("Billboards/DemoTree.tga"));
    ASSERT_EQ(strip.width, c_sliceWidth * c_sliceCount);
    ASSERT_EQ(strip.height, c_sliceHeight);

    // Each slice against the mesh from its side, in 4 x 8 cells of 8 x 8
    // pixels: the mean colour over black within 8 per channel.
    for (uint32_t slice = 0; slice < c_sliceCount; ++slice) {
        const Picture mesh = meshFromSide(*t, slice);
        // Counts the billboard's own pixels with any alpha, since an empty slice would match an
        // empty mesh. More than 512 of the 2048 must be covered.
        size_t covered = 0;
        for (uint32_t cy = 0; cy < c_sliceHeight; cy += 8)
            for (uint32_t cx = 0; cx < c_sliceWidth; cx += 8) {
                double billboard[3] = {}, drawn[3] = {};
                for (uint32_t y = cy; y < cy + 8; ++y)
                    for (uint32_t x = cx; x < cx + 8; ++x) {
                        // Slice i starts at column i x 32, so slice 3 covers columns 96 to 127.
                        const uint32_t b = strip.at(slice * c_sliceWidth + x, y);
                        covered += (b >> 24) != 0;
                        double pb[3], pm[3];
                        premultiplied(b, pb);
                        premultiplied(mesh.at(x, y), pm);
                        for (int c = 0; c < 3; ++c) {
                            // Dividing by the cell's 64 pixels yields a mean, which forgives small
                            // edge differences: two pixels wrong by a full 255 shift it by 7.97
                            // and pass, three shift it by 11.95 and fail.
                            billboard[c] += pb[c] / 64.0;
                            drawn[c] += pm[c] / 64.0;
                        }
                    }
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(billboard[c], drawn[c], 8.0)
                        << "slice " << slice << ", cell at " << cx << "," << cy << ", channel " << c;
            }
        // The crown and the trunk cover a good part of every slice.
        EXPECT_GT(covered, size_t(c_sliceWidth * c_sliceHeight / 4)) << "slice " << slice;
    }
}

} // namespace treebillboardgltest

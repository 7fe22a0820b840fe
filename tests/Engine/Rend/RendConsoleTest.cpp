// The render module's console objects and value types.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/RendConsole.h"
#include "Engine/Rend/RendTestSupport.h"
#include "Engine/RendNullD/NullDRenderer.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

namespace tovi::kov2 {
// Returns a reference that the caller owns; the fixture gives it back with release() after
// shutdown().
IModule* createModule_Engine_Rend();
}

namespace {

// The module's bindings registered, a console and a null renderer.
class RendConsoleTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the module object, the renderer
    // and the console all exist before init() runs in the body.
    RendConsoleTest()
        : m_module(createModule_Engine_Rend()),
          m_renderer(static_cast<IRenderer*>(createClassInstance<NullDRenderer>(IRenderer::c_iid, nullptr)))
    {
        // A failure here is recorded but does not stop the test, since the fatal ASSERT macros
        // cannot be used in a constructor.
        EXPECT_TRUE(m_module->init());
    }
    ~RendConsoleTest() override
    {
        // This runs while the console and the renderer are still alive; they are destroyed after
        // the body, the console first. The module is a raw pointer, so shutdown() and release()
        // must both be called here, in this order.
        m_module->shutdown();
        m_module->release();
    }
    // What the line printed; an error fails the test.
    std::string run(const std::string& line, LineOutcome expected = LOResult)
    {
        std::string result;
        // A mismatch is recorded without ending the test, and the text is returned all the same.
        // The line and its output are added to the message, as many tests run several lines.
        EXPECT_EQ(m_console.executeLine(line, result, c_totalAccess), expected) << line << " -> " << result;
        return result;
    }

    IModule* m_module;
    halvo::test::ScopedRenderer m_renderer;
    Console m_console{true};
};

TEST_F(RendConsoleTest, DeviceBehaviourReadsNamesInAnyCase)
{
    run("renderer.deviceBehaviour dbmpuredevice");
    EXPECT_EQ(renderer->getDeviceBehaviour(), DBMPureDevice);
    EXPECT_EQ(run("renderer.deviceBehaviour"), "DBMPureDevice");
    // An unknown word leaves the mode as it was.
    run("renderer.deviceBehaviour DBMFast");
    // run() has also checked that the line ended as LOResult, so a bad word is no console error;
    // only the unchanged mode shows that it was refused.
    EXPECT_EQ(renderer->getDeviceBehaviour(), DBMPureDevice);
}

TEST_F(RendConsoleTest, MultiSampleRowsAreRefusedAndReadBack)
{
    MessageCapture capture;
    run("renderer.multiSampleMode MSM4SamplesMultiSampleGaussian");
    EXPECT_TRUE(capture.contains(DTWarning, "Setting multisample mode is not supported!!!!"));
    EXPECT_EQ(run("renderer.multiSampleMode"), "MSMNone");
    // Drops the messages of the set command, so that the warning checked below can only come from
    // reading the prefilter.
    capture.clear();
    EXPECT_EQ(run("renderer.multiSamplePrefilter"), "MSMPrefilterDefault");
    EXPECT_TRUE(capture.contains(DTWarning, "Getting Multisampling prefilters not supported!!!!"));
}

TEST_F(RendConsoleTest, ValueTypesAndTextForms)
{
    struct Row {
        const char* word;
        int32_t mode;
    };
    // Names compare exactly here, unlike those of renderer.deviceBehaviour: "msmnone" gives 65536,
    // the same answer as an empty word, while "MSMNone" gives 1.
    for (const Row& row : {Row{"MSMNone", 1}, Row{"msmnone", 65536}, Row{"MSMPrefilter_ARGB_8888", 32768},
                           Row{"", 65536}, Row{"MSM9SamplesSuperSampleGaussian", 1024}})
        EXPECT_EQ(parseMultiSampleMode(row.word), row.mode) << row.word;
    // Values without a name give an empty string, not null; EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(multiSampleModeName(3), "");
    EXPECT_STREQ(deviceBehaviourModeName(0), "");
    EXPECT_STREQ(textureFormatName(TF_RGB_565), "RGB 565");
    EXPECT_STREQ(textureFormatName(TF_S3TC5), "DXT5");
    EXPECT_STREQ(textureFormatName(11), "Unknown format");
    // TF_D24S8 is a declared format, yet it gets the same text as the number 11, so this text does
    // not prove that a value is invalid.
    EXPECT_STREQ(textureFormatName(TF_D24S8), "Unknown format");
}

TEST_F(RendConsoleTest, RendererRowsAndTheCommandsThatNeverRun)
{
    run("renderer.globalLodPercent 0.5");
    EXPECT_EQ(run("renderer.globalLodPercent"), "0.5");
    run("renderer.drawEnable 0");
    EXPECT_FALSE(renderer->getDrawEnable());
    EXPECT_EQ(run("renderer.getVSyncEnabled"), "0");
    // No renderer has a texture list.
    std::string result;
    // Calls the console directly because run() compares with one exact outcome, while here any
    // outcome but LOResult will do.
    EXPECT_NE(m_console.executeLine("textureList.printNames", result, c_totalAccess), LOResult);
}

TEST_F(RendConsoleTest, AlternativePathWithoutATextureManagerAsserts)
{
    // The test depends on no texture manager being set. The fixture creates none, and one left
    // over from elsewhere would make the check below meaningless, so the test stops here.
    ASSERT_EQ(textureManager, nullptr);
    MessageCapture capture;
    run("textureManager.alternativePath textures/alt");
    // The assert arrives as a captured message and does not end the process; the command itself
    // still finishes as LOResult, which run() checks.
    EXPECT_TRUE(capture.contains(DTAssert, "No active texture manager when trying to set alternative path."));
    // The shader parameters answer zero without a shader manager.
    EXPECT_EQ(run("shaderManager.getFloatParam fog"), "0");
}

} // namespace

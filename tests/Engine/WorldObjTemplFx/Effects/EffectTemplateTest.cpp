// The effect template module and the templates' console vocabulary: class
// names and the command resolution among classes, the lines each template
// saves, the lens flare sprites, the skid-mark settings, the particle switch,
// and the values refused on the way in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/Console.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/WorldObjTemplFx/EffectBundle.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "Engine/WorldObjTemplFx/LensFlare.h"
#include "Engine/WorldObjTemplFx/MeshParticle.h"
#include "Engine/WorldObjTemplFx/SkidMarkStore.h"
#include "Engine/WorldObjTemplFx/SpriteParticle.h"
#include "EffectTestWorld.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::EffectTestWorld;
using halvo::test::linesOf;
using halvo::test::MessageCapture;
using halvo::test::TemplateTestWorld;

namespace {

// The console's answer when the active object or template has no method of that name. It differs
// from the answer for a known method called with too few arguments.
constexpr const char* c_unknown = "Unknown object or method!";

// gtest builds a new fixture, and so a new world, for each test. Within one test the template
// created last stays active from one script or ask call to the next, so the order of those calls
// matters.
class EffectTemplateTest : public ::testing::Test {
protected:
    // The saved lines of the named template.
    static std::vector<std::string> saved(const std::string& name)
    {
        // The lookup by name is made on each call, so the lines show the template as it is now,
        // also after it was deleted and created again under the same name.
        return linesOf(TemplateTestWorld::saved(objectTemplateManager->getTemplateByName(name)));
    }

    // Its destructor sets particlesDisabled back to false and clears the intensity scale source,
    // so a test may leave the particle switch off.
    EffectTestWorld world;
};

TEST_F(EffectTemplateTest, ClassNamesCreateTheirTemplates)
{
    struct Case {
        const char* className;
        uint32_t classId;
    } cases[] = {{"EffectBundle", 38004}, {"Emitter", 38005}, {"LensFlare", 38009},
                 {"Light", 38010},        {"Particle", 38011}, {"SpriteParticle", 38048}};
    for (const Case& c : cases) {
        // The prefix keeps the template's name apart from its class name: class Emitter gives the
        // template TEmitter.
        std::string name = std::string("T") + c.className;
        EffectTestWorld::script({"ObjectTemplate.create " + std::string(c.className) + " " + name});
        IObjectTemplate* t = objectTemplateManager->getTemplateByName(name);
        // An assertion rather than an expectation, because the next two checks dereference the
        // pointer.
        ASSERT_NE(t, nullptr) << c.className;
        EXPECT_EQ(t->getClassId(), c.classId);
        // All six classes must answer to this one id, and with the template itself.
        EXPECT_EQ(t->queryImplementation(37999), t) << c.className;
    }
    EXPECT_EQ(saved("TSpriteParticle")[0], "ObjectTemplate.create SpriteParticle TSpriteParticle");
}

TEST_F(EffectTemplateTest, OneLineActsOnWhicheverClassIsActive)
{
    // Each create makes its template the active one, so the same timeToLive line reaches a
    // different class each time. The numbers differ from template to template, so a line that
    // landed on the wrong one would show in the checks below.
    EffectTestWorld::script({"ObjectTemplate.create Emitter E", "ObjectTemplate.timeToLive CRD_UNIFORM/1/2/0",
                             "ObjectTemplate.create Particle P", "ObjectTemplate.timeToLive CRD_UNIFORM/3/4/0",
                             "ObjectTemplate.create SpriteParticle S", "ObjectTemplate.timeToLive CRD_NONE/5/0/0",
                             "ObjectTemplate.create EffectBundle B", "ObjectTemplate.timeToLive CRD_NONE/6/0/0"});
    auto* emitter = dynamic_cast<EmitterTemplate*>(objectTemplateManager->getTemplateByName("E"));
    auto* particle = dynamic_cast<ParticleTemplate*>(objectTemplateManager->getTemplateByName("P"));
    auto* sprite = dynamic_cast<SpriteParticleTemplate*>(objectTemplateManager->getTemplateByName("S"));
    auto* bundle = dynamic_cast<EffectBundleTemplate*>(objectTemplateManager->getTemplateByName("B"));
    // CRD_UNIFORM/1/2/0 fills a with 1 and b with 2. The uniform cases are checked through b, the
    // CRD_NONE cases through a.
    EXPECT_EQ(emitter->m_timeToLive.b, 2.0f);
    EXPECT_EQ(particle->m_timeToLive.b, 4.0f);
    EXPECT_EQ(sprite->parameters().timeToLive.a, 5.0f);
    EXPECT_EQ(bundle->m_timeToLive.a, 6.0f);

    // With the Light active, looping finds no method, although the emitter E that has one still
    // exists. setAmbient is found, so its answer is about the missing argument instead.
    EffectTestWorld::script({"ObjectTemplate.create Light L"});
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.looping 1"), c_unknown);
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.setAmbient"), "Too few arguments, the min no of arguments is 1!");
    EXPECT_EQ(EffectTestWorld::ask("Object.occlusionQuadVisible"), c_unknown);
}

TEST_F(EffectTemplateTest, EmitterSavesOnlyWhatDiffersAndTheStartRotation)
{
    EffectTestWorld::script({"ObjectTemplate.create Emitter Plain"});
    // Two lines are written even for an untouched emitter: the template name, empty here but with
    // its trailing space, and startRotation with its default of 1.
    EXPECT_EQ(saved("Plain"), (std::vector<std::string>{"ObjectTemplate.create Emitter Plain",
                                                        "ObjectTemplate.template ",
                                                        "ObjectTemplate.startRotation CRD_NONE/1/0/0"}));
    EffectTestWorld::script({"ObjectTemplate.create Emitter T", "ObjectTemplate.template DemoSpark",
                             "ObjectTemplate.looping 1", "ObjectTemplate.intensity CRD_UNIFORM/10/20/0",
                             "ObjectTemplate.intensityOverTime 0/1|100/0",
                             "ObjectTemplate.relativePositionInUp CRD_NONE/0/5/1",
                             "ObjectTemplate.intensityAtSpeed 20", "ObjectTemplate.isSpawnEffect 1",
                             "ObjectTemplate.rotationalSpeedInUp CRD_NONE/1/0/1"});
    // The lines come in the template's own order, not the script's: IntensityAtSpeed stands before
    // relativePositionInUp although it was set after it. Two names are also saved with a capital
    // that the script did not use. rotationalSpeedInUp CRD_NONE/1/0/1 gets no line, so it counts
    // as no difference.
    std::vector<std::string> expected = {"ObjectTemplate.create Emitter T",
                                         "ObjectTemplate.template DemoSpark",
                                         "ObjectTemplate.looping 1",
                                         "ObjectTemplate.intensity CRD_UNIFORM/10/20/0",
                                         "ObjectTemplate.intensityOverTime 0/1|100/0",
                                         "ObjectTemplate.IntensityAtSpeed 20",
                                         "ObjectTemplate.relativePositionInUp CRD_NONE/0/5/1",
                                         "ObjectTemplate.startRotation CRD_NONE/1/0/0",
                                         "ObjectTemplate.IsSpawnEffect 1"};
    EXPECT_EQ(saved("T"), expected);
    // The saved lines read back to the same text.
    objectTemplateManager->deleteTemplateByName("T");
    // The old template has to be gone first; otherwise its values could stand in for a saved line
    // that failed to read back.
    EffectTestWorld::script(expected);
    EXPECT_EQ(saved("T"), expected);
}

TEST_F(EffectTemplateTest, SpriteParticleSavesItsParticleProperties)
{
    // Headless mode lets a texture name be set without a texture to load. It is switched through a
    // global function, so the last line of the test turns it off again.
    rend::setHeadless(true);
    EffectTestWorld::script({"ObjectTemplate.create SpriteParticle Fresh"});
    EXPECT_EQ(saved("Fresh"), (std::vector<std::string>{"ObjectTemplate.create SpriteParticle Fresh",
                                                        "ObjectTemplate.initRotation CRD_NONE/1/0/0",
                                                        "ObjectTemplate.colorRGBAOverTime "}));
    // Capturing starts here, so the warning check further down covers the template S and not
    // Fresh.
    MessageCapture capture;
    EffectTestWorld::script({"ObjectTemplate.create SpriteParticle S", "ObjectTemplate.timeToLive CRD_NONE/10/5/1",
                             "ObjectTemplate.size CRD_UNIFORM/1/0/0", "ObjectTemplate.srcBlendMode BMSourceAlpha",
                             "ObjectTemplate.destBlendMode BMOne", "ObjectTemplate.useMipMaps 0",
                             "ObjectTemplate.texture smoke", "ObjectTemplate.numAnimationFrames 1",
                             "ObjectTemplate.animationSpeed CRD_NONE/3/0/0",
                             "ObjectTemplate.alphaTestRefOverTime 50/0", "ObjectTemplate.dragOverTime "});
    // Several settings leave no line: timeToLive CRD_NONE/10/5/1, srcBlendMode BMSourceAlpha, a
    // single animation frame and the empty dragOverTime. The animation speed of 3 is missing too
    // while there is only one frame.
    EXPECT_EQ(saved("S"), (std::vector<std::string>{"ObjectTemplate.create SpriteParticle S",
                                                    "ObjectTemplate.size CRD_UNIFORM/1/0/0",
                                                    "ObjectTemplate.texture smoke", "ObjectTemplate.useMipMaps 0",
                                                    "ObjectTemplate.initRotation CRD_NONE/1/0/0",
                                                    "ObjectTemplate.destBlendMode BMOne",
                                                    "ObjectTemplate.colorRGBAOverTime ",
                                                    "ObjectTemplate.alphaTestRefOverTime 50/0"}));
    // Without graphics the name stays and nothing is loaded or warned about.
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.texture"), "smoke");
    EXPECT_TRUE(capture.texts(DTWarning).empty());
    // Blend mode names are read in any case and given back in their own spelling: bmone becomes
    // BMOne. Raising the frame count to 4 also brings out the animation speed set earlier, without
    // setting it again.
    EffectTestWorld::script({"ObjectTemplate.srcBlendMode bmone", "ObjectTemplate.numAnimationFrames 4"});
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.srcBlendMode"), "BMOne");
    std::vector<std::string> lines = saved("S");
    // Counted from the end, so that a line added further up, such as one for the changed
    // srcBlendMode, does not shift the check.
    EXPECT_EQ(lines[lines.size() - 3], "ObjectTemplate.numAnimationFrames 4");
    EXPECT_EQ(lines[lines.size() - 1], "ObjectTemplate.animationSpeed CRD_NONE/3/0/0");
    rend::setHeadless(false);
}

TEST_F(EffectTemplateTest, MeshParticleSavesItsGeometryWithThePrefix)
{
    EffectTestWorld::script({"ObjectTemplate.create Particle Shell", "ObjectTemplate.mesh rock",
                             "ObjectTemplate.hasResponsePhysics 0", "ObjectTemplate.sizeModifierY 2",
                             "ObjectTemplate.drag CRD_NONE/0/7/1", "ObjectTemplate.alphaOverTime 0/1|100/0"});
    // The 0 set above does not stick: the property still reads 1, and no line is saved for it.
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.hasResponsePhysics"), "1");
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.mesh"), "MRMMesh:rock");
    // The mesh goes out through the geometry command with its prefix. Setting only the Y modifier
    // to 2 saves the whole vector as 0/2/0, and drag CRD_NONE/0/7/1 counts as no difference.
    EXPECT_EQ(saved("Shell"), (std::vector<std::string>{"ObjectTemplate.create Particle Shell",
                                                        "ObjectTemplate.geometry MRMMesh:rock",
                                                        "ObjectTemplate.sizeModifier 0/2/0",
                                                        "ObjectTemplate.alphaOverTime 0/1|100/0"}));
}

TEST_F(EffectTemplateTest, LightSavesItsAmbientAlways)
{
    EffectTestWorld::script({"ObjectTemplate.create Light Sun"});
    // The default ambient is written although nobody set it, and as the last line, which is why
    // back() finds it.
    EXPECT_EQ(saved("Sun").back(), "ObjectTemplate.setAmbient 0.25/0.25/0.25");
    EffectTestWorld::script({"ObjectTemplate.setAmbient 1/0.5/0"});
    EXPECT_EQ(saved("Sun").back(), "ObjectTemplate.setAmbient 1/0.5/0");
}

TEST_F(EffectTemplateTest, EffectBundleSavesMasksAndItsLifeAfterEachChild)
{
    EffectTestWorld::script({"ObjectTemplate.create EffectBundle Empty"});
    // Without children there are neither the rem separators nor a timeToLive line.
    EXPECT_EQ(saved("Empty"), (std::vector<std::string>{"ObjectTemplate.create EffectBundle Empty"}));
    // A mask given without an index goes to the child added last: 1 to Sparks, 16 to Smoke.
    EffectTestWorld::script({"ObjectTemplate.create EffectBundle B", "ObjectTemplate.addTemplate Sparks",
                             "ObjectTemplate.setStartOnEffects 1", "ObjectTemplate.addTemplate Smoke",
                             "ObjectTemplate.setStopOnEffects 16", "ObjectTemplate.minDistanceUnderWaterSurface 2",
                             "ObjectTemplate.addWorkOnMaterial 7", "ObjectTemplate.addWorkOnMaterial 7"});
    EXPECT_EQ(saved("B"), (std::vector<std::string>{
                              "ObjectTemplate.create EffectBundle B", "rem -------------------------------------",
                              "ObjectTemplate.addTemplate Sparks", "ObjectTemplate.setStartOnEffects 1",
                              "ObjectTemplate.timeToLive CRD_NONE/1/0/0", "ObjectTemplate.addTemplate Smoke",
                              "ObjectTemplate.setStopOnEffects 16", "ObjectTemplate.timeToLive CRD_NONE/1/0/0",
                              "rem -------------------------------------",
                              "ObjectTemplate.minDistanceUnderwaterSurface 2", "ObjectTemplate.addWorkOnMaterial 7",
                              "ObjectTemplate.addWorkOnMaterial 7"}));
    auto* bundle = dynamic_cast<EffectBundleTemplate*>(objectTemplateManager->getTemplateByName("B"));
    // Materials are a plain list: adding 7 twice gives two entries and two saved lines.
    EXPECT_EQ(bundle->getMaterialCount(), 2);
    EXPECT_TRUE(bundle->hasMaterial(7));
}

TEST_F(EffectTemplateTest, MaskIndexesOutsideTheChildrenChangeNothing)
{
    std::vector<std::string> lines = {"ObjectTemplate.create EffectBundle Six"};
    for (int i = 0; i < 6; ++i)
        lines.push_back("ObjectTemplate.addTemplate Child" + std::to_string(i));
    // The second argument is the child's index. With six children 0 to 5 are valid, so 5 is the
    // last one taken, while 6 and -1 fall just outside on either side.
    lines.push_back("ObjectTemplate.setStartOnEffects 1 5");
    lines.push_back("ObjectTemplate.setStartOnEffects 1 6");
    lines.push_back("ObjectTemplate.setStopOnEffects 8 -1");
    EffectTestWorld::script(lines);
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.getStartOnEffects 5"), "1");
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.getStartOnEffects"), "1") << "the current child is 5";
    // Reading outside the range answers 0 instead of failing.
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.getStartOnEffects 6"), "0");
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.getStopOnEffects 0"), "0");
}

TEST_F(EffectTemplateTest, LensFlareSpritesAreAddressedByIndex)
{
    MessageCapture capture;
    // Order matters here: sizes, textures and rotations reach sprites that exist only after
    // initLensFlares. The first flare count stands, so the 5 is ignored and the total is 3 + 2 =
    // 5. The rotation for index 9 matches no sprite and is dropped.
    EffectTestWorld::script({"ObjectTemplate.create LensFlare F", "ObjectTemplate.setFlareSize 2/2 0",
                             "ObjectTemplate.setLensFlareCount 3", "ObjectTemplate.setLensFlareCount 5",
                             "ObjectTemplate.setCoronaCount 2", "ObjectTemplate.flareScaleDistance 40",
                             "ObjectTemplate.initLensFlares", "ObjectTemplate.setCoronaSize 2/3 1",
                             "ObjectTemplate.setFlareTexture FLARE0 0", "ObjectTemplate.setFlareRot 4 9"});
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.getTotSprites"), "5");
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.getNumFlares"), "3");
    // The 40 set above is not taken; the distance still reads 15.
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.flareScaleDistance"), "15");
    auto* flare = dynamic_cast<LensFlareTemplate*>(objectTemplateManager->getTemplateByName("F"));
    const auto& sprites = flare->sprites();
    ASSERT_EQ(sprites.size(), 5u);
    EXPECT_EQ(sprites[0]->size.x, 1.0f) << "set before the sprites existed";
    EXPECT_EQ(sprites[0]->name, "flare0") << "the same name in another case loads nothing";
    // Coronas follow the flares in one list: with three flares, corona 0 is sprite 3 and corona 1
    // is sprite 4, which therefore got the size 2/3.
    EXPECT_TRUE(sprites[3]->isCorona);
    EXPECT_EQ(sprites[4]->name, "flare4");
    EXPECT_EQ(sprites[4]->size.y, 3.0f);
    EXPECT_EQ(capture.texts(DTAssert).size(), 0u);

    // Counts beyond what a list may hold are refused; more than 20 flares is reported.
    EffectTestWorld::script({"ObjectTemplate.create LensFlare G", "ObjectTemplate.setLensFlareCount -1",
                             "ObjectTemplate.setCoronaCount 5000", "ObjectTemplate.setLensFlareCount 25"});
    // The refused -1 does not use up the one time the count may be set, so the 25 that follows is
    // still taken, with one report.
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.getNumFlares"), "25");
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.getNumCoronas"), "0");
    EXPECT_EQ(capture.texts(DTAssert).size(), 1u);

    // A failed save comes back as this text, and the reason is given as a warning.
    EXPECT_EQ(TemplateTestWorld::saved(flare), "save failed");
    EXPECT_TRUE(capture.contains(DTWarning, "Lensflare makescript not supported!"));

    IObject* object = EffectTestWorld::place(flare);
    auto* lensFlare = dynamic_cast<LensFlare*>(object);
    ASSERT_NE(lensFlare, nullptr);
    // Four corners for each of the five sprites.
    EXPECT_EQ(lensFlare->getGeometry()->vertices().size(), 20u);
    EXPECT_EQ(LensFlareManager::instance().flares().back(), lensFlare);
    // The flare leaves the manager's list within destroy itself; no world update runs in between.
    object->destroy();
    EXPECT_TRUE(LensFlareManager::instance().flares().empty());
    EXPECT_EQ(EffectTestWorld::ask("lensFlare.enable"), "1");
}

TEST_F(EffectTemplateTest, SkidMarkSettingsWithoutAGeometry)
{
    EXPECT_EQ(EffectTestWorld::ask("skidMark.enable"), "1");
    EXPECT_EQ(EffectTestWorld::ask("skidMark.numSkidMarks"), "20");
    // setMaterialTrigLevels takes the material's index and then its four levels. Index 3 is
    // stored, 32 is refused.
    EffectTestWorld::script({"skidMark.enable 0", "skidMark.patchSize 4", "skidMark.setTexture tracks",
                             "skidMark.setMaterialTrigLevels 3 0.1 0.2 0.3 0.4",
                             "skidMark.setMaterialTrigLevels 32 9 9 9 9"});
    EXPECT_EQ(EffectTestWorld::ask("skidMark.enable"), "0");
    // Settings the geometry takes when it is made are kept until then; sizes out of range are refused.
    EXPECT_EQ(EffectTestWorld::ask("skidMark.patchSize"), "4");
    EffectTestWorld::script({"skidMark.patchSize -1", "skidMark.numPatches 0", "skidMark.numSkidMarks 100000"});
    // A refused size keeps the value set before, here 4, or the default where none was set: 50
    // patches and 20 marks.
    EXPECT_EQ(EffectTestWorld::ask("skidMark.patchSize"), "4");
    EXPECT_EQ(EffectTestWorld::ask("skidMark.numPatches"), "50");
    EXPECT_EQ(EffectTestWorld::ask("skidMark.numSkidMarks"), "20");
    EffectTestWorld::script({"skidMark.patchSize 0.5", "skidMark.enable 1"});
    SkidMarkStore& store = SkidMarkStore::instance();
    EXPECT_FALSE(store.isEnabled()) << "no mark geometry without a renderer that draws";
    EXPECT_EQ(store.getMaterialTrigLevels(3), Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    // Had index 32 wrapped round to the first entry, material 0 would now read 9 in all four
    // levels.
    EXPECT_EQ(store.getMaterialTrigLevels(0), Vec4(0.75f, 0.25f, 0.75f, 0.5f)) << "material 32 is no entry";
}

TEST_F(EffectTemplateTest, RefusedValuesLeaveTheTemplateAlone)
{
    MessageCapture capture;
    // Valid values other than the defaults come first, so a refusal that reset the property would
    // show as well as one that stored the bad value.
    EffectTestWorld::script({"ObjectTemplate.create Emitter E", "ObjectTemplate.intensity CRD_NONE/7/0/0",
                             "ObjectTemplate.startProbability 0.5", "ObjectTemplate.startProbability 1.5"});
    // Three ways to be unreadable: a number too large for a float, a word in place of the second
    // number, and no distribution at all. In the second the leading 1 is valid, yet the old 7 must
    // stay, so nothing is stored in part.
    for (const char* line : {"ObjectTemplate.intensity CRD_NONE/1e999/0/0", "ObjectTemplate.intensity CRD_NONE/1/x/0",
                             "ObjectTemplate.intensity nonsense"})
        EffectTestWorld::ask(line);
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.intensity"), "CRD_NONE/7/0/0");
    EXPECT_EQ(EffectTestWorld::ask("ObjectTemplate.startProbability"), "0.5");
    EXPECT_EQ(capture.texts(DTWarning).size(), 3u);
}

TEST_F(EffectTemplateTest, ParticleSwitchPrintsItsNegation)
{
    // The flag behind the command is stored the other way round: enableParticles 0 sets
    // particlesDisabled to true, and the console prints the negation, 0.
    EXPECT_EQ(EffectTestWorld::ask("Debug.enableParticles"), "1");
    EffectTestWorld::script({"Debug.enableParticles 0"});
    EXPECT_TRUE(particlesDisabled);
    EXPECT_EQ(EffectTestWorld::ask("Debug.enableParticles"), "0");
}

} // namespace

// The engine's menu System: fonts shared across Systems, pictures by name,
// the menu buttons of the game input with their repeat, the frame it draws
// in, locale texts; and the engine's three node classes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/Locale.h"
#include "Engine/GameMenu/EngineNodes.h"
#include "Engine/GameMenu/Kov2System.h"
#include "Engine/GameMenu/MenuFont.h"
#include "Engine/GameMenu/MenuTexture.h"
#include "Engine/Io/Input.h"
#include "MenuTestSupport.h"
#include "Platform/PlatformProcess.h"
#include "TwLumo/NodeListNode.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/PathNode.h"
#include "TwLumo/Style.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/TextData.h"
#include "TwLumo/TwLocale.h"
#include "TwLumo/TwPictures.h"
#include "Engine/Rend/IBinkTexture.h"
#include "Engine/RendTextureBink/TextureHandlerBink.h"
#include "support/TestFilm.h"
#include "support/RecordingLumoSystem.h"

using namespace tovi::kov2;
using namespace tovi::kov2::menu;
namespace lumo = tovi::lumo;

namespace tovi::kov2 {
// Declared by hand, and outside the unnamed namespace: inside it the name would mean a different
// function, local to these tests, and the link would fail. The game gallery test calls it when the
// class manager does not know the lexicon class yet.
IModule* createModule_Engine_Tool();
}

namespace {

// A game input record with these inputs in use and held.
io::GameInput held(std::initializer_list<int> inputs)
{
    // An input needs both calls: the first marks it as in use in the record, the second gives its
    // held state.
    io::GameInput input;
    for (int i : inputs) {
        input.setInputBit(uint32_t(i), true);
        input.setInput(i, true);
    }
    return input;
}

// Writes down every button the System sends its pointer.
class RecordingPointer : public lumo::Pointer {
public:
    // One event as the System sent it. Releases are stored with repeat 0, and the defaulted
    // equality lets a test compare a whole run of events, order included, with one EXPECT_EQ.
    struct Button {
        bool press;
        int button;
        int inputIndex;
        int repeat;
        bool operator==(const Button&) const = default;
    };
    bool buttonPress(lumo::System*, int button, int inputIndex, int repeat) override
    {
        buttons.push_back({true, button, inputIndex, repeat});
        return true;
    }
    bool buttonRelease(lumo::System*, int button, int inputIndex) override
    {
        buttons.push_back({false, button, inputIndex, 0});
        return true;
    }
    std::vector<Button> buttons;
};

// Runs a real Kov2System over the menu fixture's folder and renderer. The render view is
// registered before a test builds its System.
class EngineSystem : public menutest::MenuFixture {
protected:
    EngineSystem() { menutest::registerRenderView(); }
    // menuButtonRepeat() hands out settings that outlive a System, and the button test sets their
    // rate to 40. Assigning a fresh value here keeps that from reaching the tests that run
    // afterwards.
    ~EngineSystem() override { menuButtonRepeat() = MenuButtonRepeat(); }

    void writeFonts() { menutest::writeGenerated(folder.path(), "menu_font_files"); }
    // The System's pointer replaced by a recording one.
    RecordingPointer* recordButtons(Kov2System& system)
    {
        // getPointer() gives the System's slot, not the object. The old pointer has to be released
        // while the slot still holds it, since the slot is overwritten below. Call this after
        // init(), as the button test does, so that there is a pointer to replace.
        lumo::release(&system, system.getPointer());
        auto* pointer = new RecordingPointer();
        // The new object is adopted through a local slot and then stored by hand in the System's
        // own slot. The returned pointer is for reading the events; the test does not release it.
        lumo::Object* adopted = nullptr;
        EXPECT_TRUE(lumo::adoptObject(&system, &adopted, pointer));
        *system.getPointer() = pointer;
        return pointer;
    }
};

TEST_F(EngineSystem, SystemsShareAFontUntilTheLastGivesItUp)
{
    writeFonts();
    halvo::test::MessageCapture messages;
    // Counts the load messages since the capture began, so the number grows over the whole test: 1
    // after two Systems have started, 2 once a third has had to load the font again.
    auto loads = [&messages] {
        int n = 0;
        for (const std::string& text : messages.texts(DTInfo))
            n += text == "Font loaded: Halvo.font" ? 1 : 0;
        return n;
    };
    Kov2System first(800, 600), second(800, 600);
    ASSERT_TRUE(first.init());
    ASSERT_TRUE(second.init());
    EXPECT_EQ(loads(), 1);
    lumo::MenuFont* font = first.getFont("Halvo.font");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(second.getFont("Halvo.font"), font);
    EXPECT_STREQ(first.getFontName(font), "Halvo.font");
    // A font that no System loaded gives null and no warning: the check near the end wants the
    // list of warnings empty for the whole test.
    EXPECT_EQ(first.getFont("Missing.dif"), nullptr);
    // One reference for each of the two Systems. The getFont() calls above took none, or the count
    // would be higher.
    EXPECT_EQ(static_cast<MenuFont*>(font)->refCount, 2);

    first.shutdown();
    // The second System still draws with it; a null font is its first font.
    lumo::Quad quad(lumo::Rect(0, 0, 12, 16), nullptr);
    // With the first System's reference gone, the count must still keep the font alive here. Were
    // the font freed by the first shutdown, this would draw from a dead object.
    EXPECT_TRUE(second.drawGlyph('A', nullptr, &quad));
    EXPECT_FLOAT_EQ(second.getFontHeight(nullptr), 16.0f);
    second.shutdown();
    EXPECT_TRUE(second.getFonts().empty());
    // The glyph was drawn outside beginDraw() and endDraw(), so the shared batch is emptied by
    // hand before the next System starts.
    batch().reset();

    Kov2System third(800, 600);
    ASSERT_TRUE(third.init());
    // The second load shows that the font really went with the last of its users: the third System
    // found nothing to share.
    EXPECT_EQ(loads(), 2);
    EXPECT_TRUE(messages.texts(DTWarning).empty());
    third.shutdown();
}

TEST_F(EngineSystem, WithoutItsFontTheSystemGoesOnAndDrawsNoText)
{
    halvo::test::MessageCapture messages;
    Kov2System system(800, 600);
    // No font files are written in this test, so init() has to succeed without them and say so in
    // exactly one warning that names the font.
    ASSERT_TRUE(system.init());
    ASSERT_EQ(messages.texts(DTWarning).size(), 1u);
    EXPECT_NE(messages.texts(DTWarning)[0].find("Halvo.font"), std::string::npos);
    lumo::Quad quad(lumo::Rect(0, 0, 8, 8), nullptr);
    lumo::GlyphMetrics metrics;
    EXPECT_FALSE(system.drawGlyph('A', nullptr, &quad));
    EXPECT_FALSE(system.getGlyphMetrics('A', nullptr, &metrics));
    EXPECT_EQ(system.getFontHeight(nullptr), 0.0f);
    EXPECT_EQ(system.getKerning('A', 'V', nullptr), 0.0f);
    // A refused glyph must leave nothing behind in the batch, as a stray vertex would be drawn
    // with the next quads.
    EXPECT_EQ(batch().vertexCount, 0);
    // Its pointer hands out player numbers.
    EXPECT_NE(lumo::lumoCast<lumo::DynamicIndexPointer>(*system.getPointer()), nullptr);
    system.shutdown();
}

TEST_F(EngineSystem, PicturesAreFoundByNameWhateverTheirCase)
{
    folder.writeFile("menu/Texture/title.tga", menutest::targa(300, 200));
    folder.writeFile("menu/Texture/back.tga", menutest::targa(64, 64));
    Kov2System system(800, 600);
    system.init();
    // The tag is a current setting that new pictures take on: title.tga is fetched under 2 and
    // back.tga, further down, under 4. Changing it later does not retag title.tga, which the
    // release by tag relies on.
    system.setPictureTag(2);
    lumo::MenuTexture* title = system.getPicture("title.tga");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(system.getPicture("Title.TGA"), title);
    EXPECT_EQ(system.getPicture("none.tga"), nullptr);
    EXPECT_FLOAT_EQ(system.getPictureWidth(title), 300.0f);
    EXPECT_FLOAT_EQ(system.getPictureHeight(nullptr), 0.0f);
    EXPECT_STREQ(system.getPictureName(title), "title.tga");
    system.setPictureTag(4);
    system.setDeferPictureLoads(true);
    auto* back = static_cast<MenuTexture*>(system.getPicture("back.tga"));
    ASSERT_NE(back, nullptr);
    // With loads deferred, getPicture() still returns an entry with its name and tag, but the
    // texture is not there yet. Code that reads getTexture() at this point must expect null.
    EXPECT_EQ(back->getTexture(), nullptr);
    EXPECT_EQ(back->tag, 4u);
    // The newest picture heads the list.
    EXPECT_EQ(system.getPictureList(), back);

    // The tag's pictures let go of their textures; the others keep them.
    auto* held = static_cast<MenuTexture*>(title);
    // Releasing by tag empties the entry but keeps it in the list, so the title pointer stays
    // usable. Drawing it and flushing the batch brings the texture back without another
    // getPicture().
    system.releasePicturesWithTag(2);
    EXPECT_EQ(held->getTexture(), nullptr);
    lumo::Quad quad(lumo::Rect(0, 0, 8, 8), nullptr);
    EXPECT_TRUE(system.drawPicture(title, &quad));
    batch().flush();
    EXPECT_NE(held->getTexture(), nullptr);
    // The image is 300 texels wide in a texture of the next power of two, 512, so its right edge
    // lies at 300 / 512 = 0.5859375.
    EXPECT_FLOAT_EQ(held->uMax, 0.5859375f);

    EXPECT_EQ(system.openInputFile("Missing"), nullptr);
    folder.writeFile("menu/Screen", "bytes");
    lumo::IStream* in = system.openInputFile("Screen");
    ASSERT_NE(in, nullptr);
    // The stream starts at the beginning of the file, with the five characters of "bytes" still to
    // read. It goes back through closeInputFile() before the System shuts down.
    EXPECT_EQ(in->bytesLeft(), 5);
    system.closeInputFile(in);
    system.shutdown();
    EXPECT_EQ(system.getPictureList(), nullptr);
}

TEST_F(EngineSystem, HeldButtonsRepeatAtTheConsolesRate)
{
    Kov2System system(800, 600);
    system.init();
    RecordingPointer* pointer = recordButtons(system);
    using B = RecordingPointer::Button;
    // The record is built once and handed in again before each update, as a game loop would do
    // while the key stays down.
    const io::GameInput enter = held({io::GIEnter});
    // Keeping the update's number with each press tests when a repeat comes as well as how often.
    // The pointer's list is cleared after each update, so a press is counted once.
    std::vector<std::pair<int, B>> presses; // update number, press
    for (int i = 0; i < 10; ++i) {
        system.setGameInput(enter, 0);
        system.update(0.05f);
        for (const B& b : pointer->buttons)
            presses.push_back({i, b});
        pointer->buttons.clear();
    }
    // At once, then after 0.3 s (the timer reaches 4) and every 0.1 s.
    const std::vector<std::pair<int, B>> expected = {
        {0, {true, lumo::BTEnter, 1, 1}}, {6, {true, lumo::BTEnter, 1, 2}}, {8, {true, lumo::BTEnter, 1, 3}}};
    // The timer starts at 1 and gains 0.5 with each update of 0.05 s. It reaches 4 at update 6 and
    // 5 at update 8, which send counts 2 and 3. Update 9 leaves it at 5.5, short of the next whole
    // number, so nothing follows.
    EXPECT_EQ(presses, expected);
    // A step of 1.5 s is a stall: no repeat advances.
    system.update(1.5f);
    // Had the stalled step counted at the rate seen above, it would have added 15 to the timer and
    // sent a repeat. The button is still held, so no release may appear either.
    EXPECT_TRUE(pointer->buttons.empty());
    system.setGameInput(io::GameInput(), 0);
    system.update(0.05f);
    // Handing in an empty record is what lets go of the button: the update after it sends one
    // release, with the same input index and no repeat count.
    EXPECT_EQ(pointer->buttons, (std::vector<B>{{false, lumo::BTEnter, 1, 0}}));

    // Cancel and Back both send Back with timers of their own; Ok never
    // repeats; player 2's input is input index 3, and index 4 is no player.
    pointer->buttons.clear();
    // Players count from 0 and input indices from 1, so player 2 arrives as index 3, just as
    // player 0 arrived as 1 above. The record handed to index 4 must add no events at all.
    const io::GameInput both = held({io::GICancel, io::GIBack, io::GIOk});
    system.setGameInput(both, 2);
    system.setGameInput(both, 4);
    // At this rate an update of 0.05 s adds 40 * 0.05 = 2 to a timer. It goes 1, 3, 5 and steps
    // over 4, so the first repeat carries count 3 and count 2 is not sent.
    menuButtonRepeat().rate = 40.0f;
    for (int i = 0; i < 3; ++i)
        system.update(0.05f);
    // The timers reach 1, 3, 5: the third update repeats with count 3.
    const std::vector<B> cancelAndBack = {{true, lumo::BTSelect, 3, 1}, {true, lumo::BTBack, 3, 1},
                                          {true, lumo::BTBack, 3, 1},   {true, lumo::BTBack, 3, 3},
                                          {true, lumo::BTBack, 3, 3}};
    // The order matters too: the first update sends Select for Ok and then Back twice, once for
    // each of the two inputs. The second update sends nothing, and the third sends Back twice
    // more.
    EXPECT_EQ(pointer->buttons, cancelAndBack);
    system.shutdown();
}

TEST_F(EngineSystem, MenusDrawInAnOrthographicFrameOf800By600)
{
    Kov2System system(800, 600);
    system.init();
    // The batch filters smoothly on any other screen.
    system.setSize(1024, 768);
    // Point filtering is kept for 800 x 600, where a menu unit is one pixel. Any scaling would
    // make it look blocky, hence the linear filter at 1024 x 768.
    EXPECT_EQ(batch().configuredFilter, QuadBatch::c_linearFilter);
    system.setSize(800, 600);
    EXPECT_EQ(batch().configuredFilter, QuadBatch::c_pointFilter);
    EXPECT_FLOAT_EQ(system.getArea().x, -400.0f);

    // The depth is compared with this starting value and not with a fixed number, so frames that
    // were already on the stack do not matter. beginDraw() adds one and endDraw() must take it off
    // again.
    const uint32_t depth = rend::States::getStackDepth();
    system.beginDraw();
    EXPECT_EQ(rend::States::getStackDepth(), depth + 1);
    EXPECT_TRUE(rend::States::isImmediateMode());
    // This refers to the frame that beginDraw() pushed, so it and the lambda that captures it are
    // for use before endDraw().
    const rend::StateFrame& frame = *rend::States::getTopFrame();
    // Menu corners to the screen's: world, view and projection on row vectors.
    auto project = [&frame](float x, float y, float z) {
        // With row vectors the point is multiplied from the left, so the matrices apply in the
        // order listed: world, view, projection. The result is divided by w at the end.
        float v[4] = {x, y, z, 1};
        for (const Mat4* m : {&frame.m_world, &frame.m_view, &frame.m_projection}) {
            float out[4] = {};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    out[j] += v[i] * m->m[i][j];
            std::copy(out, out + 4, v);
        }
        return std::vector<float>{v[0] / v[3], v[1] / v[3], v[2] / v[3]};
    };
    // Menu y runs down and clip y runs up, so the top left (-400, -300) must land on (-1, 1) and
    // the bottom right (400, 300) on (1, -1).
    std::vector<float> topLeft = project(-400, -300, 0), bottomRight = project(400, 300, 0);
    EXPECT_NEAR(topLeft[0], -1.0f, 1e-5f);
    EXPECT_NEAR(topLeft[1], 1.0f, 1e-5f);
    EXPECT_NEAR(bottomRight[0], 1.0f, 1e-5f);
    EXPECT_NEAR(bottomRight[1], -1.0f, 1e-5f);
    // Depth has to fall strictly between 0 and 1, or menus at z 0 would lie on or beyond a clip
    // plane.
    EXPECT_GT(topLeft[2], 0.0f);
    EXPECT_LT(topLeft[2], 1.0f);
    lumo::Quad quad(lumo::Rect(-400, -300, 16, 16), nullptr);
    // A null picture is still a quad to draw, without a texture. The one draw is counted after
    // endDraw(), when the batch has been sent to the renderer.
    system.drawPicture(nullptr, &quad);
    system.endDraw();
    EXPECT_EQ(m_renderer->userDraws.size(), 1u);
    EXPECT_EQ(rend::States::getStackDepth(), depth);
    EXPECT_FALSE(rend::States::isImmediateMode());
    system.shutdown();
}

// A data object that shows a lexicon text, as the engine's locale data do.
class LexiconText : public lumo::StringData, public LocaleStringSource {
public:
    LexiconText() = default;
    explicit LexiconText(const char* name) : StringData(name, nullptr) {}
    // Counts the calls, so a test can tell one invalidation from a text reached twice or not at
    // all.
    void invalidate() override { ++invalidated; }
    int invalidated = 0;
};

// Knows the single key "12". The numeric ids given to getLocaleString() reach a lexicon as decimal
// text, and a false return becomes an empty string there.
class FakeLexicon : public RefCounted<ILexicon> {
public:
    bool load(const std::string&, const std::string&) override { return true; }
    bool getString(const std::string&, std::string&) override { return false; }
    bool getWString(const std::string& key, std::u16string& text) override
    {
        if (key != "12")
            return false;
        text = u"Twelve";
        return true;
    }
    bool getCharacterSet(std::u16string&) override { return false; }
};

TEST_F(EngineSystem, LocaleTextsComeFromTheLexiconAndAreFetchedAgainWhenAsked)
{
    Kov2System system(800, 600);
    // Before init() there is nothing to invalidate, and the call has to say so by returning false.
    EXPECT_FALSE(system.invalidateLocaleStrings());
    system.init();
    EXPECT_EQ(system.getLocaleString(12), u"");
    RefPtr<FakeLexicon> lexicon(new FakeLexicon());
    system.setLexicon(lexicon.get());
    EXPECT_EQ(system.getLocaleString(12), u"Twelve");
    EXPECT_EQ(system.getLocaleString(13), u"");

    // One registered by name, one held unnamed in a node's field.
    auto* named = new LexiconText("Title");
    ASSERT_NE(system.registerObject(named, "Texts"), nullptr);
    // The second text has no name of its own. It hangs in a picture node's field, and that node is
    // link 0 of the registered "Screen", so the System has to walk from named objects through
    // links and fields to find it.
    auto* node = new lumo::VariablePictureNode();
    lumo::Object* owned = nullptr;
    ASSERT_TRUE(lumo::createObject(&system, &owned, lumo::NameNode::classDescriptor()));
    ASSERT_TRUE(owned->setName("Screen"));
    ASSERT_NE(system.registerObject(owned, nullptr), nullptr);
    auto* inner = new LexiconText();
    lumo::Object* innerSlot = nullptr;
    ASSERT_TRUE(lumo::adoptObject(&system, &innerSlot, inner));
    node->firstPart = inner;
    lumo::Object* nodeSlot = nullptr;
    ASSERT_TRUE(lumo::adoptObject(&system, &nodeSlot, node));
    static_cast<lumo::NameNode*>(owned)->setLink(0, node);

    halvo::test::MessageCapture messages;
    EXPECT_TRUE(system.invalidateLocaleStrings());
    EXPECT_EQ(named->invalidated, 1);
    EXPECT_EQ(inner->invalidated, 1);
    // The count is of texts, not of named objects: one registered directly and one found inside
    // the node make 2.
    EXPECT_TRUE(messages.contains(DTInfo, "2 LocaleStringData invalidated..."));
    system.shutdown();
}

// The engine's node classes on the tests' recording System.
class EngineNodes : public ::testing::Test {
protected:
    EngineNodes() { system.init(); }
    ~EngineNodes() override { system.shutdown(); }

    // Creates a T through its class descriptor. The cast holds because the descriptor asked for is
    // T's own. The tests release the nodes and effects they make with lumo::release(), while the
    // Data go into a node's or effect's field.
    template <class T>
    T* made()
    {
        lumo::Object* object = nullptr;
        EXPECT_TRUE(lumo::createObject(&system, &object, T::classDescriptor()));
        return static_cast<T*>(object);
    }
    lumo::Data* text(const char* value)
    {
        auto* data = made<lumo::StringData>();
        data->setString(&system, value);
        return data;
    }
    lumo::Data* number(float value)
    {
        auto* data = made<lumo::FloatData>();
        data->setFloat(&system, value);
        return data;
    }

    halvo::test::TempDir folder;
    // Declared after the folder because it is built from its path. Members are destroyed in
    // reverse order, so the System is also gone before the folder is.
    halvo::test::RecordingLumoSystem system{folder.path()};
};

TEST_F(EngineNodes, APictureNodeShowsThePictureItsPartsName)
{
    auto* node = made<lumo::VariablePictureNode>();
    node->firstPart = text("Flag_");
    node->middlePart = text("2");
    node->lastPart = text(".tga");
    lumo::NodeState state;
    lumo::Rect area(-50, -20, 100, 40, 0.25f);
    // update() runs first so that the node can join its parts, "Flag_" + "2" + ".tga", into the
    // name that the draw below is checked for.
    ASSERT_TRUE(node->update(&system, &state, &area, 0.1f));
    auto* effect = made<lumo::VariableColorEffect>();
    effect->red = number(0.5f);
    effect->alpha = number(0.25f);
    lumo::EffectLink link = lumo::EffectLink::derived(nullptr, effect);
    node->draw(&system, &state, &area, nullptr, &link);
    ASSERT_EQ(system.draws.size(), 1u);
    const auto& draw = system.draws[0];
    EXPECT_EQ(draw.picture, "Flag_2.tga");
    EXPECT_FLOAT_EQ(draw.rect.x, -50.0f);
    EXPECT_FLOAT_EQ(draw.rect.w, 100.0f);
    EXPECT_FLOAT_EQ(draw.rect.h, 40.0f);
    EXPECT_FLOAT_EQ(draw.rect.z, 0.25f);
    // The effect's colour, 1 where it has no Data.
    EXPECT_FLOAT_EQ(draw.color.r, 0.5f);
    EXPECT_FLOAT_EQ(draw.color.g, 1.0f);
    EXPECT_FLOAT_EQ(draw.color.a, 0.25f);
    lumo::release(&system, &node);
    lumo::release(&system, &effect);
}

TEST_F(EngineNodes, ACullNodeHidesItsChainWhileItsDataDiffer)
{
    // The chain is hidden in one case: both values are present and differ, as 1 and 2 do. Equal
    // values, or either side without Data, let it draw.
    struct Case {
        bool variable, data;
        float a, b;
        size_t draws;
    } cases[] = {{true, true, 1, 2, 0}, {true, true, 3, 3, 1}, {false, true, 1, 2, 1}, {true, false, 1, 2, 1}};
    for (const Case& c : cases) {
        system.draws.clear();
        auto* cull = made<lumo::CullVariableNode>();
        // The child names no picture, yet the recording System notes one draw when it is reached,
        // which makes the number of draws a plain sign of shown or hidden.
        cull->setLink(0, made<lumo::VariablePictureNode>());
        if (c.variable)
            cull->variable = number(c.a);
        if (c.data)
            cull->data = number(c.b);
        lumo::NodeState state;
        lumo::Rect area(0, 0, 10, 10);
        EXPECT_TRUE(cull->drawChain(&system, &state, &area, nullptr, nullptr));
        EXPECT_EQ(system.draws.size(), c.draws) << c.a << " " << c.b;
        lumo::release(&system, &cull);
    }
}

} // namespace

namespace {

// The generator's preview card on the engine System: every picture of it
// found below Menu/Texture and drawn over the whole menu area.
TEST_F(EngineSystem, TheDemosPreviewCardLoadsAndDrawsItsPictures)
{
    menutest::writeGenerated(folder.path(), "menu_files");
    menutest::writeGenerated(folder.path(), "menu_texture_files");
    halvo::test::MessageCapture messages;
    Kov2System system(800, 600);
    system.init();
    ASSERT_TRUE(system.load("Preview", nullptr));
    for (const std::string& line : messages.texts(DTInfo))
        EXPECT_EQ(line.find("Lumo: Error"), std::string::npos) << line;
    system.draw();
    // One draw for each of the card's seven pictures, in agreement with the picture list checked
    // at the end.
    ASSERT_EQ(m_renderer->userDraws.size(), 7u);
    for (const menutest::MenuRenderer::UserDraw& draw : m_renderer->userDraws) {
        // The count is of triangles, two to a quad. Of the six vertices, 1 is the top left corner
        // and 4 the bottom right, so these two are enough to fix the rectangle.
        ASSERT_EQ(draw.count, 2);
        EXPECT_FLOAT_EQ(draw.vertices[1].x, -400.0f);
        EXPECT_FLOAT_EQ(draw.vertices[1].y, -300.0f);
        EXPECT_FLOAT_EQ(draw.vertices[4].x, 400.0f);
        EXPECT_FLOAT_EQ(draw.vertices[4].y, 300.0f);
    }
    int pictures = 0;
    for (MenuTexture* p = system.getPictureList(); p != nullptr; p = p->next, ++pictures)
        EXPECT_NE(p->getTexture(), nullptr) << p->name;
    EXPECT_EQ(pictures, 7);
    system.shutdown();
}

} // namespace

namespace {

// The generator's gallery on the engine System with the demo's menu fonts:
// it loads without an error, draws text and pictures, switches to its
// second screen on its timer, where player 0's Select lights a square.
TEST_F(EngineSystem, TheDemosGalleryRunsOnTheEngineSystem)
{
    menutest::writeGenerated(folder.path(), "menu_files");
    writeFonts();
    halvo::test::MessageCapture messages;
    Kov2System system(800, 600);
    system.init();
    ASSERT_TRUE(system.load("Gallery", nullptr));
    for (const std::string& line : messages.texts(DTInfo)) {
        EXPECT_EQ(line.find("Lumo: Error"), std::string::npos) << line;
        EXPECT_EQ(line.find("Lumo: Warning"), std::string::npos) << line;
    }
    system.draw();
    EXPECT_GT(m_renderer->userDraws.size(), 0u);
    auto* path = lumo::lumoCast<lumo::PathNode>(system.findObject("Gallery"));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->getShown(), system.findObject("GalleryA"));
    // Five steps of 0.25 s make 1.25 s, past the 1.0 s timer with some room, so rounding of the
    // steps cannot decide the result.
    for (int i = 0; i < 5; ++i)
        system.update(0.25f);
    EXPECT_EQ(path->getShown(), system.findObject("GalleryB")) << "the timer switched after 1.0 s";
    auto* lit = lumo::lumoCast<lumo::Data>(system.findObject("GalleryLit"));
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->getFloat(&system), 0);
    // A press needs an update to be sent, and so does the release, hence a held record and an
    // empty one with an update after each. Ok reaches the screen as Select.
    system.setGameInput(held({io::GIOk}), 0);
    system.update(0.1f);
    system.setGameInput(io::GameInput(), 0);
    system.update(0.1f);
    EXPECT_EQ(lit->getFloat(&system), 1) << "Select toggled it";
    system.shutdown();
}

// The screens' marker squares are for screenshot checks: a System shows
// them (its "Checks/ShowScreenMarkers" set, one more quad drawn) only when
// HALVO_SCREEN_MARKERS asks, as the checks' scripts set it.
TEST_F(EngineSystem, TheDemosScreenMarkersShowOnlyWhenTheChecksAskForThem)
{
    menutest::writeGenerated(folder.path(), "menu_files");
    writeFonts();
    // The environment belongs to the whole process, so the old value is kept and put back after
    // the last case.
    const std::string kept = tovi::platform::environmentValue("HALVO_SCREEN_MARKERS");
    struct Case {
        const char* value;
        bool shown;
    };
    // The cases without markers run first and leave their number of quads here. The last case is
    // measured against it, so moving it to the front would compare with the -1 set here.
    int32_t quadsWithout = -1;
    for (const Case& c : {Case{"", false}, Case{"0", false}, Case{"1", true}}) {
        // The variable is set before this pass builds its System, since the flag is checked right
        // after init(), before any screen is loaded.
        ASSERT_TRUE(tovi::platform::setEnvironmentValue("HALVO_SCREEN_MARKERS", c.value));
        m_renderer->userDraws.clear();
        Kov2System system(800, 600);
        system.init();
        auto* shown = lumo::lumoCast<lumo::Data>(system.findObject(Kov2System::c_screenMarkersFullPath));
        ASSERT_NE(shown, nullptr) << "'" << c.value << "'";
        EXPECT_EQ(shown->getFloat(&system) != 0.0f, c.shown) << "'" << c.value << "'";
        ASSERT_TRUE(system.load("Gallery", nullptr));
        system.draw();
        int32_t quads = 0;
        // Quads are summed over all draws, at two triangles each, so the result does not depend on
        // how the batch split them up.
        for (const menutest::MenuRenderer::UserDraw& draw : m_renderer->userDraws)
            quads += draw.count / 2;
        if (!c.shown)
            quadsWithout = quads;
        else
            EXPECT_EQ(quads, quadsWithout + 1) << "the marker square";
        system.shutdown();
    }
    tovi::platform::setEnvironmentValue("HALVO_SCREEN_MARKERS", kept);
}

// The generator's game gallery with the game's locale over its two
// lexicons: its text shows the mod's wording of a key both lexicons hold,
// and the edit field that the focus node holds takes typed characters.
TEST_F(EngineSystem, TheDemosGameGalleryShowsTheModsTextAndTakesTypedCharacters)
{
    menutest::writeGenerated(folder.path(), "menu_files");
    menutest::writeGenerated(folder.path(), "settings_files");
    writeFonts();
    std::string lexiconClass;
    // The module is registered only if the class is still unknown, as an earlier test in the same
    // process may have done it. The reference from creating the module is given up once it is
    // registered.
    if (!classManager->getClassName(c_classIdExcelLexicon, lexiconClass)) {
        IModule* tool = createModule_Engine_Tool();
        classManager->registerModule(tool);
        tool->release();
    }
    halvo::test::MessageCapture messages;
    Kov2System system(800, 600);
    system.init();
    // The locale goes in after init() and before load(), so that it is in place when the gallery's
    // texts are first asked for.
    lumo::registerGameLocale(&system, "mods/Halvo/", "English");
    ASSERT_TRUE(system.load("GameGallery", nullptr));
    for (int i = 0; i < 12; ++i)
        system.update(0.05f);
    system.draw();
    for (const std::string& line : messages.texts(DTInfo))
        EXPECT_EQ(line.find("Lumo: Error"), std::string::npos) << line;
    // Reads a Data one character at a time, with the length so far as the next index, until a 0
    // comes back. A path that finds no Data gives an empty string, so the check fails with a
    // message and not a crash.
    auto text = [&system](const char* path) {
        auto* data = lumo::lumoCast<lumo::Data>(system.findObject(path));
        std::string out;
        for (int c; data != nullptr && (c = data->getChar(&system, int(out.size()))) != 0;)
            out.push_back(char(c));
        return out;
    };
    EXPECT_EQ(text("GameGalleryModText"), "Mod text");
    EXPECT_EQ(text("GameGalleryEditText"), "abc");
    for (int c : {'d', 'e'}) {
        system.unicodePress(c, 0, 1);
        system.unicodeRelease(c, 0);
    }
    system.update(0.05f);
    // The test asks for "de" anywhere in the text and leaves open where the cursor stood: "abcde"
    // and "deabc" would both pass.
    EXPECT_NE(text("GameGalleryEditText").find("de"), std::string::npos) << text("GameGalleryEditText");
    system.shutdown();
}

// Styles snap to the pixels of a ".dif" font's resolution; the framework's
// locale texts read the lexicon and fetch again when invalidated.
TEST_F(EngineSystem, FrameworkTextsUseTheEnginesFontsAndLexicon)
{
    writeFonts();
    Kov2System system(800, 600);
    system.init();
    lumo::MenuFont* dif = system.getFont("Menu.dif");
    ASSERT_NE(dif, nullptr);
    // Only the ".dif" font of the two snaps to a width.
    EXPECT_EQ(system.setFontResolutions(1024), 1);
    lumo::Style snapping("Snapping", dif);
    snapping.updateScale(&system);
    // The font is laid out for a screen 800 wide, so at 1024 the style's scale is 1024 / 800 =
    // 1.28. The style made with the other font stays at 1.
    EXPECT_FLOAT_EQ(snapping.getScale(), 1.28f);
    lumo::Style table("Table", system.getFont("Halvo.font"));
    table.updateScale(&system);
    EXPECT_EQ(table.getScale(), 1.0f);
    system.setFontResolutions(800);

    // Unlike the fixed lexicon above, its word can be changed while the System uses it, which is
    // how the test tells a kept text from one fetched again.
    class Lexicon : public RefCounted<ILexicon> {
    public:
        bool load(const std::string&, const std::string&) override { return true; }
        bool getString(const std::string&, std::string&) override { return false; }
        bool getWString(const std::string& key, std::u16string& text) override
        {
            text = key == "7" ? word : u"";
            return key == "7";
        }
        bool getCharacterSet(std::u16string&) override { return false; }
        std::u16string word = u"Seven";
    };
    RefPtr<Lexicon> lexicon(new Lexicon());
    system.setLexicon(lexicon.get());
    auto* text = new lumo::LocaleStringData(7);
    ASSERT_TRUE(text->setName("Seven"));
    ASSERT_NE(system.registerObject(text, "Texts"), nullptr);
    char buffer[16];
    text->getString(&system, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Seven");
    lexicon->word = u"Sieben";
    text->getString(&system, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Seven") << "kept until invalidated";
    // The text keeps its first answer, so a changed lexicon shows up only after this call. The
    // next getString() then asks the lexicon again.
    ASSERT_TRUE(system.invalidateLocaleStrings());
    text->getString(&system, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "Sieben");
    system.shutdown();
}

} // namespace

namespace {

// The video node on the engine System: a film the film handler plays is a
// picture the node draws while it plays; a name that loads nothing leaves
// the background picture on show.
TEST_F(EngineSystem, AVideoNodeDrawsItsFilmOrItsBackground)
{
    halvo::test::TestFilmShape shape;
    shape.frames = 50; // 2 s at 25 frames a second
    const std::vector<uint8_t> film = halvo::test::writeTestFilm(shape);
    folder.writeFile("mods/Halvo/movies/intro.ogv", std::string(film.begin(), film.end()));
    menutest::writeGenerated(folder.path(), "menu_texture_files");
    auto* handler = new rend::TextureHandlerBink();
    rend::textureManager->addHandler(handler);
    handler->release();

    Kov2System system(800, 600);
    system.setModPath("mods/Halvo/");
    system.init();
    struct Case {
        const char* film;
        bool plays;
    } cases[] = {{"movies/intro", true}, {"movies/missing", false}};
    for (const Case& c : cases) {
        lumo::Object* object = nullptr;
        ASSERT_TRUE(lumo::createObject(&system, &object, lumo::TwBinkNode::classDescriptor()));
        auto* node = static_cast<lumo::TwBinkNode*>(object);
        // Names are looked up from the picture folder menu/Texture, so "../../" climbs back to the
        // root before going down into the mod. No extension is given, though the film on disk ends
        // in .ogv.
        lumo::StringData name("Film", ("../../mods/Halvo/" + std::string(c.film)).c_str());
        lumo::StringData back("Back", "PreviewBack.tga");
        lumo::FloatData play("Play", 1);
        node->filmName = &name;
        node->backgroundPicture = &back;
        node->play = &play;
        lumo::NodeState state;
        lumo::Rect area(0, 0, 800, 600, 0.5f);
        node->update(&system, &state, &area, 0.1f);
        ASSERT_NE(node->currentPicture(), nullptr) << c.film;
        auto* shown = static_cast<MenuTexture*>(node->currentPicture());
        auto* texture = shown->getTexture();
        ASSERT_NE(texture, nullptr) << c.film;
        // The interface query tells the two cases apart: a film's texture answers to IBinkTexture,
        // while the background's ordinary texture gives null.
        auto* video = queryInterfaceAs<rend::IBinkTexture>(texture);
        EXPECT_EQ(video != nullptr, c.plays) << c.film;
        if (video != nullptr) {
            EXPECT_GT(video->getLength(), 0) << "the film's length";
        }
        EXPECT_EQ(shown->name.find("PreviewBack") != std::string::npos, !c.plays) << c.film;

        m_renderer->userDraws.clear();
        system.beginDraw();
        node->draw(&system, &state, &area, nullptr, nullptr);
        system.endDraw();
        EXPECT_EQ(m_renderer->userDraws.size(), 1u) << "one quad of the picture, " << c.film;
        // The three Data are locals of this pass, not objects the node may own. The fields are
        // cleared before the release so that the node does not let go of them too.
        node->filmName = nullptr;
        node->backgroundPicture = nullptr;
        node->play = nullptr;
        lumo::release(&system, &object);
    }
    system.shutdown();
}

} // namespace

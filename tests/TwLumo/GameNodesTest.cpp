// The game's node classes beside the list boxes: the cached text node,
// localised texts, buttons, edit fields, sliders, the HUD's bars, crosshair
// and seat dots, frame animations, the video node and the timeout nodes,
// with the nodes that must refuse or ignore what they cannot handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameNodeSupport.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/TextData.h"
#include "TwLumo/TwButtons.h"
#include "TwLumo/TwEdit.h"
#include "TwLumo/TwEffects.h"
#include "TwLumo/TwHud.h"
#include "TwLumo/TwLocale.h"
#include "TwLumo/TwPictures.h"
#include "TwLumo/TwText.h"

namespace lumotest {

class LumoGameNodes : public GameFixture {
protected:
    // The area does not start at the origin, so a node that forgets to add the area's position
    // gives visibly wrong coordinates.
    Rect area{100, 100, 200, 40};
    NodeState state;
};

TEST_F(LumoGameNodes, ATextOfNewLengthShowsTheNextFrame)
{
    auto* node = made<TwTextNode>(&system);
    StringData text("Text", "hello");
    FloatData plain("Type", 0);
    TwStyle style;
    style.setFont(system.getFont("Game.font"));
    node->style = &style;
    node->text = &text;
    node->type = &plain;
    drawOnce(node, area);
    EXPECT_EQ(system.glyphText(), "hello");
    ASSERT_EQ(system.caches.size(), 1u) << "the text is kept in a captured-quad cache";
    // The second draw must come from the cache: the same glyphs are recorded again while captures
    // stays at 1.
    drawOnce(node, area);
    EXPECT_EQ(system.glyphText(), "hello") << "the cache draws the unchanged text";
    EXPECT_EQ(system.caches[0]->captures, 1);

    // One more character changes the length, so the very next draw has to capture anew and must
    // not replay the old five glyphs.
    text.setString(&system, "hellos");
    drawOnce(node, area);
    EXPECT_EQ(system.glyphText(), "hellos");
    EXPECT_EQ(system.caches[0]->captures, 2);
    // The text, type and style are locals that the node only points at. They are taken off before
    // the release, so the node goes without them.
    node->text = nullptr;
    node->type = nullptr;
    node->style = nullptr;
    release(&system, &node);
}

TEST_F(LumoGameNodes, TheModsLexiconWinsAndAMissingKeyShowsItself)
{
    system.lexicons["Mods/LexiconAll.dat"]["English"] = {{"MENU_OK", u"Ok"}, {"MENU_BACK", u"Back"}};
    // The later lexicon is searched first, so its "Right" hides the "Ok" of the first. Its key is
    // in lower case, and still both spellings of MENU_OK find it.
    system.lexicons["mods/Halvo/LexiconAll.dat"]["English"] = {{"menu_ok", u"Right"}};
    TwLocaleData locale("Locale");
    locale.addLexicon(&system, "Mods/LexiconAll.dat", "English");
    locale.addLexicon(&system, "mods/Halvo/LexiconAll.dat", "English");
    locale.addLexicon(&system, "mods/Halvo/Missing.dat", "English");
    EXPECT_EQ(locale.getTableCount(), 2) << "a file that does not load is not kept";
    const struct {
        const char* key;
        std::u16string text;
    } cases[] = {
        {"MENU_OK", u"Right"}, {"Menu_Ok", u"Right"}, {"MENU_BACK", u"Back"}, {"NO_SUCH_KEY", u"NO_SUCH_KEY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locale.lookup(c.key), c.text) << c.key;
}

TEST_F(LumoGameNodes, ValidComesAfterTheLookupsStandStill)
{
    system.lexicons["Base.dat"]["English"] = {{"KEY", u"Text"}};
    TwLocaleData locale("Locale");
    BoolData valid("Valid", false);
    locale.valid = &valid;
    locale.addLexicon(&system, "Base.dat", "English");
    StringData key("Key", "KEY");
    TwLocaleStringData shown;
    shown.locale = &locale;
    shown.valid = &valid;
    shown.stringId = &key;
    TwLocaleNode watcher;
    watcher.locale = &locale;

    // The text can be read before Valid is set. This lookup also gives the watcher a count to
    // notice on its first update.
    EXPECT_EQ(shown.getChar(&system, 0), 'T');
    int updates = 0;
    // The limit of 100 ends the loop should Valid never be set; the check below then fails instead
    // of the test hanging.
    while (valid.getFloat(&system) == 0.0f && updates < 100) {
        watcher.update(&system, &state, &area, 0.1f);
        ++updates;
    }
    // Update 1 sees the new count and updates 2 to 11 find it unchanged, which makes the ten quiet
    // ones that set Valid.
    EXPECT_EQ(updates, 11) << "the count is seen once, then ten updates stand still";
    EXPECT_EQ(shown.getChar(&system, 3), 't') << "the cached text after Valid";
    // valid is declared after locale and so destroyed before it; the pointer is cleared so that
    // locale does not outlive what it points at.
    locale.valid = nullptr;
}

// The comparisons are strict on the edges tried: x = 100 and x = 150 are outside a button reaching
// from 100 to 150, while 100.5 is inside. For y, 100 is outside and 119 inside.
TEST_F(LumoGameNodes, AButtonsEdgesAreOutside)
{
    TwButtonNode button;
    button.width = 50;
    button.height = 20;
    const Rect at{100, 100, 50, 20};
    const struct {
        float x, y;
        bool inside;
    } cases[] = {
        {100, 110, false}, {100.5f, 110, true}, {150, 110, false}, {149, 100, false}, {149, 119, true},
    };
    for (const auto& c : cases) {
        system.pointerMove(c.x, c.y);
        EXPECT_EQ(button.pointerInside(&system, at), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(LumoGameNodes, AnIntegerFieldHoldsItsLimits)
{
    const struct {
        float value, held;
    } cases[] = {{5, 10}, {120, 99}, {50, 50}};
    for (const auto& c : cases) {
        TwEditNodeInt field;
        StringData text("Text", "");
        FloatData number("Number", c.value);
        field.string = &text;
        field.intData = &number;
        field.minValue = 10;
        field.maxValue = 99;
        field.update(&system, &state, &area, 0.1f);
        // The checks hold for the state after the second update. By then 5 has been raised to 10
        // and 120 lowered to 99, both in the number data itself and in the text, which shows whole
        // numbers.
        field.update(&system, &state, &area, 0.1f);
        EXPECT_EQ(number.value, c.held) << c.value;
        EXPECT_EQ(std::string(text.text()), std::to_string(static_cast<int>(c.held))) << c.value;
    }
}

TEST_F(LumoGameNodes, TabCyclesThroughTheGroup)
{
    FloatData current("Current", 0);
    StringData texts[3] = {{"A", ""}, {"B", ""}, {"C", ""}};
    TwEditNodeNew fields[3];
    for (int i = 0; i < 3; ++i) {
        // Indices count from 1, so the starting value 0 of the shared current index selects none
        // of the three fields.
        fields[i].index = i + 1;
        fields[i].maxIndex = 3;
        fields[i].currentIndex = &current;
        fields[i].string = &texts[i];
        fields[i].update(&system, &state, &area, 0.1f);
    }
    current.value = 1;
    std::vector<int> seen{1};
    for (int step = 0; step < 3; ++step) {
        // The current index is one-based and the array zero-based, hence the -1.
        TwEditNodeNew& editing = fields[static_cast<int>(current.value) - 1];
        editing.setEditing(true);
        // Tab writes the next index into the shared data: 1 to 2, 2 to 3, and from maxIndex 3 back
        // to 1.
        EXPECT_TRUE(editing.onButtonPress(&system, &area, &state, BTTab, 1, 1));
        seen.push_back(static_cast<int>(current.value));
        // All fields are updated after each Tab, because a field learns that it was left only when
        // its update finds another index in the shared data.
        for (TwEditNodeNew& field : fields)
            field.update(&system, &state, &area, 0.1f);
        EXPECT_FALSE(editing.editing) << "the field left ends its editing";
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(LumoGameNodes, PastedAndTypedTextIsBounded)
{
    TwEditNode field;
    StringData text("Text", "");
    field.string = &text;
    field.maxCharacters = 5;
    field.setEditing(true);
    system.clipboard = "abcdefgh";
    // Code 22 makes the field paste. It takes the text out of the system's clipboard, so the
    // clipboard is empty afterwards even though only five of the eight characters fit.
    field.onUnicodePress(&system, &area, &state, 22, 1, 1);
    EXPECT_EQ(std::string(text.text()), "abcde") << "held to Max characters";
    EXPECT_EQ(system.clipboard, "") << "the clipboard is taken";

    field.clearText(&system);
    // A maximum of -1 lifts the limit of the field, which leaves only the bound on a single paste:
    // 1,023 of the 2,000 characters arrive.
    field.maxCharacters = -1;
    system.clipboard = std::string(2000, 'x');
    field.onUnicodePress(&system, &area, &state, 22, 1, 1);
    EXPECT_EQ(std::string(text.text()).size(), 1023u) << "one paste inserts at most 1,023 characters";
}

TEST_F(LumoGameNodes, FieldsWithoutTextIgnoreClearAndEnd)
{
    TwEditNode bare;
    bare.setEditing(true);
    bare.clearText(&system);
    // Without string data there is no text to move in, so End is reported as not handled and the
    // cursor stays at 0.
    EXPECT_FALSE(bare.onButtonPress(&system, &area, &state, BTEnd, 1, 1));
    EXPECT_EQ(bare.cursor(), 0);

    TwEditNode empty;
    StringData text("Text", "");
    empty.string = &text;
    empty.setEditing(true);
    empty.onButtonPress(&system, &area, &state, BTEnd, 1, 1);
    EXPECT_EQ(empty.cursor(), 0) << "End on an empty text stays at 0";
    // Typing after End shows that the cursor is still a valid place to insert at: the character
    // becomes the first of the text.
    empty.onUnicodePress(&system, &area, &state, 'a', 1, 1);
    EXPECT_EQ(std::string(text.text()), "a");
}

// A click inside puts the cursor under the pointer; the editing keys then
// work at the cursor, and End puts it after the last character.
TEST_F(LumoGameNodes, TheEditingKeysWorkAtTheCursor)
{
    TwEditNode field;
    StringData text("Text", "Alice");
    field.string = &text;
    field.font = system.getFont("Game.font");
    system.pointerMove(250, 120); // right of the 40 units of text
    // Five glyphs of 8 units fill x from 100 to 140. The click at 250 is past them but still
    // inside the area, so it starts the editing with the cursor after the last character.
    ASSERT_TRUE(field.onButtonPress(&system, &area, &state, BTSelect, 1, 1));
    ASSERT_EQ(field.cursor(), 5);
    // The steps build on each other: each starts with the text and cursor the one before left,
    // presses its buttons first and then types. Changing one step changes what all later ones must
    // expect.
    const struct {
        std::vector<int> buttons;
        const char* typed;
        const char* text;
        int cursor;
    } steps[] = {
        {{BTBackspace, BTBackspace, BTBackspace, BTBackspace, BTBackspace}, "", "", 0},
        {{}, "Zed", "Zed", 3},
        {{BTHome}, "X", "XZed", 1},
        {{BTEnd}, "!", "XZed!", 5},
        {{BTLeftwards, BTLeftwards, BTDelete}, "", "XZe!", 3},
        {{BTBackspace, BTRightwards, BTRightwards}, "", "XZ!", 3},
    };
    for (const auto& step : steps) {
        // In the fifth step the cursor goes from 5 to 3 and Delete removes the "d" behind it. In
        // the last, Backspace removes the "e", the first right key reaches the end at 3, and the
        // second is accepted but stays there.
        for (int button : step.buttons)
            EXPECT_TRUE(field.onButtonPress(&system, &area, &state, button, 1, 1)) << buttonTypeName(button);
        for (const char* c = step.typed; *c != '\0'; ++c)
            EXPECT_TRUE(field.onUnicodePress(&system, &area, &state, *c, 1, 1));
        EXPECT_EQ(std::string(text.text()), step.text);
        EXPECT_EQ(field.cursor(), step.cursor) << step.text;
    }
    field.endEditing(&system);
    // Editing must leave no lock held in the system, or the count would not be back at 0.
    EXPECT_EQ(system.getLockCount(), 0);
}

// The blinking cursor covers the glyphs' line, whether the font hangs its
// glyphs below the field's top or stands them on the line a font height
// below it.
TEST_F(LumoGameNodes, TheCursorStandsOverTheGlyphs)
{
    for (float yOffset : {0.0f, 10.0f}) {
        system.glyphMetrics = GlyphMetrics{0, 8, 0, 10, yOffset};
        TwEditNode field;
        StringData text("Text", "AB");
        field.string = &text;
        field.font = system.getFont("Game.font");
        field.setEditing(true);
        field.onButtonPress(&system, &area, &state, BTEnd, 1, 1);
        field.update(&system, &state, &area, 0.4f); // the blink's shown half
        drawOnce(&field, area);
        // Two glyphs and then the cursor. The assertion stops the test before the indices below
        // could reach past the recorded draws.
        ASSERT_EQ(system.draws.size(), 3u) << yOffset;
        using Draw = GameSystem::Draw;
        const Draw& glyph = system.draws[0];
        const Draw& cursor = system.draws[2];
        EXPECT_EQ(glyph.kind, Draw::Glyph);
        EXPECT_EQ(cursor.kind, Draw::Picture);
        // The text starts at the area's left, 100, and two glyphs of 8 units end at 116.
        EXPECT_EQ(cursor.rect.x, 116) << "after the last glyph";
        EXPECT_EQ(cursor.rect.y, glyph.rect.y) << yOffset;
        EXPECT_EQ(cursor.rect.h, 10) << yOffset;
    }
}

TEST_F(LumoGameNodes, AFixedSliderRoundsUpToItsStep)
{
    TwFixedSliderNode slider;
    FloatData value("Value", 0);
    slider.data = &value;
    slider.minimumValue = 0;
    slider.maximumValue = 1;
    // 0.1 of the range from 0 to 1 is visible, so the knob takes 0.1 of the track's 200 units,
    // which gives the 20 used below.
    slider.numberVisible = 0.1f;
    slider.interval = 0.25f;
    Rect track{0, 0, 200, 10};
    NodeState focused;
    focused.setTarget(2, true);
    focused.current = NodeState::encode(2, true);
    // The knob is 20 long: position 0.3 of the free 180 is 54, grabbed at its middle.
    system.pointerMove(10, 5);
    ASSERT_TRUE(slider.onButtonPress(&system, &track, &focused, BTSelect, 1, 1));
    system.mouseDown = true;
    // Adding the grab offset puts the knob's start at 54, so its position is 54 / 180 = 0.3. With
    // steps of 0.25 the nearest would be 0.25; the expected 0.5 shows that the slider rounds up.
    system.pointerMove(54 + slider.grabOffset(), 5);
    slider.update(&system, &focused, &track, 0.01f);
    EXPECT_FLOAT_EQ(value.value, 0.5f);
    slider.onButtonRelease(&system, &track, &focused, BTSelect, 1);
    EXPECT_EQ(system.getLockCount(), 0);
}

TEST_F(LumoGameNodes, HudNodesDrawNothingWithoutWhatTheyShow)
{
    TwColorData red("Red", 1, 0, 0, 1), grey("Grey", 0.5f, 0.5f, 0.5f, 1);
    FloatData value("Value", 5), zero("Zero", 0), ten("Ten", 10), size("Size", 4);

    TwGaugeNode gauge;
    gauge.color = &red;
    gauge.backgroundColor = &grey;
    gauge.data = &value;
    gauge.maximumValue = &ten;
    drawOnce(&gauge, area);
    // The background comes first and the bar second. The value 5 of 10 fills half of the width
    // left after an inset of 4 units: 196 / 2 = 98.
    ASSERT_EQ(system.draws.size(), 2u);
    EXPECT_FLOAT_EQ(system.draws[1].rect.w, (200 - 4) / 2.0f) << "half of the inset width";
    // With a maximum of 0 there is no ratio to show, and the whole gauge is left out, its
    // background included.
    gauge.maximumValue = &zero;
    drawOnce(&gauge, area);
    EXPECT_TRUE(system.draws.empty()) << "a gauge of maximum 0";

    TwPictureFillNode fill;
    fill.picture = system.getPicture("back.tga");
    fill.fillPicture = system.getPicture("fill.tga");
    fill.data = &value;
    fill.maximumValue = &ten;
    drawOnce(&fill, area);
    EXPECT_EQ(system.pictures().size(), 2u);
    fill.maximumValue = &zero;
    drawOnce(&fill, area);
    EXPECT_TRUE(system.draws.empty()) << "a picture fill of maximum 0";

    TwCrosshairNode crosshair;
    crosshair.radius = &size;
    crosshair.thickness = &size;
    crosshair.outlineThickness = &size;
    crosshair.deviation = &size;
    crosshair.color = &red;
    crosshair.outline = &grey;
    drawOnce(&crosshair, area);
    EXPECT_EQ(system.draws.size(), 8u) << "four arms and their strips";
    // One absent reference is enough to drop all eight pieces; the crosshair is not drawn in part.
    crosshair.deviation = nullptr;
    drawOnce(&crosshair, area);
    EXPECT_TRUE(system.draws.empty()) << "a crosshair with a missing reference";
}

TEST_F(LumoGameNodes, SeatDotsShowTheirStateOrNothing)
{
    TwOccupiedVehicleData seats("Seats");
    TwOccupiedVehicleNode dot;
    dot.data = &seats;
    dot.position = 2;
    const struct {
        int state;
        const char* picture;
    } cases[] = {
        {1, "Icon_vehicledot_local.tga"}, {4, "Icon_vehicledot_enemy.tga"}, {5, ""}, {-1, ""},
    };
    for (const auto& c : cases) {
        seats.setSeatState(2, c.state);
        drawOnce(&dot, area);
        // A state without a picture still makes one draw, with an empty picture name and an alpha
        // of 0, so the count is 1 for every case.
        ASSERT_EQ(system.draws.size(), 1u) << c.state;
        EXPECT_EQ(system.draws[0].picture, c.picture) << c.state;
        EXPECT_EQ(system.draws[0].color.a, c.picture[0] != 0 ? 1.0f : 0.0f) << "a transparent quad, state " << c.state;
    }
}

TEST_F(LumoGameNodes, OversizedAnimationsAndFilmsAreRefusedWithOneWarning)
{
    const std::string longName(121, 'n');
    const struct {
        const char* what;
        int frames;
        std::string name;
        bool runs;
    } cases[] = {
        {"19 frames", 19, "anim", true},
        {"20 frames", 20, "anim", false},
        {"a name of 120", 5, std::string(120, 'n'), true},
        {"a name of 121", 5, longName, false},
    };
    for (const auto& c : cases) {
        system.logLines.clear();
        StringData name("Name", c.name.c_str());
        TwAnimationNode animation;
        animation.pictureName = &name;
        animation.frames = c.frames;
        animation.start = true;
        // Three updates with time passing let an accepted animation reach frame 3. A refused one
        // stays at 0 and must warn once, not at each update.
        for (int i = 0; i < 3; ++i)
            animation.update(&system, &state, &area, 0.1f);
        EXPECT_EQ(animation.nextFrame(), c.runs ? 3 : 0) << c.what;
        EXPECT_EQ(system.loggedCount("Warning"), c.runs ? 0 : 1) << c.what;
    }

    system.logLines.clear();
    // 124 characters is one over the limit for film names. Playing is switched on, so it is the
    // name alone that keeps the node without a picture.
    StringData film("Film", std::string(124, 'f').c_str());
    FloatData play("Play", 1);
    TwBinkNode video;
    video.filmName = &film;
    video.play = &play;
    for (int i = 0; i < 3; ++i)
        video.update(&system, &state, &area, 0.1f);
    EXPECT_EQ(video.currentPicture(), nullptr);
    EXPECT_EQ(system.loggedCount("Warning"), 1) << "a film name over 123 characters";
}

TEST_F(LumoGameNodes, TheVideoNodeShowsItsFilmOrItsBackground)
{
    StringData film("Film", "movies/intro");
    StringData back("Back", "still.tga");
    FloatData play("Play", 1);
    TwBinkNode video;
    video.filmName = &film;
    video.backgroundPicture = &back;
    video.play = &play;
    video.update(&system, &state, &area, 0.1f);
    drawOnce(&video, area);
    ASSERT_EQ(system.pictures().size(), 1u);
    // The film name is given without an ending and the node asks for the picture with ".tga"
    // added, whereas the background's name is used as it stands.
    EXPECT_EQ(system.pictures()[0].picture, "movies/intro.tga");

    play.value = 0;
    video.update(&system, &state, &area, 0.1f);
    drawOnce(&video, area);
    // Still one picture: once Play is 0 the background takes the film's place and is not drawn
    // together with it.
    ASSERT_EQ(system.pictures().size(), 1u);
    EXPECT_EQ(system.pictures()[0].picture, "still.tga");

    TwBinkNode nameless;
    nameless.play = &play;
    play.value = 1;
    nameless.update(&system, &state, &area, 0.1f);
    drawOnce(&nameless, area);
    EXPECT_TRUE(system.draws.empty()) << "a video node without its film-name data";
}

TEST_F(LumoGameNodes, TimeoutNodesRunTheirActionWhenTheTimeIsUp)
{
    FloatData timeout("Timeout", 0.25f);
    RecordingAction action;
    TwVariableTimeoutActionNode node;
    node.timeoutTime = &timeout;
    node.action = &action;
    // The time is looked at only in updates of 0.1 s, so a timeout of 0.25 s is first passed at
    // the third update and again at the sixth.
    for (int i = 0; i < 6; ++i)
        node.update(&system, &state, &area, 0.1f);
    EXPECT_EQ(action.runs(), 2) << "at 0.3 s and 0.6 s";
    node.action = nullptr;

    TwVariableTimeoutActionNode bare;
    bare.timeoutTime = &timeout;
    // Six updates take this node past its timeout too, so an absent action is met when the time is
    // up and the update still returns true.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(bare.update(&system, &state, &area, 0.1f)) << "a node without Action does nothing";
}

} // namespace lumotest

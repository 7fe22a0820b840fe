// The nodes the player edits: the edit field, the slider; and the
// localised text data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "LumoTestSupport.h"
#include "TwLumo/BasicNodes.h"
#include "TwLumo/ClipNode.h"
#include "TwLumo/NodeListNode.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/TextData.h"
#include "TwLumo/Effect.h"

namespace lumotest {

// Holds one edit node over the text "AB" and a field 100 wide. The tests call the node's handlers
// directly, so the checks see the node's own return values, its text and the lock it takes on the
// System.
class LumoEditNode : public SystemFixture {
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        // The node works on this very object, so a test can change the text behind the node's back
        // through text.setString.
        edit.string = &text;
        edit.font = system.getFont("Test.font");
    }
    bool press(int button, int input = 1)
    {
        return edit.onButtonPress(&system, &field, system.getRootState(), button, input, 1);
    }
    bool type(int character)
    {
        return edit.onUnicodePress(&system, &field, system.getRootState(), character, 2, 1);
    }
    // A null text reads as "", since building a std::string from a null pointer is undefined.
    std::string value() const { return text.text() != nullptr ? text.text() : ""; }

    // Declared before the node that points to it, so it is destroyed after that node.
    StringData text{"Text", "AB"};
    EditNode edit;
    Rect field{0, 0, 100, 10};
};

// The return value doesn't tell whether a press had an effect: the Select that starts editing
// returns true, the one that ends it returns false, yet both change the lock count.
TEST_F(LumoEditNode, SelectTogglesEditingWithTheLock)
{
    EXPECT_FALSE(press(BTSelect, 2)) << "only input index 1 edits";
    EXPECT_FALSE(edit.isEditing());
    EXPECT_TRUE(press(BTSelect));
    EXPECT_TRUE(edit.isEditing());
    EXPECT_EQ(system.getLockCount(), 1);
    EXPECT_FALSE(press(BTSelect));
    EXPECT_FALSE(edit.isEditing());
    EXPECT_EQ(system.getLockCount(), 0);
    EXPECT_FALSE(press(BTUpwards)) << "not editing";
    EXPECT_FALSE(type('x'));
}

TEST_F(LumoEditNode, ButtonsAndCharactersEditTheText)
{
    press(BTSelect);
    struct Case {
        const char* before;
        int cursorSteps; // Rightwards presses from the start
        int button;
        const char* after;
    } cases[] = {
        {"AB", 2, BTUpwards, "ABz"},    // a space appended, then below 32: "z"
        {"AB", 2, BTDownwards, "ABA"},  // "@" appended, then "A"
        {"a", 0, BTUpwards, "`"},
        {" ", 0, BTUpwards, "z"},
        {"z", 0, BTDownwards, " "},     // above 122: space
        {"ABC", 1, BTDelete, "AC"},
        {"ABC", 1, BTBackspace, "BC"},
        {"AB", 0, BTBackspace, "AB"},   // nothing before the cursor
        {"AB", 2, BTDelete, "AB"},      // nothing at the cursor
        {"AB", 5, BTEnd, "AB"},         // no move beyond the end; other buttons change nothing
    };
    for (const Case& c : cases) {
        text.setString(&system, c.before);
        // Eight steps are more than the longest text here has characters, so the cursor starts at
        // 0 wherever the previous case left it.
        for (int i = 0; i < 8; ++i)
            press(BTLeftwards);
        for (int i = 0; i < c.cursorSteps; ++i)
            press(BTRightwards);
        // While editing, even a press that changes nothing returns true, as Backspace at the start
        // does.
        EXPECT_TRUE(press(c.button)) << c.before;
        EXPECT_EQ(value(), c.after) << c.before << " " << buttonTypeName(c.button);
    }
    text.setString(&system, "AB");
    edit.maxCharacters = 3;
    // The last case left the cursor at 2, the end of "AB", so both characters are appended. A case
    // added after it that ends elsewhere would change the text expected below.
    EXPECT_TRUE(type('C'));
    EXPECT_TRUE(type('D'));
    EXPECT_EQ(value(), "ABCD") << "the limit is kept, not applied";
    press(BTSelect);
}

TEST_F(LumoEditNode, ATextShortenedElsewhereHoldsTheCursorInside)
{
    press(BTSelect);
    text.setString(&system, "ABCDEF");
    for (int i = 0; i < 6; ++i)
        press(BTRightwards);
    // Makes sure that the cursor really lies beyond the shorter text set next; otherwise the test
    // would pass without any clamping.
    ASSERT_EQ(edit.cursor(), 6);
    text.setString(&system, "AB"); // from elsewhere
    // The cursor is first held to 2, the length of "AB", then the "B" before it is removed, which
    // leaves it at 1.
    EXPECT_TRUE(press(BTBackspace));
    EXPECT_EQ(value(), "A");
    EXPECT_EQ(edit.cursor(), 1);
    text.setString(&system, nullptr);
    EXPECT_TRUE(type('x'));
    EXPECT_EQ(value(), "x");
    press(BTSelect);
}

TEST_F(LumoEditNode, ScrollsSoTheCursorStaysInView)
{
    press(BTSelect);
    text.setString(&system, "");
    for (char c : std::string("ABCDEFGHIJKLMNOP")) // 16 glyphs of 8 in 100
        type(c);
    // From index 4 the 12 glyphs up to the cursor take 96 of the 100 units; from index 3 they
    // would take 104.
    EXPECT_EQ(edit.scroll(), 4) << "the characters from the scroll index to the cursor fit";
    // Draw while the cursor blinks on: glyphs from the scroll index, clipped
    // to the field, the cursor after the last one.
    edit.update(&system, system.getRootState(), &field, 0.4f);
    EffectLink root;
    edit.draw(&system, system.getRootState(), &field, nullptr, &root);
    ASSERT_FALSE(system.draws.empty());
    EXPECT_EQ(system.draws.front().glyph, 'E');
    // The cursor's picture is drawn last, which puts the last glyph one place before it.
    EXPECT_EQ(system.draws[system.draws.size() - 2].glyph, 'P') << "the last shown is before the cursor";
    EXPECT_TRUE(system.draws.front().clipped);
    const auto& cursor = system.draws.back();
    EXPECT_EQ(cursor.kind, halvo::test::RecordingLumoSystem::Draw::Picture);
    EXPECT_EQ(cursor.rect.x, 96);
    EXPECT_EQ(cursor.rect.y, system.draws.front().rect.y) << "over the glyphs, which hang below the top";
    EXPECT_EQ(cursor.rect.w, 2);
    EXPECT_FALSE(cursor.clipped);
    edit.update(&system, system.getRootState(), &field, 0.4f); // the blink turns it off
    system.draws.clear();
    edit.draw(&system, system.getRootState(), &field, nullptr, &root);
    EXPECT_EQ(system.draws.back().kind, halvo::test::RecordingLumoSystem::Draw::Glyph);
    press(BTSelect);
}

// Holds a slider over 0 to 10 with 2 visible, on a track 200 long. The value's part of the range
// sets the knob's place on the travel, the track less the knob's length.
class LumoSlider : public SystemFixture {
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        slider.data = &value;
        slider.minimumValue = 0;
        slider.maximumValue = 10;
        slider.numberVisible = 2;
        focused.setTarget(2, true);
        // Target and current state get the same pair, so no test has to update the state before
        // the slider counts as focused.
        focused.current = NodeState::encode(2, true);
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test between press and release; the lock still held then is
        // given back before the base fixture is torn down.
        while (system.getLockCount() > 0)
            system.unlock();
        SystemFixture::TearDown();
    }
    void update() { slider.update(&system, &focused, &track, 0); }
    bool press(float pointerX, int repeat = 1)
    {
        // The handler gets no coordinates and reads the pointer from the System, so the move has
        // to come first.
        system.pointerMove(pointerX, 5);
        return slider.onButtonPress(&system, &track, &focused, BTSelect, 1, repeat);
    }

    FloatData value{"Value", 5};
    SliderNode slider;
    NodeState focused;
    Rect track{0, 0, 200, 10};
};

TEST_F(LumoSlider, TheKnobShowsAndWritesTheValue)
{
    // 2 of 10 on a track of 200 gives a knob of 40 and a travel of 160; the value 5 is half the
    // range, hence position 80.
    EXPECT_EQ(slider.knobLength(200), 40);
    update();
    EXPECT_EQ(slider.knobPosition(), 80);
    EXPECT_EQ(slider.knobRect(track).x, 80);
    EXPECT_EQ(slider.knobRect(track).w, 40);
    // Drag: held while the System is locked and the state focused.
    ASSERT_TRUE(press(100));
    system.pointerMove(180, 5); // grab offset 20: position 160
    update();
    EXPECT_EQ(value.value, 10);
    EXPECT_FALSE(slider.onButtonRelease(&system, &track, &focused, BTSelect, 1));
    EXPECT_EQ(system.getLockCount(), 0);

    slider.minimumValue = 10;
    slider.maximumValue = 0;
    update();
    EXPECT_EQ(slider.knobPosition(), 0) << "reversed: 10 at the left end";
}

TEST_F(LumoSlider, APressPagesTowardsThePointer)
{
    value.value = 0;
    update();
    ASSERT_TRUE(press(100));
    // The knob covered 0 to 40 and now covers 80 to 120, with the pointer 20 inside it. Position
    // 80 of the travel of 160 is the value 5.
    EXPECT_EQ(slider.knobPosition(), 80);
    EXPECT_EQ(slider.grabOffset(), 20);
    EXPECT_EQ(value.value, 5) << "the press's own update writes while held";
    EXPECT_FALSE(press(100)) << "already held";
    // A release outside the track ends the hold too. One release brings the count to 0, so the
    // refused second press took no lock.
    slider.onButtonReleaseOutside(&system, &track, &focused, BTSelect, 1);
    EXPECT_EQ(system.getLockCount(), 0);
    EXPECT_FALSE(press(100, 2)) << "a repeat of a held key";
    EXPECT_EQ(system.getLockCount(), 0);
}

TEST_F(LumoSlider, BadGeometryEndsAndWritesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first four cases the knob has no length, the range is empty or not a number, or no
    // travel is left. In the last the knob is about 1e-6 long: a step that small is lost when
    // added to a float near 9e5, so moving knob by knob would never arrive.
    struct Case {
        const char* what;
        float minimum, maximum, visible, width, pointer;
        float position;
        bool writes;
    } cases[] = {
        {"knob of length 0", 0, 10, 0, 200, 150, 0, false},
        {"no range", 5, 5, 1, 200, 150, 0, false},
        {"knob as wide as the track", 0, 10, 10, 200, 150, 0, false},
        {"NaN range", 0, nan, 1, 200, 150, 0, false},
        {"pointer far right of the track", 0, 10, 2, 200, 1e9f, 160, true},
        {"pointer far left", 0, 10, 2, 200, -1e9f, 0, true},
        {"a tiny knob on a wide track", 0, 1e9f, 1e-3f, 1e6f, 9e5f, 9e5f, true},
    };
    for (const Case& c : cases) {
        SliderNode s;
        FloatData v("V", -1); // beyond every range: any write shows
        s.data = &v;
        s.minimumValue = c.minimum;
        s.maximumValue = c.maximum;
        s.numberVisible = c.visible;
        Rect r(0, 0, c.width, 10);
        system.pointerMove(c.pointer, 5);
        EXPECT_TRUE(s.onButtonPress(&system, &r, &focused, BTSelect, 1, 1)) << c.what;
        // The tolerance grows with the position: 0.001 at 0, but about 900 at 9e5.
        EXPECT_NEAR(s.knobPosition(), c.position, c.position * 1e-3f + 1e-3f) << c.what;
        // A NaN written to the value would count as a write too, since it compares unequal to -1.
        EXPECT_EQ(v.value != -1, c.writes) << c.what;
        // The press is accepted even where nothing can move, so each case has to release before
        // the next one counts locks on the same System.
        s.onButtonRelease(&system, &r, &focused, BTSelect, 1);
        EXPECT_EQ(system.getLockCount(), 0) << c.what;
    }
}

TEST_F(LumoSlider, AReleaseUnlocksOnlyItsOwnPress)
{
    system.lock(); // held by another node, say an edit field
    slider.onButtonRelease(&system, &track, &focused, BTSelect, 1);
    EXPECT_EQ(system.getLockCount(), 1);
    system.unlock();
}

// Texts of the System's lexicon: "text <n>".
class LexiconSystem : public halvo::test::RecordingLumoSystem {
public:
    using RecordingLumoSystem::RecordingLumoSystem;
    std::u16string getLocaleString(int id) override
    {
        // Counted before the lexicon is looked at, so a fetch that yields nothing counts as well.
        ++fetches;
        if (!lexicon)
            return u"";
        std::string text = "text " + std::to_string(id);
        // Widens char by char, which is right only because the text is plain ASCII.
        return std::u16string(text.begin(), text.end());
    }
    bool lexicon = true;
    int fetches = 0;
};

TEST(LumoLocaleString, FetchesItsTextOnFirstUse)
{
    Folder folder;
    LexiconSystem system(folder.path());
    system.init();
    LocaleStringData text(12);
    system.lexicon = false;
    char buffer[32];
    text.getString(&system, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "") << "no lexicon: an empty text";
    system.lexicon = true;
    // The new number also drops the empty text kept for 12.
    text.setFloat(&system, 13.0f);
    text.getString(&system, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "text 13");
    int fetches = system.fetches;
    text.getString(&system, buffer, sizeof(buffer));
    EXPECT_EQ(system.fetches, fetches) << "kept until the number changes";
    // Nothing is fetched here; the next read does it, once.
    text.invalidate();
    text.getChar(&system, 0);
    EXPECT_EQ(system.fetches, fetches + 1);
    EXPECT_EQ(text.getChar(&system, -1), 0);
    // "text 13" has 7 characters, so index 7 is the first one past the end.
    EXPECT_EQ(text.getChar(&system, 7), 0);
    struct Case {
        float set;
        int id;
    } cases[] = {{2.4f, 2}, {2.5f, 3}, {-1.7f, -1}};
    // The numbers round as if a half were added and the rest cut towards zero: 2.5 becomes 3.0 and
    // gives 3, -1.7 becomes -1.2 and gives -1, not the nearer -2.
    for (const Case& c : cases) {
        text.setFloat(&system, c.set);
        EXPECT_EQ(text.textId, c.id) << c.set;
    }
    // A string is read as a number and rounded the same way; one that holds no number gives 0.
    text.setString(&system, "41.6");
    EXPECT_EQ(text.getFloat(&system), 42);
    text.setString(&system, "words");
    EXPECT_EQ(text.getFloat(&system), 0);
    system.shutdown();
}

} // namespace lumotest

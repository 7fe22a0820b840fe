// Navigation trees: moving through them, running entries, their file form,
// the navigation actions and the navigation view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LumoTestSupport.h"
#include "TwLumo/TextData.h"
#include "TwLumo/TransformNode.h"
#include "TwLumo/Tree.h"
#include "TwLumo/Effect.h"

namespace lumotest {

// Main with the children Play, Options and Quit; Options with Video and
// Sound. Every entry has its name as description and a recording action.
class LumoTrees : public SystemFixture {
protected:
    void SetUp() override
    {
        SystemFixture::SetUp();
        // Registered with the System, which destroys the tree at shutdown, so the test does not
        // delete it.
        tree = new NavigateTree();
        tree->setName("Tree");
        ASSERT_NE(system.registerObject(tree, nullptr), nullptr);
        main = add(nullptr, "Main");
        play = add(main, "Play");
        options = add(main, "Options");
        quit = add(main, "Quit");
        video = add(options, "Video");
        sound = add(options, "Sound");
        tree->setCurrent(main);
    }
    TreeEntry* add(TreeEntry* parent, const char* name)
    {
        TreeEntry* entry = tree->addLastChild(&system, parent);
        auto* text = made<StringData>(&system);
        text->setString(&system, name);
        entry->description = text;
        auto* action = new RecordingAction();
        action->journal = &journal;
        action->label = name;
        // Kept in the order of adding, which later tests use as an index: Main 0, Play 1, Options
        // 2, Quit 3, Video 4, Sound 5.
        actions.push_back(action);
        entry->action = action;
        return entry;
    }
    void TearDown() override
    {
        // The recording actions are the test's: out of the entries first.
        forEach(tree->getTop(), [](TreeEntry* e) { e->action = nullptr; });
        SystemFixture::TearDown();
        for (RecordingAction* action : actions)
            delete action;
    }
    template <class Visit>
    static void forEach(TreeEntry* entry, Visit visit)
    {
        // An entry's child is its selected child and not necessarily the first, so the walk goes
        // back to the first sibling before going forward. A leaf passes null on, which ends the
        // recursion.
        for (TreeEntry* e = Tree::firstSibling(entry); e != nullptr; e = e->next) {
            visit(e);
            forEach(e->child, visit);
        }
    }
    std::string label(TreeEntry* entry)
    {
        char text[64];
        tree->getEntryLabel(&system, entry, text, sizeof(text));
        return text;
    }
    // The selection is the child pointer of the current entry. Moving the selection changes that
    // pointer and leaves the current entry where it is.
    std::string selected() { return label(tree->getCurrent()->child); }

    NavigateTree* tree = nullptr;
    TreeEntry *main, *play, *options, *quit, *video, *sound;
    std::vector<std::string> journal;
    std::vector<RecordingAction*> actions;
};

TEST_F(LumoTrees, MovesNeverWrapAround)
{
    EXPECT_EQ(selected(), "Play") << "a first child is selected when it is added";
    EXPECT_FALSE(tree->selectPrevious());
    EXPECT_FALSE(tree->selectFirst()) << "already the first";
    EXPECT_TRUE(tree->selectNext());
    EXPECT_TRUE(tree->selectNext());
    EXPECT_EQ(selected(), "Quit");
    EXPECT_FALSE(tree->selectNext()) << "the last sibling";
    EXPECT_FALSE(tree->selectLast());
    EXPECT_TRUE(tree->selectFirst());
    EXPECT_EQ(selected(), "Play");
    struct Index {
        int n;
        bool moves;
        const char* selected;
    } indexes[] = {{1, true, "Options"}, {0, true, "Play"}, {3, false, "Play"}, {-1, false, "Play"}, {2, true, "Quit"}};
    for (const Index& i : indexes) {
        EXPECT_EQ(tree->selectIndex(i.n), i.moves) << i.n;
        EXPECT_EQ(selected(), i.selected) << i.n;
    }
    tree->selectIndex(1);
    EXPECT_TRUE(tree->moveToChild());
    EXPECT_EQ(label(tree->getCurrent()), "Options");
    // The first call succeeds and goes from Options to Video; the second fails there. That leaves
    // Video current, so the next line puts Options back.
    EXPECT_FALSE(tree->moveToChild() && tree->moveToChild()) << "Video has no children";
    tree->setCurrent(options);
    EXPECT_TRUE(tree->moveToParent());
    EXPECT_FALSE(tree->moveToParent()) << "Main has no parent";
}

TEST_F(LumoTrees, ActionsNavigateAndRunTheCurrentEntry)
{
    // Expects false from each action, even when it has moved or run something, so the result does
    // not tell whether the tree changed.
    auto act = [&](NavigateAction& action) {
        action.actionTree = tree;
        EventRecord record;
        EXPECT_FALSE(action.execute(&system, system.getAreaRect(), system.getRootState(), &record));
    };
    NavigateNextSiblingAction next;
    act(next);
    EXPECT_EQ(selected(), "Options");
    NavigateChildAndRunAction childAndRun;
    act(childAndRun);
    EXPECT_EQ(journal, (std::vector<std::string>{"Options"})) << "the entry just entered runs";
    // Options is the third action added. The event it receives is a press of the select button on
    // input 0, made by the navigation action: the record passed in by `act` was left empty.
    ASSERT_EQ(actions[2]->runs(), 1);
    EXPECT_EQ(actions[2]->events[0].type, ETButtonPress);
    EXPECT_EQ(actions[2]->events[0].code, BTSelect);
    EXPECT_EQ(actions[2]->events[0].inputIndex, 0);

    NavigateSiblingIndexAction index;
    index.index = 1;
    act(index);
    EXPECT_EQ(selected(), "Sound");
    NavigateChildAction child;
    act(child);
    journal.clear();
    // Sound is current and has no child, so this neither moves nor runs. The action after it runs
    // first and then tries to move, so its run does not depend on there being a child. Together
    // they leave one entry in the journal.
    act(childAndRun);
    NavigateRunAndChildAction runAndChild;
    act(runAndChild);
    EXPECT_EQ(journal, (std::vector<std::string>{"Sound"})) << "without a child: no move and no run, then run and stay";
    EXPECT_EQ(label(tree->getCurrent()), "Sound");
    NavigateParentAndRunAction parentAndRun;
    act(parentAndRun);
    EXPECT_EQ(journal.back(), "Options");
    // An entry without an action can be current; running it does nothing.
    sound->action = nullptr;
    tree->setCurrent(sound);
    NavigateRunAction runNothing;
    journal.clear();
    act(runNothing);
    EXPECT_TRUE(journal.empty());
    sound->action = actions[5];

    // Anything but a navigation tree does nothing.
    Tree plain;
    next.actionTree = &plain;
    EventRecord record;
    EXPECT_FALSE(next.execute(&system, nullptr, nullptr, &record));
}

TEST_F(LumoTrees, WrittenAndReadAgainKeepsShapeAndSelection)
{
    tree->selectIndex(1);
    // Selects Sound by setting the pointer directly, so the selection differs from the first child
    // and a reader that always selected the first would be caught.
    options->child = sound;
    std::string bytes = written([&](OStream& out) { tree->write(&system, &out); });
    // Their actions are the test's: the copy reads them as base actions.
    auto* copy = new NavigateTree();
    copy->setName("Copy");
    ASSERT_NE(system.registerObject(copy, nullptr), nullptr);
    MemoryIStream in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(copy->read(&system, &in));
    std::string shape;
    std::function<void(TreeEntry*, int)> describe = [&](TreeEntry* entry, int depth) {
        for (TreeEntry* e = Tree::firstSibling(entry); e != nullptr; e = e->next) {
            char text[32];
            copy->getEntryLabel(&system, e, text, sizeof(text));
            // The star marks the child its parent has selected; dashes give the depth. Main has no
            // parent and so gets no star.
            shape += std::string(depth, '-') + text + (e->parent != nullptr && e->parent->child == e ? "*" : "") + " ";
            EXPECT_EQ(e->next == nullptr || e->next->previous == e, true);
            describe(e->child, depth + 1);
        }
    };
    describe(copy->getTop(), 0);
    EXPECT_EQ(shape, "Main -Play -Options* --Video --Sound* -Quit ");
    EXPECT_EQ(copy->getCurrent(), copy->getTop()) << "reading makes the top entry current";
    // Writing the copy gives the same bytes again, even though it holds base actions in place of
    // the recording ones.
    EXPECT_EQ(written([&](OStream& out) { copy->write(&system, &out); }), bytes);
}

TEST_F(LumoTrees, DamagedTreesFailToRead)
{
    // 300 levels of first children (plain entries have no fields).
    Tree plain;
    std::string levels;
    for (int i = 0; i < 300; ++i)
        levels += Bytes().u8(1).data;
    MemoryIStream in(levels.data(), static_cast<int>(levels.size()));
    EXPECT_FALSE(plain.read(&system, &in));
    EXPECT_TRUE(system.logged("Tree entries nested deeper than 256"));
    // A cut stream.
    std::string cut = Bytes().u8(1).u8(0).data;
    MemoryIStream short_(cut.data(), static_cast<int>(cut.size()));
    EXPECT_FALSE(plain.read(&system, &short_));
    // A failed read can leave the entries it had already made in the tree. This tree is local and
    // unknown to the System, so the test has to release them itself.
    ReleaseVisitor release(false);
    plain.visitRelease(&system, &release);
}

TEST_F(LumoTrees, RemovingKeepsTheCurrentEntryValid)
{
    tree->selectIndex(1);
    tree->moveToChild();
    ASSERT_EQ(tree->getCurrent(), options);
    // Removing the entry releases what its subtree holds, and these actions belong to the test, so
    // they are detached first.
    video->action = sound->action = options->action = nullptr;
    // Video and Sound go with Options. Options is the current entry and also Main's selected
    // child, so both pointers have to be moved off it and its two neighbours joined.
    tree->removeEntry(&system, options);
    EXPECT_EQ(tree->getCurrent(), main) << "the current entry went with the subtree";
    EXPECT_EQ(selected(), "Play") << "the parent selects the previous sibling";
    EXPECT_EQ(play->next, quit);
    EXPECT_EQ(quit->previous, play);
}

TEST_F(LumoTrees, TheViewShowsThePathWithTheCurrentEntryHighlighted)
{
    // Main, its current child Options current, Options highlighting Video.
    tree->selectIndex(1);
    tree->moveToChild();
    NavigateViewNode view;
    view.navigateTree = tree;
    view.font = system.getFont("Test.font");
    Rect area(0, 0, 400, 40);
    EffectLink root;
    view.draw(&system, system.getRootState(), &area, nullptr, &root);
    std::string text, highlighted;
    for (const auto& d : system.draws) {
        if (d.kind != halvo::test::RecordingLumoSystem::Draw::Glyph)
            continue;
        text += static_cast<char>(d.glyph);
        // The highlight colour has no blue, while the other glyphs do; this is how the test tells
        // them apart.
        if (d.color.b == 0)
            highlighted += static_cast<char>(d.glyph);
    }
    EXPECT_EQ(text, "Main - Options - Video");
    EXPECT_EQ(highlighted, "Options");
    // Centred: 22 glyphs of 8 in 400.
    EXPECT_EQ(system.draws[0].rect.x, (400 - 22 * 8) * 0.5f);
    // Drawn after the text, hence the last draw. It starts behind the seven glyphs of "Main - ",
    // at 112 + 56 = 168, and is as wide as "Options", 7 * 8 = 56.
    const auto& underline = system.draws.back();
    ASSERT_EQ(underline.kind, halvo::test::RecordingLumoSystem::Draw::Picture);
    EXPECT_EQ(underline.rect.x, (400 - 22 * 8) * 0.5f + 7 * 8);
    EXPECT_EQ(underline.rect.w, 7 * 8);
    EXPECT_EQ(underline.rect.y, 11);
    EXPECT_EQ(underline.rect.h, 1);

    system.draws.clear();
    tree->setCurrent(main);
    view.draw(&system, system.getRootState(), &area, nullptr, &root);
    std::string first;
    for (const auto& d : system.draws)
        if (d.kind == halvo::test::RecordingLumoSystem::Draw::Glyph && d.color.b == 0)
            first += static_cast<char>(d.glyph);
    EXPECT_EQ(first, "Main") << "the root itself current";

    // Descriptions beyond the buffer are cut, never written past it.
    std::string longName(400, 'L');
    static_cast<StringData*>(main->description)->setString(&system, longName.c_str());
    static_cast<StringData*>(options->description)->setString(&system, longName.c_str());
    system.draws.clear();
    view.draw(&system, system.getRootState(), &area, nullptr, &root);
    int glyphs = 0;
    for (const auto& d : system.draws)
        glyphs += d.kind == halvo::test::RecordingLumoSystem::Draw::Glyph ? 1 : 0;
    // Two labels of 400 with a separator of 3 would make 803 characters. 511 and the terminator
    // fill a buffer of 512.
    EXPECT_EQ(glyphs, 511);
}

} // namespace lumotest

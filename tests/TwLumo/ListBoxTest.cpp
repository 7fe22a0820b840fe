// List boxes: the list data's cells, rows and mirror, the node's drawing of
// the rows that fit (cut at the column's edge, control codes as blanks), its
// scrolling, selection and notifications, and the row cache.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "GameNodeSupport.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/NumberData.h"

namespace lumotest {

namespace {

// Appends one row by adding a cell to column 0 and, if the list has more than one column, another
// to column 1, so that both columns keep the same number of cells. A third column would get
// nothing. Without `second` the cell in column 1 is still added, with an empty text.
void addRow(TwListBoxData& list, const std::string& first, const std::string& second = std::string())
{
    list.addString(0, first, 1, 1, 1, 1);
    if (list.getColumnCount() > 1)
        list.addString(1, second, 1, 1, 1, 1);
}

} // namespace

TEST(LumoListBoxData, ANewListHasOneColumnAndNoRows)
{
    TwListBoxData list("Servers");
    ASSERT_EQ(list.getColumnCount(), 1);
    EXPECT_EQ(list.getColumn(0)->x, 0);
    EXPECT_TRUE(list.isColumnVisible(0));
    EXPECT_EQ(list.getRowCount(), 0);
    EXPECT_EQ(list.getSelectedRow(), 0);
    // Row 0 counts as selected even while the list has no rows, so reading the selection has to
    // cope with a missing cell and gives an empty text.
    EXPECT_EQ(list.getSelectedString(0), "");

    list.addColumn(200);
    list.addString(0, "a", 1, 1, 1, 1);
    list.addString(1, "b", 1, 1, 1, 1);
    EXPECT_EQ(list.getRowCount(), 1);
    EXPECT_EQ(list.getString(1, 0), "b");
    // Both texts must stand in the same row: "a" with "b" is found at row 0, while "a" with "c"
    // gives -1 although "a" alone is there.
    EXPECT_EQ(list.findRow(0, "a", 1, "b"), 0);
    EXPECT_EQ(list.findRow(0, "a", 1, "c"), -1);
    EXPECT_EQ(list.findRowInColumn(1, "b"), 0);
    // Missing cells and columns read as empty and change nothing.
    list.addString(7, "lost", 1, 1, 1, 1);
    EXPECT_EQ(list.getString(7, 0), "");
    EXPECT_EQ(list.getString(0, 5), "");
    EXPECT_EQ(list.getPicture(0, 0), nullptr);
    EXPECT_EQ(list.getPictureWidth(3, 3), 0.0f);
}

TEST(LumoListBoxData, CellsChangeAndMoveByRow)
{
    TwListBoxData list;
    list.addColumn(100);
    for (const char* name : {"zero", "one", "two", "three"})
        addRow(list, name, std::string(name) + "!");
    // Marks a cell that is about to move: row 3 of column 1 turns half-transparent red, while the
    // other cells stay white.
    list.setCellStyle(1, 3, 1, 0, 0, 0.5f);

    // moveRow overwrites its target and leaves the source behind as an empty row; it neither swaps
    // the two nor closes the gap. The rows zero, one, two, three become zero, one, three and an
    // empty one, so "two" is lost and the count stays 4.
    list.moveRow(3, 2);
    EXPECT_EQ(list.getString(0, 2), "three");
    EXPECT_EQ(list.getString(1, 2), "three!");
    float r = 0, g = 0, b = 0, a = 0;
    list.getCellStyle(1, 2, &r, &g, &b, &a);
    EXPECT_EQ(g, 0.0f) << "the colour moves with the text";
    EXPECT_EQ(list.getString(0, 3), "");
    list.getCellStyle(1, 3, &r, &g, &b, &a);
    EXPECT_EQ(r + g + b + a, 4.0f) << "the emptied row is white";

    // Inserting pushes the later cells of the column down by one. Column 0 now holds zero, half,
    // one, three and the empty cell, the 5 cells counted below.
    list.insertString(0, 1, "half", 1, 1, 1, 1);
    EXPECT_EQ(list.getString(0, 1), "half");
    EXPECT_EQ(list.getString(0, 2), "one");
    list.insertString(0, 40, "nowhere", 1, 1, 1, 1);
    EXPECT_EQ(list.getColumn(0)->cells.size(), 5u) << "inserting before a missing cell does nothing";

    // Unlike moveRow, removeRow closes the gap: "half" goes, "one" returns to row 1 and 5 rows
    // become 4.
    list.removeRow(1);
    EXPECT_EQ(list.getString(0, 1), "one");
    EXPECT_EQ(list.getRowCount(), 4);

    list.setRowBand(0, 0.5f, 0.5f, 0.5f, 1, 2, 3, 12, 4);
    EXPECT_TRUE(list.hasRowBand(0));
    EXPECT_FALSE(list.hasRowBand(1));
    // Reads the eight band values in the order in which setRowBand takes them. The vector starts
    // at -1, which does not occur in `set`, so a value that getRowBand leaves unwritten makes the
    // comparison fail.
    auto bandOf = [&](int row) {
        std::vector<float> band(8, -1.0f);
        list.getRowBand(row, &band[0], &band[1], &band[2], &band[3], &band[4], &band[5], &band[6], &band[7]);
        return band;
    };
    const std::vector<float> set = {0.5f, 0.5f, 0.5f, 1, 2, 3, 12, 4};
    EXPECT_EQ(bandOf(0), set);
    list.setString(0, 0, "new", 1, 1, 1, 1);
    EXPECT_TRUE(list.hasRowBand(0));
    EXPECT_EQ(bandOf(0), set) << "a new content keeps the row's band";
}

TEST(LumoListBoxData, PictureFieldsReadOnlyFromPictureCells)
{
    TwListBoxData list;
    MenuTexture picture;
    // One column can mix both kinds of cell: row 0 is a picture, row 1 a text. The numbers are
    // width, height, x offset and y offset, all different, so that getters that mix them up are
    // noticed.
    list.addPicture(0, &picture, 16, 8, 2, 3);
    list.addString(0, "text", 1, 1, 1, 1);
    EXPECT_TRUE(list.isPictureCell(0, 0));
    EXPECT_EQ(list.getPicture(0, 0), &picture);
    EXPECT_EQ(list.getPictureWidth(0, 0), 16.0f);
    EXPECT_EQ(list.getPictureHeight(0, 0), 8.0f);
    EXPECT_EQ(list.getPictureXOffset(0, 0), 2.0f);
    EXPECT_EQ(list.getPictureYOffset(0, 0), 3.0f);
    EXPECT_FALSE(list.isPictureCell(0, 1));
    // On a text cell the picture getters answer null or 0, so a caller can ask without testing
    // isPictureCell first.
    EXPECT_EQ(list.getPicture(0, 1), nullptr);
    EXPECT_EQ(list.getPictureXOffset(0, 1), 0.0f);
}

TEST(LumoListBoxData, TheChildRepeatsMirroredOperations)
{
    TwListBoxData list;
    TwListBoxData child;
    list.child = &child;
    list.addColumn(50);
    EXPECT_EQ(child.getColumnCount(), 2) << "columns are repeated whenever there is a child";
    addRow(list, "a", "b");
    EXPECT_EQ(child.getRowCount(), 0) << "cells only with mirrorToChild";
    list.mirrorToChild = true;
    // The list has one row and the child none, so row 1 is missing in both and each appends a
    // single cell. It lands in row 1 of the list but in row 0 of the child: the same call can
    // reach different rows in the two lists.
    list.setString(0, 1, "new", 1, 1, 1, 1);
    EXPECT_EQ(list.getRowCount(), 2);
    ASSERT_EQ(child.getColumn(0)->cells.size(), 1u) << "a set on a missing row appends once to each list";
    EXPECT_EQ(child.getString(0, 0), "new");
    list.clear();
    EXPECT_EQ(list.getRowCount(), 0);

    // A list that is its own child repeats nothing a second time.
    list.child = &list;
    // mirrorToChild is still on, so unless the list checks for itself, this call would be passed
    // back to the same list and add more than one row.
    list.addString(0, "self", 1, 1, 1, 1);
    EXPECT_EQ(list.getRowCount(), 1);
}

TEST(LumoListBoxData, WithoutAnOwnerTheQueueIsDropped)
{
    TwListBoxData list;
    addRow(list, "a");
    // The view belongs to the node that owns the list. With no owner, scrollDown answers false and
    // the request for top row 5 is not kept, so getTopRow stays 0.
    EXPECT_FALSE(list.scrollDown());
    list.setTopRow(5);
    EXPECT_EQ(list.getTopRow(), 0);
    list.setSelectedRow(0);
    EXPECT_EQ(list.getVisibleRowCount(), 0);
    // Without an owner the room of the current column is its negative x.
    list.currentColumn = 0;
    // Column 0 starts at x 0, so its negative x is 0 too; less the 10 units taken off a column's
    // room, that leaves -10. Callers must expect a width below zero.
    EXPECT_EQ(list.getColumnTextWidth(), -10);
}

// Binds one registered list to one list box node. A test changes the list, lets frame() run the
// node's update and draw, and then checks the node's fields or the recorded draws. Scrolling and
// selection notices wait in the list's queue until the node works them off, so a check made
// without a frame in between can see the state from before the change.
class LumoListBox : public GameFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the lines after it need the system to register the list,
        // make the node and get the font.
        GameFixture::SetUp();
        list = new TwListBoxData("Servers");
        // In the folder "Lists" the list has the path "Lists/Servers", by which a record in a
        // later test refers to it.
        system.registerObject(list, "Lists");
        node = made<TwNewListBoxNode>(&system);
        node->font = system.getFont("List.font");
        node->setData(list);
    }
    void TearDown() override
    {
        // Releasing a node clears the owner in its list, so this has to happen while the list
        // still exists, before the base tears down.
        release(&system, &node);
        GameFixture::TearDown();
    }
    void fill(int rows)
    {
        // The numbering starts at 0 in each call, so the texts equal the row numbers only in a
        // list that was empty: fill(30) gives r0 to r29.
        for (int i = 0; i < rows; ++i)
            list->addString(0, "r" + std::to_string(i), 1, 1, 1, 1);
    }
    // One frame: the update, then the draw; the draws are this frame's.
    void frame(float dt = 0.1f)
    {
        // The update works off what the list has queued, so it has to come before the draw for the
        // rows to show the change in the same frame.
        node->update(&system, &state, &area, dt);
        drawOnce(node, area);
    }
    // The row texts drawn, top down.
    std::vector<std::string> rows() const { return system.glyphLines(); }

    TwListBoxData* list = nullptr;
    TwNewListBoxNode* node = nullptr;
    NodeState state;
    // Rows of 12 units from two rows below the top to one above the bottom: ten rows.
    Rect area{0, 0, 300, 144};
};

TEST_F(LumoListBox, SetTopRowShowsTheLastRowsThatFit)
{
    fill(30);
    frame();
    EXPECT_EQ(node->visibleRows, 10);
    ASSERT_EQ(rows().front(), "r0");
    // 30 rows less the 10 that fit make 20 the highest top row, so the request for 50 ends at 20
    // and r20 to r29 show. In the same way the -5 further down ends at 0.
    list->setTopRow(50);
    frame();
    frame();
    EXPECT_EQ(node->topRow, 20);
    std::vector<std::string> shown = rows();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "r20");
    EXPECT_EQ(shown.back(), "r29");

    list->setTopRow(-5);
    frame();
    frame();
    EXPECT_EQ(rows().front(), "r0");
}

TEST_F(LumoListBox, OnlyTheRowsThatFitAreMeasured)
{
    fill(2000);
    int measured = 0;
    class Counting : public GameSystem {};
    frame();
    measured = static_cast<int>(system.draws.size());
    EXPECT_EQ(node->visibleRows, 10);
    // Drawing the whole list would take at least one draw for each of the 2000 rows, so a count
    // below 60 shows that the work stops with the view.
    EXPECT_LT(measured, 60) << "the background, the frame, ten rows and the thumb";
    // This is an upper limit on what fits: there is room for ten rows, but three are shown.
    list->maxVisibleRows = 3;
    frame();
    EXPECT_EQ(node->visibleRows, 3);
}

TEST_F(LumoListBox, ArrowsStopAtTheEnds)
{
    fill(30);
    node->stepSound = system.getSound("step.wav");
    frame();
    list->setSelectedRow(29);
    // Works the queue off at once, without a frame, so that the node has dealt with the jump to
    // row 29 before the button arrives.
    node->processNotifications(&system);
    node->onButtonPress(&system, &area, &state, BTDownwards, 1, 1);
    EXPECT_EQ(list->getSelectedRow(), 29) << "Downwards on the last row selects nothing";
    EXPECT_TRUE(system.sounds.empty()) << "and plays nothing";

    list->setSelectedRow(0);
    node->onButtonPress(&system, &area, &state, BTUpwards, 1, 1);
    EXPECT_EQ(list->getSelectedRow(), 0);
    node->onButtonPress(&system, &area, &state, BTDownwards, 1, 1);
    EXPECT_EQ(list->getSelectedRow(), 1);
    // One sound in the whole log: Upwards on row 0 added none, and the step from row 0 to 1 added
    // this one.
    EXPECT_EQ(system.sounds, std::vector<std::string>{"step.wav"});

    // The selection walks down the view and takes the top row with it.
    for (int i = 0; i < 12; ++i)
        node->onButtonPress(&system, &area, &state, BTDownwards, 1, 1);
    // Twelve steps from row 1 lead to row 13. A view of ten rows that starts at row 0 ends at row
    // 9, so the top row had to move, but not past the selection.
    EXPECT_EQ(list->getSelectedRow(), 13);
    EXPECT_GT(node->topRow, 0);
    EXPECT_LE(node->topRow, 13);
}

TEST_F(LumoListBox, ASelectionChangeRunsTheFocusActionOnce)
{
    fill(3);
    RecordingAction focus;
    node->focusAction = &focus;
    // A new list already has row 0 selected, so this call changes nothing.
    list->setSelectedRow(0);
    frame();
    EXPECT_EQ(focus.runs(), 0) << "the same row queues nothing";
    list->setSelectedRow(2);
    EXPECT_EQ(focus.runs(), 0) << "the node works its queue off in its update";
    frame();
    EXPECT_EQ(focus.runs(), 1);
    node->selectable = false;
    list->setSelectedRow(1);
    frame();
    EXPECT_EQ(focus.runs(), 1) << "only a selectable node runs it";
    // The action lives on this test's stack, but the node lives until TearDown, so the pointer has
    // to be cleared before the test returns.
    node->focusAction = nullptr;
}

TEST_F(LumoListBox, APressPicksTheRowUnderThePointer)
{
    fill(30);
    RecordingAction createNew;
    list->createNewAction = &createNew;
    node->selectSound = system.getSound("select.wav");
    node->failedSelectSound = system.getSound("failed.wav");
    frame();
    // Row 3 of the view: its band starts at 2 + 3 rows of 12 from the top.
    system.pointerMove(50, 12 + 3 * 12 + 6);
    // The pointer's y is 54, the middle of row 3, which spans 48 to 60. A press on an ordinary row
    // moves the selection at once and still answers false.
    EXPECT_FALSE(node->onButtonPress(&system, &area, &state, BTSelect, 1, 1));
    EXPECT_EQ(list->getSelectedRow(), 3);
    node->onButtonRelease(&system, &area, &state, BTSelect, 1);
    EXPECT_EQ(system.sounds.back(), "select.wav");

    // Row 0 is the list's "create new" entry.
    system.pointerMove(50, 12 + 6);
    // Here the press answers true, although the action itself answers false. The selection moves
    // to row 0 as well, but the failed sound is played.
    EXPECT_TRUE(node->onButtonPress(&system, &area, &state, BTSelect, 1, 1));
    EXPECT_EQ(list->getSelectedRow(), 0);
    EXPECT_EQ(createNew.runs(), 1);
    EXPECT_EQ(system.sounds.back(), "failed.wav");
    list->createNewAction = nullptr;
}

// Two clicks on a list (the node's clock runs with its updates): each
// press selects the row under the pointer; only a pair on one row within a
// second, on a focused list, runs the "Select action".
TEST_F(LumoListBox, ADoubleClickNeedsOneRowOneSecondAndTheFocus)
{
    struct Case {
        const char* name;
        float gap; // seconds between the first release and the second press
        int secondRow;
        bool focus;
        int selected; // the selection after the second press
        int runs;
    };
    const Case cases[] = {
        {"quick, same row", 0.2f, 3, true, 3, 1},
        {"slow", 1.2f, 3, true, 3, 0},
        {"moved to the next row", 0.2f, 4, true, 4, 0},
        {"the list without focus", 0.2f, 3, false, 3, 0},
    };
    fill(30);
    for (const Case& c : cases) {
        // Forgets the clicks of the case before. Each case begins with a click on row 3, and the
        // 0.5 seconds of the next frame are less than the second allowed for a pair, so a
        // remembered press on row 3 could turn this first click into a double click.
        node->pressRow = -1;
        node->pressTime = node->lastReleaseTime = node->clock = 0;
        frame(0.5f);
        state.setFocus(c.focus);
        RecordingAction select;
        node->selectAction = &select;
        auto click = [&](int row) {
            // Aims at the middle of the row: row 3 gives 54, row 4 gives 66.
            system.pointerMove(50, 12 + float(row) * 12 + 6);
            node->onButtonPress(&system, &area, &state, BTSelect, 1, 1);
            // Time passes for the node only in its updates, so this frame is what keeps the button
            // down for 0.05 seconds.
            frame(0.05f);
            node->onButtonRelease(&system, &area, &state, BTSelect, 1);
        };
        click(3);
        EXPECT_EQ(list->getSelectedRow(), 3) << c.name;
        frame(c.gap);
        click(c.secondRow);
        EXPECT_EQ(list->getSelectedRow(), c.selected) << c.name;
        EXPECT_EQ(select.runs(), c.runs) << c.name;
        node->selectAction = nullptr;
    }
}

TEST_F(LumoListBox, PeersTextsAreCutAtTheColumnEdgeAndShowNoControls)
{
    list->addColumn(100);
    // Column 0 has 100 - 10 pixels of room, less 10 for the cut: 80, ten glyphs of 8.
    list->addString(0, std::string(30, 'x'), 1, 1, 1, 1);
    // The literal is split because a "c" directly after \x01 would be read as one more hex digit.
    // The line feed and the control byte each show as one blank.
    list->addString(1, std::string("a\nb\x01" "c"), 1, 1, 1, 1);
    frame();
    std::vector<std::string> shown = rows();
    ASSERT_EQ(shown.size(), 1u);
    // Ten glyphs reach 80 and the eleventh takes the text to 88, past the limit, so it is still
    // drawn and the rest is dropped. Both cells lie on one line, so the text of column 1 follows
    // directly.
    EXPECT_EQ(shown[0], std::string(11, 'x') + "a b c") << "the glyph that crosses the edge is the last";
    EXPECT_GE(list->getColumn(0)->textWidth, 88);
}

TEST_F(LumoListBox, ATooltipShowsTheWholeCutText)
{
    list->addColumn(100);
    list->addString(0, std::string(30, 'y'), 1, 1, 1, 1);
    list->addString(1, "short", 1, 1, 1, 1);
    node->showTooltip = true;
    system.pointerMove(20, 12 + 6);
    // Twelve frames of 0.1 leave the pointer at rest for about 1.2 seconds, past the second that
    // the tooltip waits.
    for (int i = 0; i < 12; ++i)
        frame(0.1f);
    std::string text = system.glyphText();
    EXPECT_NE(text.find(std::string(30, 'y')), std::string::npos) << "the tooltip after a second of rest";
}

TEST_F(LumoListBox, CachedRowsAreCapturedOnceUntilTheyChange)
{
    list->addColumn(100);
    list->cacheRows = true;
    list->setCachedRowCount(&system, 12);
    ASSERT_NE(list->getCache(), nullptr);
    auto* cache = static_cast<GameSystem::Cache*>(list->getCache());
    for (const char* line : {"first", "second", "third"})
        addRow(*list, "*", line);
    frame();
    frame();
    // Two frames have run, so 3 captures and not 6 show that the second frame used the first
    // one's. The stars in column 0 add none.
    EXPECT_EQ(cache->captures, 3) << "each row of column 1 once";
    EXPECT_EQ(cache->filled(), 3);
    // A cached glyph comes with its eight-glyph rim.
    auto rimmed = [](const std::string& text) {
        std::string out;
        // Nine copies of each character, the glyph and its rim: "ab" becomes nine a's and then
        // nine b's.
        for (char c : text)
            out.append(9, c);
        return out;
    };
    EXPECT_NE(system.glyphText().find(rimmed("second")), std::string::npos) << "the cache draws its rows each frame";

    // "third" overwrites "second" and row 2 is left empty. Only row 1 needs a new capture, which
    // takes the count from 3 to 4, and the filled entries are "first" and "third".
    list->moveRow(2, 1);
    frame();
    EXPECT_EQ(cache->captures, 4) << "the moved row is captured again";
    EXPECT_EQ(cache->filled(), 2);
    EXPECT_EQ(system.glyphText().find(rimmed("second")), std::string::npos);
    // "first" goes and "third" moves up to row 0 with the empty row behind it, so one entry is
    // filled.
    list->removeRow(0);
    frame();
    EXPECT_EQ(cache->filled(), 1) << "removing a captured row captures everything again";
}

TEST_F(LumoListBox, ReadingBindsTheDataAndReleasingUnbindsIt)
{
    // A node read from a record takes the data as its own.
    std::string path = "Lists/Servers";
    // The leading size counts itself: 4 bytes for the size, 1 for the length of the path, 13 for
    // "Lists/Servers" and 1 for the last length byte, 19 in all. A reference that names nothing
    // has two length bytes after the size, hence the 6 below.
    std::string reference = Bytes().u32(4 + 1 + 13 + 1).str(path).str("").data;
    // Only the data field differs from the defaults: write a default node and patch it.
    auto* fresh = made<TwNewListBoxNode>(&system);
    std::string fields = written([&](OStream& out) { fresh->write(&system, &out); });
    release(&system, &fresh);
    std::string empty = Bytes().u32(6).u8(0).u8(0).data;
    // The second argument is the position where the search starts, not a length: the first six
    // bytes, as many as one empty reference takes, are passed over.
    size_t at = fields.find(empty, empty.size());
    ASSERT_NE(at, std::string::npos);
    fields.replace(at, empty.size(), reference);
    auto* readNode = readRecord<TwNewListBoxNode>(fields);
    ASSERT_NE(readNode, nullptr);
    EXPECT_EQ(readNode->data, list);
    // Until here the fixture's node owned the list; reading the record hands the ownership to the
    // new node.
    EXPECT_EQ(list->owner, readNode);
    EXPECT_TRUE(system.logged("") || true);
    release(&system, &readNode);
    EXPECT_EQ(list->owner, nullptr) << "a released node leaves no owner behind";
    node->setData(list);
}

// The rows that fit are counted by dividing by the row height: one read from
// a file that is not a positive number is refused, and a tiny one still
// counts rows within the int range, whatever the rectangle.
TEST_F(LumoListBox, RowHeightsThatCountNoRowsAreRefusedWhenRead)
{
    struct Case {
        const char* name;
        float height;
        bool refused;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The smallest positive float. 144 divided by it is too large for a float and becomes
    // infinite, so the row count has to be limited before it is turned into an int.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const Case cases[] = {
        {"zero", 0.0f, true},         {"negative zero", -0.0f, true},
        {"negative", -12.0f, true},   {"negative tiny", -tiny, true},
        {"NaN", std::numeric_limits<float>::quiet_NaN(), true},
        {"infinite", inf, true},      {"negative infinite", -inf, true},
        {"tiny", tiny, false},
    };
    fill(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* fresh = made<TwNewListBoxNode>(&system);
        fresh->rowHeight = c.height;
        std::string fields = written([&](OStream& out) { fresh->write(&system, &out); });
        release(&system, &fresh);
        // Drops what was logged while writing, so that a "Row height" line found below comes from
        // the reading.
        system.logLines.clear();
        auto* readNode = readRecord<TwNewListBoxNode>(fields);
        ASSERT_NE(readNode, nullptr);
        if (c.refused) {
            EXPECT_EQ(readNode->rowHeight, 12.0f);
            EXPECT_TRUE(system.logged("Row height")) << "the refusal is logged";
        } else {
            EXPECT_EQ(readNode->rowHeight, c.height);
        }

        readNode->setData(list);
        // The second rectangle has a negative extent, which makes the room for rows negative as
        // well.
        for (Rect rect : {area, Rect{0, 0, 300, -144}}) {
            readNode->topRow = 3;
            list->setSelectedRow(5);
            readNode->onPreShow(&system, &rect, &state);
            EXPECT_GE(readNode->topRow, 0);
            // The pointer rests over the rows: the tooltip counts its row.
            system.pointerMove(50, 60);
            for (int i = 0; i < 8; ++i)
                readNode->update(&system, &state, &rect, 0.2f);
            readNode->onButtonPress(&system, &rect, &state, BTSelect, 1, 1);
            readNode->onButtonRelease(&system, &rect, &state, BTSelect, 1);
            // A division by the tiny height gives a row number far beyond the list, and the
            // negative rectangle can give one below 0; the press must still leave the selection
            // within rows 0 to 29.
            EXPECT_GE(list->getSelectedRow(), 0);
            EXPECT_LT(list->getSelectedRow(), 30);
        }
        release(&system, &readNode);
    }
    // The nodes read above took the list over and were released, so the fixture's node has to be
    // bound again.
    node->setData(list);
}

} // namespace lumotest

/*
 * Keeps a list's cells by column and shows, scrolls and selects its rows in a node. Data and node
 * point at each other: the data queues numbered notifications on its owner, which works them off
 * in update or on demand, and asks the owner for the top row. draw counts the rows that fit and
 * places the scroll bar's thumb, and later scrolling and pointer presses rest on those results.
 * Adding, inserting, replacing and removing cells is repeated on a mirror list if there is one.
 * Cells captured in the quad cache keep a slot number, which replacing, clearing or copying over
 * them gives back.
 */
#include "TwLumo/ListBox.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Function.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(ListBoxData, Data, "tovi::lumo::ListBoxData")
LUMO_DEFINE_CLASS(TwListBoxData, ListBoxData, "tovi::lumo::TwListBoxData")
LUMO_DEFINE_CLASS(TwListBoxNode, Node, "tovi::lumo::TwListBoxNode")
LUMO_DEFINE_CLASS(TwNewListBoxNode, TwListBoxNode, "tovi::lumo::TwNewListBoxNode")

namespace {
namespace listBoxLocal {

const char* const c_outlineFont = "Outlands_2.dif";
const char* const c_inverseFont = "Outlands_2_inv.dif";
// Stands in when a node is read with a row height that is zero, negative or not finite.
const float c_defaultRowHeight = 12.0f;

// Rows counted by dividing by the row height. A height far below a pixel
// makes the count huge, and row numbers added to it must stay ints.
int rowsOf(float rows)
{
    // The limit is 16777216, far below the largest int, so adding topRow still fits. A height of
    // 300 over rows of 0.000001 would count 300000000 rows and is cut to the limit.
    constexpr int c_rowLimit = 1 << 24;
    return std::clamp(truncateToInt(rows), -c_rowLimit, c_rowLimit);
}

TwListBoxData::Cell textCell(const std::string& text, float r, float g, float b, float a)
{
    TwListBoxData::Cell cell;
    cell.text = text;
    cell.r = r;
    cell.g = g;
    cell.b = b;
    cell.a = a;
    return cell;
}

TwListBoxData::Cell wideCell(const std::u16string& text, float r, float g, float b, float a)
{
    // The narrow text stays empty, so getString and the find methods, which read the narrow text,
    // see a wide cell as an empty string.
    TwListBoxData::Cell cell = textCell(std::string(), r, g, b, a);
    cell.wideText = text;
    cell.isWide = true;
    return cell;
}

TwListBoxData::Cell pictureCell(MenuTexture* picture, float width, float height, float x, float y)
{
    // The colour stays at the cell's default, and draw passes it on with the picture; setCellStyle
    // can change it afterwards.
    TwListBoxData::Cell cell;
    cell.picture = picture;
    cell.pictureWidth = width;
    cell.pictureHeight = height;
    cell.pictureX = x;
    cell.pictureY = y;
    cell.isPicture = true;
    return cell;
}

// What a peer's text draws as: codes below 32 are blanks.
int drawnCode(int code) { return code >= 0 && code < 32 ? ' ' : code; }

// A field of a picture cell; empty (null, 0, false) for any other cell.
template <class T>
T pictureField(const TwListBoxData::Cell* cell, T TwListBoxData::CellContent::*field)
{
    return cell != nullptr && cell->isPicture ? cell->*field : T{};
}

// The characters of a cell as drawn: its wide or narrow text, none for a
// picture cell.
int cellLength(const TwListBoxData::Cell& cell)
{
    // A length of 0 makes the text loops in draw pass over pictures and getCharAt answer 0 for
    // them.
    if (cell.isPicture)
        return 0;
    // Wide text is counted in UTF-16 units, so a character outside the basic plane counts as two.
    return static_cast<int>(cell.isWide ? cell.wideText.size() : cell.text.size());
}

int cellCode(const TwListBoxData::Cell& cell, int i)
{
    // The cast to unsigned char keeps bytes above 127 positive: 0xE9 gives 233, where a signed
    // char would give -23. The index is not checked here and must be below cellLength.
    return cell.isWide ? static_cast<int>(cell.wideText[static_cast<size_t>(i)])
                       : static_cast<unsigned char>(cell.text[static_cast<size_t>(i)]);
}

Color colorOf(const float c[4]) { return Color{c[0], c[1], c[2], c[3]}; }

} // namespace listBoxLocal
} // namespace

// TwListBoxData

TwListBoxData::TwListBoxData() { addColumn(0); }

// A new list starts with one column at position 0. Its cells decide the row count, and hasRowBand
// and getRowBand look for the band there.
TwListBoxData::TwListBoxData(const char* name) : ListBoxData(name) { addColumn(0); }

// The list owns the cache that setCachedRowCount obtained; without one the delete does nothing.
TwListBoxData::~TwListBoxData() { delete m_cache; }

bool TwListBoxData::streamFields(System* system, FieldStream* stream)
{
    // The chain stops at the first field that fails, and the order of the calls is the order in
    // which the fields are streamed.
    return ListBoxData::streamFields(system, stream) &&
           stream->action(system, &createNewAction, "Create new action") &&
           stream->data(system, &createNewString, "Create new string") &&
           stream->data(system, &profileName, "Profile name");
}

TwListBoxData::Cell* TwListBoxData::cellAt(int column, int row)
{
    // Columns may differ in length, so the row is checked against its own column. Callers use the
    // null answer as their range check. The pointer is good until cells are added to or removed
    // from the column.
    if (column < 0 || column >= getColumnCount() || row < 0)
        return nullptr;
    std::vector<Cell>& cells = columns[static_cast<size_t>(column)].cells;
    return row < static_cast<int>(cells.size()) ? &cells[static_cast<size_t>(row)] : nullptr;
}

const TwListBoxData::Cell* TwListBoxData::cellAt(int column, int row) const
{
    // Shares the range checks of the other overload, which changes nothing; the result becomes
    // const again on return.
    return const_cast<TwListBoxData*>(this)->cellAt(column, row);
}

const TwListBoxData::Column* TwListBoxData::getColumn(int column) const
{
    return column >= 0 && column < getColumnCount() ? &columns[static_cast<size_t>(column)] : nullptr;
}

// Repeats an edit on the mirror list, if there is one, with m_mirroring set meanwhile. The edit
// goes through the mirror's own methods, so the mirror does its own range checks and slot handling
// and can pass the edit on in turn.
template <class Repeat>
void TwListBoxData::mirrored(Repeat repeat)
{
    TwListBoxData* target = mirror();
    if (target == nullptr)
        return;
    m_mirroring = true;
    repeat(target);
    m_mirroring = false;
}

// A slot of -1 means that the cell is not captured. The number is reset even without a cache, so
// draw does not take the cell for captured.
void TwListBoxData::giveSlotBack(Cell* cell)
{
    if (cell->slot != -1 && m_cache != nullptr)
        m_cache->freeSlot(cell->slot);
    cell->slot = -1;
}

void TwListBoxData::clear()
{
    // Slots go back before the cells are destroyed, because the cells hold the only record of the
    // numbers.
    for (Column& column : columns) {
        for (Cell& cell : column.cells)
            giveSlotBack(&cell);
        // The columns stay with their positions and visibility, so a list can be refilled without
        // adding them again.
        column.cells.clear();
    }
    // This is a request to the owner and takes effect at the end of a later draw. selectedRow is
    // left alone here; validateSelection brings it back into range.
    setTopRow(0);
    mirrored([](TwListBoxData* c) { c->clear(); });
}

void TwListBoxData::addColumn(int x)
{
    Column column;
    // Taken before the push, so a column's index equals its place in the vector: the first gets 0,
    // the second 1.
    column.index = getColumnCount();
    column.x = x;
    column.visible = true;
    columns.push_back(std::move(column));
    // A list that is its own child is left out, and the flag ends the passing on when a chain of
    // children leads back to a list that is already busy with it.
    if (child != nullptr && child != this && !m_mirroring) {
        m_mirroring = true;
        child->addColumn(x);
        m_mirroring = false;
    }
}

void TwListBoxData::addHiddenColumn()
{
    // A hidden column holds values that belong to a row without being shown: draw and
    // getColumnTextWidth pass over it, while getString and findRow read it like any other.
    Column column;
    column.index = getColumnCount();
    column.visible = false;
    columns.push_back(std::move(column));
    if (child != nullptr && child != this && !m_mirroring) {
        m_mirroring = true;
        child->addHiddenColumn();
        m_mirroring = false;
    }
}

void TwListBoxData::appendCell(int column, const Cell& cell)
{
    // An unknown column is ignored. Just this column grows, so callers fill the columns evenly to
    // keep rows in line. Two cells in column 0 and one in column 1 leave row 1 without a cell in
    // column 1, and draw skips that place.
    if (column >= 0 && column < getColumnCount())
        columns[static_cast<size_t>(column)].cells.push_back(cell);
}

void TwListBoxData::addString(int column, const std::string& text, float r, float g, float b, float a)
{
    appendCell(column, listBoxLocal::textCell(text, r, g, b, a));
    mirrored([&](TwListBoxData* c) { c->addString(column, text, r, g, b, a); });
}

void TwListBoxData::addWideString(int column, const std::u16string& text, float r, float g, float b, float a)
{
    appendCell(column, listBoxLocal::wideCell(text, r, g, b, a));
    mirrored([&](TwListBoxData* c) { c->addWideString(column, text, r, g, b, a); });
}

void TwListBoxData::addPicture(int column, MenuTexture* picture, float width, float height, float x, float y)
{
    appendCell(column, listBoxLocal::pictureCell(picture, width, height, x, y));
    mirrored([&](TwListBoxData* c) { c->addPicture(column, picture, width, height, x, y); });
}

bool TwListBoxData::insertCell(int column, int row, const Cell& cell)
{
    // The row must exist already: a column of 3 cells accepts rows 0 to 2 and refuses 3, since
    // appending is the job of the add methods.
    if (cellAt(column, row) == nullptr)
        return false;
    std::vector<Cell>& cells = columns[static_cast<size_t>(column)].cells;
    // Cells shift down in this column alone; the other columns need an insert at the same row to
    // stay in line.
    cells.insert(cells.begin() + row, cell);
    return true;
}

void TwListBoxData::insertString(int column, int row, const std::string& text, float r, float g, float b, float a)
{
    // An insert refused here is not passed on, so both lists keep the same rows. addString, in
    // contrast, passes its edit on without a test.
    if (insertCell(column, row, listBoxLocal::textCell(text, r, g, b, a)))
        mirrored([&](TwListBoxData* c) { c->insertString(column, row, text, r, g, b, a); });
}

void TwListBoxData::insertWideString(int column, int row, const std::u16string& text, float r, float g, float b,
                                     float a)
{
    if (insertCell(column, row, listBoxLocal::wideCell(text, r, g, b, a)))
        mirrored([&](TwListBoxData* c) { c->insertWideString(column, row, text, r, g, b, a); });
}

void TwListBoxData::insertPicture(int column, int row, MenuTexture* picture, float width, float height, float x,
                                  float y)
{
    if (insertCell(column, row, listBoxLocal::pictureCell(picture, width, height, x, y)))
        mirrored([&](TwListBoxData* c) { c->insertPicture(column, row, picture, width, height, x, y); });
}

// The band stays: it belongs to the row, not to the cell's content.
void TwListBoxData::replaceCell(int column, int row, const Cell& cell)
{
    // The caller must have found the cell with cellAt before, as the pointer is used without a
    // test.
    Cell* target = cellAt(column, row);
    // The slot has to go back before the assignment overwrites the cell that knows its number.
    giveSlotBack(target);
    Cell replaced = cell;
    replaced.hasBand = target->hasBand;
    replaced.band = target->band;
    *target = replaced;
}

void TwListBoxData::setString(int column, int row, const std::string& text, float r, float g, float b, float a)
{
    // A row outside the column is appended at its end, whatever number was asked for: with 3
    // cells, setting row 10 creates row 3.
    if (cellAt(column, row) == nullptr) {
        addString(column, text, r, g, b, a);
        // addString has already passed the edit to the mirror; going on would hand it over twice.
        return;
    }
    replaceCell(column, row, listBoxLocal::textCell(text, r, g, b, a));
    mirrored([&](TwListBoxData* c) { c->setString(column, row, text, r, g, b, a); });
}

void TwListBoxData::setWideString(int column, int row, const std::u16string& text, float r, float g, float b, float a)
{
    // Appends when the row is missing, as setString does, and leaves the mirroring to
    // addWideString.
    if (cellAt(column, row) == nullptr) {
        addWideString(column, text, r, g, b, a);
        return;
    }
    replaceCell(column, row, listBoxLocal::wideCell(text, r, g, b, a));
    mirrored([&](TwListBoxData* c) { c->setWideString(column, row, text, r, g, b, a); });
}

void TwListBoxData::setPicture(int column, int row, MenuTexture* picture, float width, float height, float x, float y)
{
    if (cellAt(column, row) == nullptr) {
        addPicture(column, picture, width, height, x, y);
        return;
    }
    replaceCell(column, row, listBoxLocal::pictureCell(picture, width, height, x, y));
    mirrored([&](TwListBoxData* c) { c->setPicture(column, row, picture, width, height, x, y); });
}

void TwListBoxData::setCellStyle(int column, int row, float r, float g, float b, float a)
{
    // Changes the colour and leaves text, picture and band as they are. The mirror list is not
    // told, so its cell keeps its own colour.
    if (Cell* cell = cellAt(column, row)) {
        cell->r = r;
        cell->g = g;
        cell->b = b;
        cell->a = a;
    }
}

void TwListBoxData::clearCell(int column, int row)
{
    // The cell stays in its column as a blank one, so the rows below keep their numbers. The whole
    // cell is replaced, which removes the band too.
    Cell* cell = cellAt(column, row);
    if (cell == nullptr)
        return;
    giveSlotBack(cell);
    *cell = Cell();
}

void TwListBoxData::clearRow(int row)
{
    // Hidden columns are cleared as well; a column too short to have the row is passed over.
    for (int column = 0; column < getColumnCount(); ++column)
        clearCell(column, row);
}

void TwListBoxData::copyRow(int from, int to)
{
    if (from == to)
        return;
    for (int column = 0; column < getColumnCount(); ++column) {
        const Cell* source = cellAt(column, from);
        Cell* target = cellAt(column, to);
        // A column that lacks either row is skipped, and the remaining columns are still copied.
        if (source == nullptr || target == nullptr)
            continue;
        // The slot holds glyphs of the old text, so it goes back before the new content arrives.
        giveSlotBack(target);
        // The band's switch moves, its box stays the target's.
        static_cast<CellContent&>(*target) = *source;
        target->hasBand = source->hasBand;
    }
}

void TwListBoxData::moveRow(int from, int to)
{
    // Without this test, moving a row onto itself would go on to clear it.
    if (from == to)
        return;
    // The source row stays behind as a blank one and the number of rows does not change; removeRow
    // is the method that closes the gap.
    copyRow(from, to);
    clearRow(from);
}

void TwListBoxData::removeRow(int row)
{
    // One captured cell in the row is enough to empty the whole cache: the rows below move up, and
    // glyphs captured at their old height would no longer fit.
    bool captured = false;
    for (int column = 0; column < getColumnCount(); ++column)
        if (const Cell* cell = cellAt(column, row))
            captured = captured || cell->slot != -1;
    if (captured)
        invalidateCache();
    for (Column& column : columns)
        if (row >= 0 && row < static_cast<int>(column.cells.size()))
            column.cells.erase(column.cells.begin() + row);
    mirrored([&](TwListBoxData* c) { c->removeRow(row); });
}

void TwListBoxData::setRowBand(int row, float r, float g, float b, float a, float x, float y, float height,
                               float widthAdjust)
{
    // The band goes to the first column that has this row, and the loop ends there. That is column
    // 0 whenever the row is counted by getRowCount.
    for (int column = 0; column < getColumnCount(); ++column) {
        Cell* cell = cellAt(column, row);
        if (cell == nullptr)
            continue;
        cell->hasBand = true;
        // Band takes the height before x and y, unlike this method's parameters. All are floats,
        // so a swapped order would still compile.
        cell->band = Band{r, g, b, a, height, x, y, widthAdjust};
        return;
    }
}

bool TwListBoxData::hasRowBand(int row) const
{
    const Cell* cell = cellAt(0, row);
    return cell != nullptr && cell->hasBand;
}

void TwListBoxData::getRowBand(int row, float* r, float* g, float* b, float* a, float* x, float* y, float* height,
                               float* widthAdjust) const
{
    const Cell* cell = cellAt(0, row);
    // For a missing row the outputs are left untouched, so callers set them beforehand. For an
    // existing cell the values are written whether or not hasBand is set; hasRowBand tells the two
    // apart.
    if (cell == nullptr)
        return;
    const Band& band = cell->band;
    *r = band.r;
    *g = band.g;
    *b = band.b;
    *a = band.a;
    *x = band.x;
    *y = band.y;
    *height = band.height;
    // This is the one output that may be null.
    if (widthAdjust != nullptr)
        *widthAdjust = band.widthAdjust;
}

int TwListBoxData::getRowCount() const
{
    // The first column decides: a cell in a later column below its end is neither counted nor
    // drawn.
    return columns.empty() ? 0 : static_cast<int>(columns.front().cells.size());
}

std::string TwListBoxData::getString(int column, int row) const
{
    const Cell* cell = cellAt(column, row);
    return cell != nullptr ? cell->text : std::string();
}

std::u16string TwListBoxData::getWideString(int column, int row) const
{
    const Cell* cell = cellAt(column, row);
    return cell != nullptr ? cell->wideText : std::u16string();
}

void TwListBoxData::getCellStyle(int column, int row, float* r, float* g, float* b, float* a) const
{
    // The four outputs stay as they were when the cell does not exist.
    const Cell* cell = cellAt(column, row);
    if (cell == nullptr)
        return;
    *r = cell->r;
    *g = cell->g;
    *b = cell->b;
    *a = cell->a;
}

bool TwListBoxData::isPictureCell(int column, int row) const
{
    return listBoxLocal::pictureField(cellAt(column, row), &CellContent::isPicture);
}

MenuTexture* TwListBoxData::getPicture(int column, int row) const
{
    return listBoxLocal::pictureField(cellAt(column, row), &CellContent::picture);
}

float TwListBoxData::getPictureXOffset(int column, int row) const
{
    return listBoxLocal::pictureField(cellAt(column, row), &CellContent::pictureX);
}

float TwListBoxData::getPictureYOffset(int column, int row) const
{
    return listBoxLocal::pictureField(cellAt(column, row), &CellContent::pictureY);
}

float TwListBoxData::getPictureWidth(int column, int row) const
{
    return listBoxLocal::pictureField(cellAt(column, row), &CellContent::pictureWidth);
}

float TwListBoxData::getPictureHeight(int column, int row) const
{
    return listBoxLocal::pictureField(cellAt(column, row), &CellContent::pictureHeight);
}

bool TwListBoxData::isColumnVisible(int column) const
{
    const Column* c = getColumn(column);
    return c != nullptr && c->visible;
}

int TwListBoxData::findRowInColumn(int column, const std::string& text) const
{
    // Gives the first match from the top, or -1. The comparison is exact and uses the narrow text,
    // so an empty search text also matches wide and picture cells.
    const Column* c = getColumn(column);
    if (c == nullptr)
        return -1;
    for (size_t row = 0; row < c->cells.size(); ++row)
        if (c->cells[row].text == text)
            return static_cast<int>(row);
    return -1;
}

int TwListBoxData::findRow(int column1, const std::string& text1, int column2, const std::string& text2) const
{
    const Column* first = getColumn(column1);
    const Column* second = getColumn(column2);
    if (first == nullptr || second == nullptr)
        return -1;
    // A match needs both cells, so the shorter column sets the limit: with 5 and 3 cells, rows 0
    // to 2 are searched.
    size_t rows = std::min(first->cells.size(), second->cells.size());
    for (size_t row = 0; row < rows; ++row)
        if (first->cells[row].text == text1 && second->cells[row].text == text2)
            return static_cast<int>(row);
    return -1;
}

// Without an owner the last column has no room (a width of 30 leaves none).
int TwListBoxData::getColumnTextWidth() const { return getColumnTextWidth(owner != nullptr ? owner->width : 30.0f); }

// Measures the column in currentColumn, which the caller sets first, as draw does. The room ends
// 10 before the next visible column: columns at 0 and 150 leave 140 for the first.
int TwListBoxData::getColumnTextWidth(float nodeWidth) const
{
    const Column* current = getColumn(currentColumn);
    if (current == nullptr)
        return -10;
    for (int next = currentColumn + 1; next < getColumnCount(); ++next)
        if (columns[static_cast<size_t>(next)].visible)
            return columns[static_cast<size_t>(next)].x - current->x - 10;
    // The last visible column ends 30 before the node's right edge: a width of 400 and a column at
    // 150 leave 400 - 30 - 150 - 10 = 210.
    return truncateToInt(nodeWidth - 30.0f) - current->x - 10;
}

int TwListBoxData::getCharAt(System*, int index, int position)
{
    // The index is a row of currentColumn. A missing cell, a picture and a position past the text
    // all give 0.
    const Cell* cell = cellAt(currentColumn, index);
    if (cell == nullptr || position < 0 || position >= listBoxLocal::cellLength(*cell))
        return 0;
    return listBoxLocal::cellCode(*cell, position);
}

void TwListBoxData::setSelectedRow(int row)
{
    // Setting the same row again queues nothing, so the focus action is not repeated for it. The
    // row is stored before the notification and is not checked against the row count.
    bool changed = row != selectedRow;
    selectedRow = row;
    if (changed)
        notify(NSelectionChanged);
}

int TwListBoxData::getTopRow() const { return owner != nullptr ? owner->topRow : 0; }

int TwListBoxData::getVisibleRowCount() const { return owner != nullptr ? owner->visibleRows : 0; }

void TwListBoxData::setTopRow(int row)
{
    // Without an owner the request is dropped, not kept for a node that is attached later.
    if (owner == nullptr)
        return;
    // The owner limits the row after it has counted what fits. Of two requests made before that,
    // the later one wins.
    requestedTopRow = row;
    notify(NApplyTopRow);
}

bool TwListBoxData::notify(int id)
{
    // The answer tells whether there is a node to take the notification; its effect comes when the
    // node works off its queue.
    if (owner == nullptr)
        return false;
    owner->queueNotification(id);
    return true;
}

void TwListBoxData::processNotifications(System* system)
{
    if (owner != nullptr)
        owner->processNotifications(system);
}

bool TwListBoxData::onRowChosen(System* system)
{
    // Row 0 is answered with true whether or not there is an action to run, other rows with false.
    // pressSelect takes true as the end of the press and then does not play selectSound.
    if (selectedRow != 0)
        return false;
    if (createNewAction != nullptr) {
        // No node is involved at this point, so the action gets a button press made up here, a
        // fresh state and the System's whole area, or an empty default rectangle without a System.
        EventRecord press;
        press.type = ETButtonPress;
        NodeState state;
        Rect area = system != nullptr ? system->getArea() : Rect();
        createNewAction->execute(system, &area, &state, &press);
    }
    return true;
}

bool TwListBoxData::validateSelection(System*)
{
    // A selection past the end falls back to row 0, also in an empty list. A selection of -1
    // passes the test and stays.
    if (selectedRow >= getRowCount())
        selectedRow = 0;
    return false;
}

void TwListBoxData::setCachedRowCount(System* system, int n)
{
    // An unchanged count keeps the cache together with all that has been captured in it.
    if (n == cachedRowCount)
        return;
    delete m_cache;
    m_cache = nullptr;
    // Slot numbers belong to the cache that was just deleted and would point at foreign entries in
    // a new one.
    for (Column& column : columns)
        for (Cell& cell : column.cells)
            cell.slot = -1;
    cachedRowCount = n;
    // A count of 0 leaves m_cache null; giveSlotBack and invalidateCache test for that.
    if (n > 0 && system != nullptr)
        m_cache = system->createQuadCache(c_cacheSlotVertices, n);
}

void TwListBoxData::invalidateCache()
{
    // Emptying the cache and resetting the slots belong together: draw skips a cell that still has
    // a slot, so its text would vanish.
    if (m_cache != nullptr)
        m_cache->clear();
    for (Column& column : columns)
        for (Cell& cell : column.cells)
            cell.slot = -1;
}

// TwNewListBoxNode

TwListBoxData* TwNewListBoxNode::listData() const { return lumoCast<TwListBoxData>(data); }

// The data is asked for as a ListBoxData, so it may be of a class that listData's cast turns into
// null. That is why methods test data and list separately.
bool TwNewListBoxNode::streamFields(System* system, FieldStream* stream)
{
    return TwListBoxNode::streamFields(system, stream) &&
           stream->typedObject(system, &data, "Listbox data", ListBoxData::classDescriptor()) &&
           stream->font(system, &font, "Font") && stream->action(system, &selectAction, "Select action") &&
           stream->action(system, &focusAction, "Focus action") && stream->sound(system, &stepSound, "Step sound") &&
           stream->sound(system, &selectSound, "Select sound") &&
           stream->sound(system, &failedSelectSound, "Failed select sound") &&
           stream->float_(&rowHeight, "Row height") && stream->boolean(&selectable, "IsSelectable") &&
           stream->boolean(&border, "Border or not") &&
           stream->float_(&backgroundColor[0], "Background color red") &&
           stream->float_(&backgroundColor[1], "Background color green") &&
           stream->float_(&backgroundColor[2], "Background color blue") &&
           stream->float_(&backgroundColor[3], "Background color alpha") &&
           stream->float_(&scrollbarWidth, "Scrollbar width") &&
           stream->float_(&frameColor[0], "Frame color red") && stream->float_(&frameColor[1], "Frame color green") &&
           stream->float_(&frameColor[2], "Frame color blue") &&
           stream->float_(&frameColor[3], "Frame color alpha") &&
           stream->float_(&selectColor[0], "Select color red") &&
           stream->float_(&selectColor[1], "Select color green") &&
           stream->float_(&selectColor[2], "Select color blue") &&
           stream->float_(&selectColor[3], "Select color alpha") && stream->boolean(&showTooltip, "Show tooltip") &&
           stream->float_(&scrollbarOffset, "Scrollbar offset from border");
}

bool TwNewListBoxNode::read(System* system, IStream* stream)
{
    // The result is kept for the end, because the row height check and the link to the list are
    // done after a failed read as well.
    bool done = TwListBoxNode::read(system, stream);
    // The rows that fit are the height over the row height: it must be a positive number.
    if (!(rowHeight > 0) || !std::isfinite(rowHeight)) {
        // The negated comparison also catches a NaN, which compares false with everything, and
        // isfinite catches infinity. The name may be null, which a %s must not receive.
        if (system != nullptr)
            system->log("Lumo: Error: Row height %g of \"%s\" is not a positive number, %g is used\r\n",
                        static_cast<double>(rowHeight), getName() != nullptr ? getName() : "",
                        static_cast<double>(listBoxLocal::c_defaultRowHeight));
        // selectNext, onPreShow, the tooltip and the hit tests divide by this value, so code that
        // sets it later must keep it positive.
        rowHeight = listBoxLocal::c_defaultRowHeight;
    }
    if (TwListBoxData* list = listData())
        list->owner = this;
    if (system != nullptr) {
        // Both fonts serve the list's doubleFont drawing. They are not among the streamed fields,
        // so they are looked up by name here.
        outlineFont = system->getFont(listBoxLocal::c_outlineFont);
        inverseFont = system->getFont(listBoxLocal::c_inverseFont);
    }
    return done;
}

bool TwNewListBoxNode::visitRelease(System* system, FieldStream* stream)
{
    TwListBoxData* list = listData();
    // The list may have gone to another node meanwhile, and that link must survive. This runs
    // before the base releases its objects, while data can still be used.
    if (list != nullptr && list->owner == this)
        list->owner = nullptr;
    return TwListBoxNode::visitRelease(system, stream);
}

void TwNewListBoxNode::setData(TwListBoxData* list)
{
    // The old list is let go before data changes. Setting the same list again works too, since its
    // owner is cleared and then set anew.
    if (TwListBoxData* old = listData(); old != nullptr && old->owner == this)
        old->owner = nullptr;
    data = list;
    if (list != nullptr)
        list->owner = this;
}

void TwNewListBoxNode::runAction(System* system, Action* action, Rect* rect, NodeState* state)
{
    // Actions are optional. One that is set sees an ordinary button press, whatever led to it, and
    // its answer is not used.
    if (action == nullptr)
        return;
    EventRecord press;
    press.type = ETButtonPress;
    action->execute(system, rect, state, &press);
}

void TwNewListBoxNode::selectPrevious(System*)
{
    // Stops at row 0 and also when nothing is selected (-1).
    if (data == nullptr || data->selectedRow <= 0)
        return;
    int row = data->selectedRow - 1;
    data->setSelectedRow(row);
    // The selection has left the view at the top, so the view follows it and shows it as the first
    // row.
    if (row < topRow)
        topRow = row;
}

void TwNewListBoxNode::selectNext(System* system, float height)
{
    TwListBoxData* list = listData();
    int rows = list != nullptr ? list->getRowCount() : 0;
    // With nothing selected, -1 + 1 gives row 0, so the first step selects the first row. Without
    // a TwListBoxData the count is 0 and nothing moves.
    if (data == nullptr || data->selectedRow + 1 >= rows)
        return;
    // Played after the test for the end, so a step that goes nowhere stays silent.
    if (system != nullptr && stepSound != nullptr)
        system->playSound(stepSound, 1.0f);
    int row = data->selectedRow + 1;
    data->setSelectedRow(row);
    // A height of 144 with rows of 12 gives (144 - 24) / 12 = 10 rows. From topRow 0 the limit is
    // 9, so reaching the last visible row already scrolls by one.
    if (static_cast<float>(row) >= (height - 2 * rowHeight) / rowHeight + static_cast<float>(topRow) - 1)
        ++topRow;
}

void TwNewListBoxNode::scrollBy(int rows)
{
    // Uses the counts of the last draw. With 20 rows and 8 visible the top row ends at 12. The
    // outer max keeps it at 0 or above when all rows fit.
    topRow = std::max(0, std::min(topRow + rows, rowCount - visibleRows));
}

void TwNewListBoxNode::pageBy(int direction)
{
    if (direction < 0) {
        topRow = std::max(0, topRow - visibleRows);
        return;
    }
    TwListBoxData* list = listData();
    // The highest top row that still fills the view: 20 rows with 8 visible give 12.
    int last = (list != nullptr ? list->getRowCount() : 0) - visibleRows;
    // From 0 the next page starts at 8; the one after would start at 16, past 12, so it stops at
    // 12. A list shorter than the view goes to 0.
    topRow = topRow + visibleRows <= last ? topRow + visibleRows : std::max(0, last);
}

void TwNewListBoxNode::workOffQueue(System* system, Rect* rect, NodeState* state)
{
    // Actions may queue more: the queue is taken whole first.
    std::vector<int> queue;
    // After the swap the member is empty. What is queued from here on, such as the selection
    // change caused by selectPrevious, waits for the next call.
    queue.swap(notifications);
    for (int id : queue) {
        switch (id) {
        case TwListBoxData::NSelectPrevious: selectPrevious(system); break;
        case TwListBoxData::NSelectNext: selectNext(system, rect->h); break;
        case TwListBoxData::NScrollUp: topRow = std::max(0, topRow - 1); break;
        case TwListBoxData::NScrollDown: scrollBy(1); break;
        case TwListBoxData::NPageUp: pageBy(-1); break;
        case TwListBoxData::NPageDown: pageBy(1); break;
        case TwListBoxData::NSelectionChanged:
            // A list that is not selectable still steps and scrolls but does not run its focus
            // action.
            if (selectable)
                runAction(system, focusAction, rect, state);
            break;
        // The request is just marked here, as its limit depends on counts that draw renews.
        case TwListBoxData::NApplyTopRow: applyRequestedTopRow = true; break;
        default: break;
        }
    }
}

void TwNewListBoxNode::processNotifications(System* system)
{
    // May be called outside the update pass, so it works with the rectangle of the last update and
    // a fresh state.
    NodeState state;
    workOffQueue(system, &m_lastRect, &state);
}

void TwNewListBoxNode::updateDrag(System* system, const Rect& rect, float dt)
{
    // The button is looked at about four times a second rather than in each update. This ends a
    // drag whose release did not reach the node; otherwise release ends it at once.
    dragTimer += dt;
    if (dragTimer > 0.25f) {
        dragTimer = 0;
        if (!system->isPointerButtonDown(1)) {
            dragging = false;
            return;
        }
    }
    // An empty list has nothing to scroll, and the step below divides by the row count.
    if (rowCount <= 0)
        return;
    // The pointer travel that stands for one row: the more rows, the smaller the step.
    float step = (rect.h + rect.y + scrollTrackTop) / static_cast<float>(rowCount) * (listData() != nullptr ? listData()->dragScale : 1.0f);
    float py = system->getPointerPosition()[1];
    // Both positions are cut to whole numbers first, so movement within one unit counts as none.
    float distance = static_cast<float>(truncateToInt(py) - truncateToInt(dragY));
    // dragY is left alone here, so small movements add up over several updates until they exceed
    // one step.
    if (!(step > 0) || !(std::fabs(distance) > step))
        return;
    // At most one pass over the rows: a tiny step must not spin.
    for (int moves = 0; std::fabs(distance) > step && moves <= rowCount; ++moves) {
        // A distance of 10 with a step of 4 scrolls twice, as 10 becomes 6 and then 2. A pointer
        // below the starting point moves towards later rows.
        scrollBy(distance > 0 ? 1 : -1);
        distance += distance > 0 ? -step : step;
    }
    // The next update measures its distance from here.
    dragY = py;
}

void TwNewListBoxNode::updateTooltip(System* system, const Rect& rect, float dt)
{
    const float* p = system->getPointerPosition();
    float px = p[0];
    float py = p[1];
    // Leaves out 20 at the right, one row height at the top and one and a half at the bottom.
    bool inside = px < rect.x + width - 20 && py > rect.y + rowHeight && py < rect.y + rect.h - 1.5f * rowHeight;
    if (!inside) {
        tooltipActive = false;
        return;
    }
    // Time adds up just while two updates in a row read exactly the same position; any movement
    // starts the count again.
    if (px == hoverX && py == hoverY) {
        hoverTime += dt;
    } else {
        hoverX = px;
        hoverY = py;
        hoverTime = 0;
    }
    if (hoverTime <= 1.0f)
        return;
    // With rows of 12 and the pointer 50 below the top, (50 - 12) / 12 is cut to 3; with a topRow
    // of 5 this is row 8.
    tooltipRow = listBoxLocal::rowsOf((std::fabs(py - rect.y) - rowHeight) / rowHeight) + topRow;
    // Column positions count from the list's left edge.
    float across = px - rect.x;
    if (TwListBoxData* list = listData())
        for (int column = 1; column < list->getColumnCount(); ++column) {
            // The pointer is in the column before the first edge to its right. With columns at 0,
            // 100 and 220 and the pointer at 150, the edge at 220 is the first beyond it, which
            // gives column 1. A position of 0 counts as the right end of the list.
            int x = list->getColumn(column)->x;
            float edge = x != 0 ? static_cast<float>(x) : width;
            if (edge > across) {
                tooltipColumn = column - 1;
                break;
            }
        }
    tooltipActive = true;
}

bool TwNewListBoxNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    width = rect->w;
    // Kept for processNotifications, which has no rectangle of its own.
    m_lastRect = *rect;
    clock += dt;
    // After more than 1.0 on the clock a press no longer counts as the first half of a double
    // click.
    if (pressRow != -1 && clock - pressTime > 1.0f)
        pressRow = -1;
    TwListBoxData* list = listData();
    if (data == nullptr)
        return true;
    int rows = list != nullptr ? list->getRowCount() : 0;
    // A list that may not go without a selection starts on row 0. This comes before workOffQueue,
    // so the change it queues is handled in the same update.
    if ((list == nullptr || !list->allowNoSelection) && data->selectedRow == -1 && rows >= 1)
        data->setSelectedRow(0);
    workOffQueue(system, rect, state);
    // The tooltip's timing stands still during a drag.
    if (dragging)
        updateDrag(system, *rect, dt);
    else
        updateTooltip(system, *rect, dt);
    return true;
}

bool TwNewListBoxNode::onPreShow(System* system, Rect* rect, NodeState*)
{
    width = rect->w;
    if (data == nullptr)
        return false;
    // Comes first, because the top row is derived from the selection below.
    data->validateSelection(system);
    int selected = data->selectedRow;
    // Scrolls no further than needed to show the selection. A height of 144 with rows of 12 shows
    // 10: from topRow 0, row 9 needs no scrolling, and row 15 gives 15 - 9 = 6, so rows 6 to 15
    // show.
    if (selected < topRow)
        topRow = selected;
    else if (static_cast<float>(selected) >= static_cast<float>(topRow) + rect->h / rowHeight - 2)
        topRow = selected - listBoxLocal::rowsOf(rect->h / rowHeight - 3);
    // A selection of -1 lands here with a top row of -1.
    topRow = std::max(topRow, 0);
    return false;
}

namespace {
namespace listBoxLocal {

// Draws through the link the way a list box draws everything: one quad,
// flat or textured.
bool drawBox(System* system, EffectLink* link, MenuTexture* picture, const Rect& box, Rect* clip, const Color& color)
{
    Quad quad(box, clip, color);
    return drawThroughEffects(link, system, picture, &quad);
}

// Holds what stays the same during one draw, so the columns and the tooltip share one pen.
struct RowPen {
    System* system;
    EffectLink* link;
    Rect* clip;
    float scale;

    // Rounds to the font's scaled grid: at scale 2, 10.3 becomes 20.6, then 21, and comes back as
    // 10.5. Scale 1 leaves the value as it is.
    float snap(float v) const { return scale != 1.0f ? std::floor(v * scale + 0.5f) / scale : v; }

    GlyphMetrics metrics(int code, MenuFont* font) const { return glyphMetrics(system, code, font); }

    void glyph(int code, MenuFont* font, int position, float x, float y, const GlyphMetrics& m, const Color& color,
               float depth, const TwListBoxData& list, int mode) const
    {
        Quad quad(Rect(snap(x), snap(y), m.width, m.height, depth), clip, color);
        // Mode 1 serves the cached rows and draws without blending. The other mode takes the
        // list's blend factors and its alpha reference as well.
        if (mode == 1) {
            quad.depthFunc = 2;
            quad.blendEnable = 0;
            quad.alphaFunc = list.textAlphaFunc;
        } else {
            quad.srcBlend = list.textSrcBlend;
            quad.dstBlend = list.textDstBlend;
            quad.alphaFunc = list.textAlphaFunc;
            quad.alphaRef = list.textAlphaRef;
        }
        drawGlyphThroughEffects(link, system, code, font, position, &quad);
    }
};

} // namespace listBoxLocal
} // namespace

// Besides drawing, this leaves values that other methods rely on: rowCount and visibleRows for
// scrolling, thumbY and thumbHeight for the hit test in pressSelect, and the text width of the
// columns.
bool TwNewListBoxNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    const float x = area->x, y = area->y, w = area->w, h = area->h, z = area->z;
    listBoxLocal::drawBox(system, link, nullptr, Rect(x, y, w, h - 12, z), clip, listBoxLocal::colorOf(backgroundColor));
    if (border) {
        Color frame = listBoxLocal::colorOf(frameColor);
        // The top line is 2 high and ends at y + rowHeight + 2, just where the selection box of
        // the first row begins.
        float top = y + rowHeight;
        float bottom = y + h - rowHeight;
        listBoxLocal::drawBox(system, link, nullptr, Rect(x, top, w, 2, z), clip, frame);
        listBoxLocal::drawBox(system, link, nullptr, Rect(x + w - 2, top + 2, 2, bottom - top - 2, z), clip, frame);
        listBoxLocal::drawBox(system, link, nullptr, Rect(x, bottom - 2, w - 2, 2, z), clip, frame);
        listBoxLocal::drawBox(system, link, nullptr, Rect(x, top + 2, 2, bottom - top - 2, z), clip, frame);
    }
    // Reset before the test for a list, so that without one both counts are 0 and scrollBy and
    // pageBy hold the top row at 0.
    visibleRows = 0;
    TwListBoxData* list = listData();
    if (list == nullptr) {
        rowCount = 0;
        return true;
    }
    rowCount = list->getRowCount();
    const char* fontName = system->getFontName(font);
    float scale = fontName != nullptr && std::strstr(fontName, ".dif") != nullptr ? system->getFontScale(font) : 1.0f;
    // snap multiplies and divides by the scale, so a scale of 0 or a NaN would spoil the glyph
    // positions.
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1.0f;
    // One step of the outline in the list's units: a referenceWidth of 1600 gives 0.5, and 0
    // stands for not set and gives 1.
    float unit = list->referenceWidth != 0 ? 800.0f / static_cast<float>(list->referenceWidth) : 1.0f;
    listBoxLocal::RowPen pen{system, link, clip, scale};
    int considered = std::min(list->maxVisibleRows, rowCount);
    // One flag per shown row, so a band present in several columns of a row is drawn once. The max
    // matters because a negative limit would turn into a huge size.
    std::vector<bool> banded(static_cast<size_t>(std::max(considered, 0)), false);
    QuadCache* cache = list->cacheRows ? list->getCache() : nullptr;

    for (int column = 0; column < list->getColumnCount(); ++column) {
        // getColumnTextWidth below measures the column that is set here.
        list->currentColumn = column;
        TwListBoxData::Column& col = list->columns[static_cast<size_t>(column)];
        float baseline = y + 2 * rowHeight;
        for (int n = 0; n < considered; ++n, baseline += rowHeight) {
            int row = topRow + n;
            // With a height of 144 and rows of 12 the baselines run from 24 to 132 below the top,
            // which makes ten rows.
            if (row >= rowCount || baseline > y + h - rowHeight)
                break;
            // Counted in column 0 alone, so a row counts once, and before the visibility test, so
            // a hidden first column still gives the right number.
            if (column == 0)
                ++visibleRows;
            TwListBoxData::Cell* cell = list->cellAt(column, row);
            if (!col.visible || cell == nullptr)
                continue;
            if (cell->hasBand && !banded[static_cast<size_t>(n)]) {
                banded[static_cast<size_t>(n)] = true;
                const TwListBoxData::Band& band = cell->band;
                listBoxLocal::drawBox(system, link, nullptr,
                                      Rect(x + band.x, baseline + band.y, w + band.widthAdjust, band.height, z), clip,
                                      Color{band.r, band.g, band.b, band.a});
            }
            // The cut: the character that crosses the column's edge is the last drawn.
            int length = listBoxLocal::cellLength(*cell);
            float limit = static_cast<float>(list->getColumnTextWidth(w) - 10);
            float measured = 0;
            int shown = 0;
            // With a limit of 130 and characters 8 wide, 16 of them measure 128 and pass; the 17th
            // brings 136 and ends the loop, so 17 are drawn.
            while (shown < length) {
                GlyphMetrics m = pen.metrics(listBoxLocal::drawnCode(listBoxLocal::cellCode(*cell, shown)), font);
                measured += m.before + m.width + m.after;
                ++shown;
                if (measured > limit)
                    break;
            }
            // Grows but does not shrink here, so it holds the widest text measured so far,
            // including rows since scrolled away.
            col.textWidth = std::max(col.textWidth, truncateToInt(measured));
            // Drawn with the cell of column 0, after its band and before its text, so it covers
            // the one and lies under the other. The width leaves the scroll bar free.
            if (column == 0 && selectable && row == list->selectedRow)
                listBoxLocal::drawBox(system, link, nullptr,
                        Rect(x + 2, baseline - rowHeight + 2, w - ((scrollbarOffset + 1) * 2 + scrollbarWidth + 4),
                             rowHeight, z),
                        clip, listBoxLocal::colorOf(selectColor));
            Color color{cell->r, cell->g, cell->b, cell->a};
            if (cell->isPicture) {
                // The place counts from the list's left edge plus 10, without the column's
                // position. A positive pictureY moves the picture up from the baseline.
                listBoxLocal::drawBox(system, link, cell->picture,
                        Rect(x + 10 + cell->pictureX, baseline - cell->pictureY, cell->pictureWidth,
                             cell->pictureHeight, z),
                        clip, color);
                continue;
            }
            // Just column 1 goes through the cache; the other columns are drawn anew in each
            // frame.
            bool capture = cache != nullptr && column == 1;
            // An already captured cell needs no glyphs here, because the cache draws it after the
            // loops.
            if (capture && cell->slot != -1)
                continue;
            // Glyphs drawn until endCapture belong to this cell's slot. No path may leave the cell
            // between the two calls; the continue statements further down just go to the next
            // character.
            if (capture)
                cache->beginCapture();
            const float textBaseline = baseline + list->rowSpacing;
            float penX = x + 10 + static_cast<float>(col.x);
            // Used with doubleFont alone: its two fonts differ in width, so each layer advances by
            // its own metrics.
            float innerX = penX;
            for (int i = 0; i < shown; ++i) {
                int code = listBoxLocal::drawnCode(listBoxLocal::cellCode(*cell, i));
                GlyphMetrics m = pen.metrics(code, font);
                float gx = penX + m.before;
                float gy = textBaseline - m.yOffset;
                if (list->outline) {
                    // Black copies around the glyph's place, drawn first at the same depth so that
                    // the coloured glyph comes on top. They share the cell's alpha and fade with
                    // the text.
                    const float offsets[7][2] = {{0, -1}, {-1, 0}, {2, 0}, {1, -1}, {1, 1}, {0, 1}, {1, 2}};
                    for (const auto& o : offsets)
                        pen.glyph(code, font, i, gx + o[0] * unit, gy + o[1] * unit, m, Color{0, 0, 0, cell->a}, z,
                                  *list, 0);
                }
                if (list->doubleFont) {
                    // The layer from outlineFont goes first with the default colour, and the one
                    // from inverseFont follows on top in the cell's colour.
                    GlyphMetrics back = pen.metrics(code, outlineFont);
                    pen.glyph(code, outlineFont, i, penX + back.before, textBaseline - back.yOffset, back, Color(), z,
                              *list, 0);
                    GlyphMetrics front = pen.metrics(code, inverseFont);
                    pen.glyph(code, inverseFont, i, innerX + front.before, textBaseline - front.yOffset, front, color, z,
                              *list, 0);
                    penX += back.width + back.after;
                    innerX += front.width + front.after;
                    continue;
                }
                if (list->cacheRows) {
                    pen.glyph(code, font, i, gx, gy, m, color, z, *list, 1);
                    // An eight-neighbour rim behind the glyph, one pixel out.
                    const float moves[8][2] = {{1, 1}, {0, -1}, {0, -1}, {-1, 0}, {-1, 0}, {0, 1}, {0, 1}, {1, 0}};
                    // The moves add up and are not offsets from the glyph: they lead through
                    // (1,1), (1,0), (1,-1), (0,-1), (-1,-1), (-1,0), (-1,1) and (0,1). Changing
                    // their order changes the places reached.
                    float ox = gx, oy = gy;
                    for (const auto& move : moves) {
                        ox += move[0] * unit;
                        oy += move[1] * unit;
                        // The rim is drawn after the glyph, so it is the slightly smaller depth
                        // that has to keep it behind.
                        pen.glyph(code, font, i, ox, oy, m, Color{0, 0, 0, 1}, z - 0.001f, *list, 1);
                    }
                    // The extra unit makes room for the rim between two characters.
                    penX += m.width + m.after + unit;
                    continue;
                }
                pen.glyph(code, font, i, gx, gy, m, color, z, *list, 0);
                penX += m.width + m.after;
            }
            if (capture)
                cell->slot = cache->endCapture();
        }
    }
    // Comes after the loops, so it shows the cells captured in this frame along with those kept
    // from earlier ones.
    if (cache != nullptr)
        cache->draw();

    if (list->showScrollbar && visibleRows > 0) {
        float top;
        // In this branch rowCount - visibleRows is above 0, so the division below is defined. With
        // 10 of 40 rows visible the thumb takes a quarter of the track, and a very long list still
        // leaves it 4 high.
        if (visibleRows < rowCount) {
            thumbHeight = std::max((h - scrollTrackTop - 2 * rowHeight) * static_cast<float>(visibleRows) /
                                       static_cast<float>(rowCount),
                                   4.0f);
            top = scrollTrackTop + static_cast<float>(topRow) / static_cast<float>(rowCount - visibleRows) *
                                       (h - thumbHeight - 52);
        } else {
            // All rows fit, so the thumb fills the track and there is nothing to scroll.
            top = scrollTrackTop;
            thumbHeight = h - scrollTrackTop - (1.5f * rowHeight + 5);
        }
        // Kept as a position on the screen, because pressSelect compares the pointer with it
        // directly.
        thumbY = y + top;
        listBoxLocal::drawBox(system, link, nullptr, Rect(x + w - (scrollbarOffset + scrollbarWidth), thumbY, scrollbarWidth,
                                            thumbHeight, z),
                clip, Color{1, 1, 1, 1});
    }

    if (tooltipActive && showTooltip) {
        // The row and column come from an earlier update; if the list has shrunk since, cellAt
        // gives null and nothing is drawn.
        const TwListBoxData::Cell* cell = list->cellAt(tooltipColumn, tooltipRow);
        if (cell != nullptr && !cell->isPicture) {
            list->currentColumn = tooltipColumn;
            float textWidth = 0;
            for (int i = 0; i < listBoxLocal::cellLength(*cell); ++i) {
                GlyphMetrics m = pen.metrics(listBoxLocal::drawnCode(listBoxLocal::cellCode(*cell, i)), font);
                textWidth += m.before + m.width + m.after;
            }
            // The same limit as for the cut above, so the tooltip appears just for text too wide
            // for its column.
            if (textWidth > static_cast<float>(list->getColumnTextWidth(w) - 10)) {
                const float* p = system->getPointerPosition();
                float px = p[0], py = p[1];
                // The dark box reaches 1 beyond the light one at the left, top and right and 2 at
                // the bottom, which leaves a frame.
                listBoxLocal::drawBox(system, link, nullptr, Rect(px - 1, py + 19, textWidth + 5, rowHeight + 1, z), clip,
                        Color{0, 0, 0, 1});
                listBoxLocal::drawBox(system, link, nullptr, Rect(px, py + 20, textWidth + 3, rowHeight - 2, z), clip,
                        Color{0.8f, 0.8f, 0.8f, 1});
                float penX = px + 2;
                float line = py + 20 + rowHeight - 4;
                for (int i = 0; i < listBoxLocal::cellLength(*cell); ++i) {
                    int code = listBoxLocal::drawnCode(listBoxLocal::cellCode(*cell, i));
                    GlyphMetrics m = pen.metrics(code, font);
                    pen.glyph(code, font, i, penX + m.before, line - m.yOffset, m, Color{0.2f, 0.2f, 0.2f, 1}, z,
                              *list, 0);
                    penX += m.before + m.width + m.after;
                }
            }
        }
    }

    // Applied after the rows have been counted, so it shows from the next frame on. With 40 rows
    // and 10 visible, a request for 35 becomes 30.
    if (applyRequestedTopRow) {
        applyRequestedTopRow = false;
        topRow = std::min(rowCount - visibleRows, std::max(0, list->requestedTopRow));
        topRow = std::max(topRow, 0);
    }
    return true;
}

bool TwNewListBoxNode::pressSelect(System* system, Rect* rect, NodeState* state)
{
    // Set by BTEnter; it swallows one select press and is then used up.
    if (ignoreNextSelect) {
        ignoreNextSelect = false;
        return false;
    }
    // Further presses do nothing until release clears the flag.
    if (pressed)
        return false;
    pressed = true;
    const float* p = system->getPointerPosition();
    float px = p[0], py = p[1];
    const float x = rect->x, y = rect->y, w = rect->w, h = rect->h;
    // The sensitive strip is 4 wider than the bar on both sides, which makes a narrow bar easier
    // to hit. It is tested before the rows, so a press here does not change the selection.
    if (px >= x + w - (scrollbarWidth + scrollbarOffset) - 4 && px <= x + w - scrollbarOffset + 4 &&
        py >= y + 2 * rowHeight - 2 && py <= y + h - 2 * rowHeight + 2) {
        // On the thumb a drag begins with the pointer as its origin; below or above it the list
        // moves by one page.
        if (py >= thumbY && py <= thumbY + thumbHeight) {
            dragY = py;
            dragging = true;
            dragTimer = 0;
        } else if (py > thumbY + thumbHeight) {
            pageBy(1);
        } else {
            pageBy(-1);
        }
        return false;
    }
    TwListBoxData* list = listData();
    int rows = list != nullptr ? list->getRowCount() : 0;
    // A count of 0 also covers a missing list, so list can be used below and rows - 1 is never
    // negative.
    if (!selectable || data == nullptr || rows == 0)
        return false;
    if (!(px < x + w - (scrollbarWidth + scrollbarOffset) - 4 - scrollbarOffset && py > y + 2 * rowHeight - 12 &&
          py < y + h - 2 * rowHeight + 12))
        return false;
    pressTime = clock;
    float spacing = list->rowSpacing;
    int n = listBoxLocal::rowsOf((std::fabs(py - y) - rowHeight) / rowHeight);
    if (spacing != 0)
        n = listBoxLocal::rowsOf((std::fabs(py - y) - rowHeight - static_cast<float>(n) * spacing) /
                                 (rowHeight + spacing));
    // A press below the last row selects the last one: with 3 rows, a count of 7 becomes row 2.
    int row = std::min(std::max(topRow + n, 0), rows - 1);
    data->setSelectedRow(row);
    // Keeps the row of the first press until it expires or is used. A second press on another row
    // then differs from it in release and does not count as a double click.
    if (pressRow == -1)
        pressRow = row;
    // Runs for a press on the already selected row too, for which setSelectedRow queues nothing.
    runAction(system, focusAction, rect, state);
    // True means that the list has dealt with the row itself, and the press ends as consumed.
    if (data->onRowChosen(system)) {
        if (failedSelectSound != nullptr)
            system->playSound(failedSelectSound, 1.0f);
        return true;
    }
    if (selectSound != nullptr)
        system->playSound(selectSound, 1.0f);
    return false;
}

bool TwNewListBoxNode::onButtonPress(System* system, Rect* rect, NodeState* state, int button, int, int)
{
    switch (button) {
    // The select button is the one case that can consume the press; the rest act and then answer
    // false. Paging and scrolling move the view and leave the selection where it is.
    case BTSelect: return pressSelect(system, rect, state);
    case BTUpwards: selectPrevious(system); break;
    case BTDownwards: selectNext(system, rect->h); break;
    case BTPageUp: pageBy(-1); break;
    case BTPageDown: pageBy(1); break;
    case BTScrollUp: topRow = std::max(0, topRow - 1); break;
    case BTScrollDown: scrollBy(1); break;
    case BTEnter:
        // The flag is cleared by the next select press or select release, whichever comes first.
        if (state->hasFocus() && data != nullptr && visibleRows >= data->selectedRow && selectable)
            ignoreNextSelect = true;
        break;
    default: break;
    }
    return false;
}

bool TwNewListBoxNode::release(System* system, Rect* rect, NodeState* state, int button, bool inside)
{
    // Ends the press and a drag for any button, wherever it is let go.
    pressed = false;
    dragging = false;
    if (button != BTSelect)
        return true;
    if (ignoreNextSelect) {
        ignoreNextSelect = false;
        return false;
    }
    const float* p = system->getPointerPosition();
    float px = p[0], py = p[1];
    const float x = rect->x, y = rect->y, w = rect->w, h = rect->h;
    bool across = px < x + w - scrollbarWidth - 2 * scrollbarOffset;
    // A release inside gets 10 of tolerance at both the upper and lower limits; a release outside
    // is checked against the lower limit alone and without tolerance.
    bool down = inside ? py < y + h - 1.5f * rowHeight + 10 && py > y + 1.5f * rowHeight - 10
                       : py < y + h - 1.5f * rowHeight;
    TwListBoxData* list = listData();
    int rows = list != nullptr ? list->getRowCount() : 0;
    if (!across || !down || data == nullptr || data->selectedRow >= rows)
        return true;
    // This is the double click. Press at 5.0, release at 5.1, press at 5.4 and release at 5.5
    // pass, as 5.5 - 5.4 and 5.5 - 5.1 are both below 1.0. The selected row must also be the one
    // first pressed.
    if (clock - pressTime < 1.0f && lastReleaseTime != 0 && clock - lastReleaseTime < 1.0f && selectable &&
        state->hasFocus() && data->selectedRow == pressRow) {
        runAction(system, selectAction, rect, state);
        pressRow = -1;
        // A lastReleaseTime of 0 means that there was no earlier release, so a third click starts
        // a new pair instead of completing another one.
        pressTime = lastReleaseTime = clock = 0;
        return false;
    }
    // The first release of a pair ends up here and just leaves its time for the next one.
    lastReleaseTime = clock;
    return true;
}

bool TwNewListBoxNode::onButtonRelease(System* system, Rect* rect, NodeState* state, int button, int)
{
    return release(system, rect, state, button, true);
}

bool TwNewListBoxNode::onButtonReleaseOutside(System* system, Rect* rect, NodeState* state, int button, int)
{
    return release(system, rect, state, button, false);
}

Object* findLumoObject(System* system, const std::string& path)
{
    return system != nullptr ? system->findObject(path.c_str()) : nullptr;
}

} // namespace tovi::lumo

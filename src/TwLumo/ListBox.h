/*
 * List boxes: the server, player, profile, map and chat lists of the
 * game's menus and the HUD. The game creates a TwListBoxData, registers it
 * under a path, fills it cell by cell (columns of rows; a cell holds a
 * narrow or wide text with a colour, or a picture) and reads the
 * selection; a menu file places a TwNewListBoxNode whose "Listbox data"
 * names the registered data. The node draws the rows that fit its
 * rectangle with a bitmap font, scrolls them and lets the player pick one
 * with the pointer or the menu buttons.
 *
 *     auto* servers = new TwListBoxData("Servers");
 *     system.registerObject(servers, "Join/Lan");
 *     servers->addColumn(200);                          // column 1 at 200 pixels
 *     servers->addString(0, "Halvo_M1", 1, 1, 1, 1);    // one row: two cells
 *     servers->addString(1, "12/16", 1, 1, 1, 1);
 *     servers->setTopRow(0);                            // applied at the node's next draw
 *
 * The data asks its node (its owner) for changes of the view through a
 * queue of notifications that the node works off in its next update, so
 * game code never touches the node. Texts come from peers: they are drawn
 * glyph by glyph (codes below 32 as blanks), cut at the column's edge, and
 * only the rows inside the rectangle are measured and drawn.
 */
#pragma once

#include <string>
#include <vector>

#include "TwLumo/Data.h"
#include "TwLumo/Node.h"

namespace tovi::lumo {

class TwNewListBoxNode;

// The list data a list box node needs: a selected row and three
// operations.
class ListBoxData : public Data {
    LUMO_CLASS(ListBoxData)
public:
    ListBoxData() = default;
    explicit ListBoxData(const char* name) : Data(name) {}

    virtual void setSelectedRow(int row) { selectedRow = row; }
    // True when the choice of the selected row was handled as a special row.
    virtual bool onRowChosen(System*) { return false; }
    virtual bool validateSelection(System*) { return false; }

    int getCount(System*) override { return 0; }
    int getCharAt(System*, int, int) override { return 0; }
    int getChar(System*, int) override { return 0; }

    int selectedRow = 0;
};

class TwListBoxData : public ListBoxData {
    LUMO_CLASS(TwListBoxData)
public:
    // The notifications the data queues to its node.
    enum Notification {
        NSelectPrevious = 1,
        NSelectNext = 2,
        NScrollUp = 3,
        NScrollDown = 4,
        NPageUp = 5,
        NPageDown = 6,
        NSelectionChanged = 7,
        NApplyTopRow = 8,
    };
    // The vertices of one slot of the row cache.
    static constexpr int c_cacheSlotVertices = 8100;

    // What a cell shows: copying a row copies this and the band's switch.
    struct CellContent {
        std::string text;
        std::u16string wideText;
        bool isWide = false;
        float r = 1, g = 1, b = 1, a = 1;
        MenuTexture* picture = nullptr;
        float pictureWidth = 0, pictureHeight = 0;
        float pictureX = 0, pictureY = 0;
        bool isPicture = false;
    };
    // The box drawn behind a row; it belongs to the row, not to the content.
    struct Band {
        float r = 0, g = 0, b = 0, a = 0;
        float height = 0;
        float x = 0, y = 0;
        float widthAdjust = 0;
    };
    struct Cell : CellContent {
        bool hasBand = false;
        Band band;
        // The cache slot holding the cell's captured text; -1 for none.
        int slot = -1;
    };
    struct Column {
        int index = 0;
        std::vector<Cell> cells;
        int x = 0;
        bool visible = true;
        // The widest text a draw measured in the column.
        int textWidth = 0;
    };

    TwListBoxData();
    explicit TwListBoxData(const char* name);
    ~TwListBoxData() override;

    bool streamFields(System* system, FieldStream* stream) override;
    using Data::getString;
    using Data::setString;

    // Building. Mirrored operations repeat themselves on child after the
    // list's own change while mirrorToChild is set.
    void clear();
    // Also on child whenever there is one.
    void addColumn(int x);
    void addHiddenColumn();
    void addString(int column, const std::string& text, float r, float g, float b, float a);
    void addWideString(int column, const std::u16string& text, float r, float g, float b, float a);
    void addPicture(int column, MenuTexture* picture, float width, float height, float x, float y);
    // Before the existing cell row; nothing (and no mirror) without it.
    void insertString(int column, int row, const std::string& text, float r, float g, float b, float a);
    void insertWideString(int column, int row, const std::u16string& text, float r, float g, float b, float a);
    void insertPicture(int column, int row, MenuTexture* picture, float width, float height, float x, float y);
    // Changes the cell, or appends one when it does not exist.
    void setString(int column, int row, const std::string& text, float r, float g, float b, float a);
    void setWideString(int column, int row, const std::u16string& text, float r, float g, float b, float a);
    void setPicture(int column, int row, MenuTexture* picture, float width, float height, float x, float y);
    // The captured text keeps its old colour.
    void setCellStyle(int column, int row, float r, float g, float b, float a);
    void clearCell(int column, int row);
    void clearRow(int row);
    void copyRow(int from, int to);
    void moveRow(int from, int to);
    void removeRow(int row);
    void setRowBand(int row, float r, float g, float b, float a, float x, float y, float height, float widthAdjust);
    bool hasRowBand(int row) const;
    void getRowBand(int row, float* r, float* g, float* b, float* a, float* x, float* y, float* height,
                    float* widthAdjust = nullptr) const;

    // Reading; a missing cell reads as empty.
    int getRowCount() const;
    std::string getString(int column, int row) const;
    std::u16string getWideString(int column, int row) const;
    std::string getSelectedString(int column) const { return getString(column, selectedRow); }
    std::u16string getSelectedWideString(int column) const { return getWideString(column, selectedRow); }
    void getCellStyle(int column, int row, float* r, float* g, float* b, float* a) const;
    bool isPictureCell(int column, int row) const;
    MenuTexture* getPicture(int column, int row) const;
    float getPictureXOffset(int column, int row) const;
    float getPictureYOffset(int column, int row) const;
    float getPictureWidth(int column, int row) const;
    float getPictureHeight(int column, int row) const;
    bool isColumnVisible(int column) const;
    int findRowInColumn(int column, const std::string& text) const;
    int findRow(int column1, const std::string& text1, int column2, const std::string& text2) const;
    // The room for text in the current column, in pixels.
    int getColumnTextWidth() const;
    // The same for a node of that width (a list shown by two nodes has the
    // room of the one that draws it).
    int getColumnTextWidth(float nodeWidth) const;
    int getColumnCount() const { return static_cast<int>(columns.size()); }
    const Column* getColumn(int column) const;

    // Selection and scrolling; the queue operations answer false without
    // an owner.
    int getSelectedRow() const { return selectedRow; }
    void setSelectedRow(int row) override;
    virtual void setSelectedRowQuiet(int row) { selectedRow = row; }
    virtual int getTopRow() const;
    int getVisibleRowCount() const;
    void setTopRow(int row);
    bool selectPreviousRow() { return notify(NSelectPrevious); }
    bool selectNextRow() { return notify(NSelectNext); }
    bool scrollUp() { return notify(NScrollUp); }
    bool scrollDown() { return notify(NScrollDown); }
    bool pageUp() { return notify(NPageUp); }
    bool pageDown() { return notify(NPageDown); }
    // The owner works its queue off now.
    void processNotifications(System* system);
    // Row 0 of such lists is the "create new" entry.
    bool onRowChosen(System* system) override;
    bool validateSelection(System* system) override;

    // The row cache: n slots, the old cache (and every capture) given up.
    void setCachedRowCount(System* system, int n);
    void invalidateCache();
    QuadCache* getCache() const { return m_cache; }

    void setOutline(bool on) { outline = on; }
    void setDoubleFont(bool on) { doubleFont = on; }

    // As a Data: one element per row, the text of the current column.
    int getCount(System*) override { return getRowCount(); }
    int getCharAt(System* system, int index, int position) override;
    int getChar(System* system, int position) override { return getCharAt(system, 0, position); }

    // The node that shows this data; set by the node.
    TwNewListBoxNode* owner = nullptr;
    Action* createNewAction = nullptr;
    Data* createNewString = nullptr;
    Data* profileName = nullptr;
    bool outline = false;
    bool doubleFont = false;
    bool cacheRows = false;
    bool showScrollbar = true;
    float rowSpacing = 0.0f;
    int requestedTopRow = 0;
    int maxVisibleRows = 20;
    float dragScale = 1.0f;
    // The spacing value of languages whose texts need their own (0 for the others).
    float languageValue = 0.0f;
    bool allowNoSelection = false;
    int textSrcBlend = 7;
    int textDstBlend = 8;
    int textAlphaFunc = -1;
    uint8_t textAlphaRef = 0;
    int referenceWidth = 800;
    int cachedRowCount = 0;
    std::vector<Column> columns;
    // The column the draw and getColumnTextWidth work on; -1 for none.
    int currentColumn = -1;
    TwListBoxData* child = nullptr;
    bool mirrorToChild = false;

    Cell* cellAt(int column, int row);
    const Cell* cellAt(int column, int row) const;

private:
    bool notify(int id);
    // The child to repeat a mirrored operation on, or null; a list that is
    // its own descendant repeats nothing a second time.
    // A list that is its own child is not repeated on.
    TwListBoxData* mirror() const { return mirrorToChild && !m_mirroring && child != this ? child : nullptr; }
    template <class Repeat>
    void mirrored(Repeat repeat);
    void giveSlotBack(Cell* cell);
    void appendCell(int column, const Cell& cell);
    bool insertCell(int column, int row, const Cell& cell);
    void replaceCell(int column, int row, const Cell& cell);

    QuadCache* m_cache = nullptr;
    bool m_mirroring = false;
};

// The TwListBoxNode class has no behaviour of its own: the base of the
// list box node.
class TwListBoxNode : public Node {
    LUMO_CLASS(TwListBoxNode)
};

class TwNewListBoxNode : public TwListBoxNode {
    LUMO_CLASS(TwNewListBoxNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    // Binds the data to this node and asks for the outline fonts.
    bool read(System* system, IStream* stream) override;
    // Unbinds the data while it still exists.
    bool visitRelease(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;
    bool onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat) override;
    bool onButtonRelease(System* system, Rect* rect, NodeState* state, int button, int inputIndex) override;
    bool onButtonReleaseOutside(System* system, Rect* rect, NodeState* state, int button, int inputIndex) override;
    bool onPreShow(System* system, Rect* rect, NodeState* state) override;

    // Binds a data (game code and tests; menu files bind through reading).
    void setData(TwListBoxData* listData);
    // Works the queue off with the state and rectangle of the last update.
    void processNotifications(System* system);
    void queueNotification(int id) { notifications.push_back(id); }

    int topRow = 0;
    int rowCount = 0;
    int visibleRows = 0;
    ListBoxData* data = nullptr;
    float rowHeight = 12.0f;
    float scrollTrackTop = 25.0f;
    float scrollbarWidth = 4.0f;
    float dragY = 0;
    float thumbY = 0;
    float thumbHeight = 0;
    MenuFont* font = nullptr;
    Action* selectAction = nullptr;
    Action* focusAction = nullptr;
    float clock = 0;
    float lastReleaseTime = 0;
    float pressTime = 0;
    int pressRow = -1;
    Sound* stepSound = nullptr;
    Sound* selectSound = nullptr;
    Sound* failedSelectSound = nullptr;
    bool dragging = false;
    float dragTimer = 0;
    std::vector<int> notifications;
    float width = 0;
    bool selectable = true;
    bool border = true;
    float backgroundColor[4] = {0, 0, 0, 0};
    float frameColor[4] = {1, 1, 1, 0};
    float selectColor[4] = {0, 0.1875f, 0.539f, 0.8f};
    bool ignoreNextSelect = false;
    float scrollbarOffset = 4.0f;
    bool pressed = false;
    float hoverTime = 0;
    float hoverX = 0;
    float hoverY = 0;
    bool tooltipActive = false;
    bool showTooltip = false;
    int tooltipRow = 0;
    int tooltipColumn = 0;
    MenuFont* outlineFont = nullptr;
    MenuFont* inverseFont = nullptr;
    bool applyRequestedTopRow = false;

private:
    TwListBoxData* listData() const;
    void selectPrevious(System* system);
    void selectNext(System* system, float height);
    void scrollBy(int rows);
    void pageBy(int direction);
    bool pressSelect(System* system, Rect* rect, NodeState* state);
    bool release(System* system, Rect* rect, NodeState* state, int button, bool inside);
    void runAction(System* system, Action* action, Rect* rect, NodeState* state);
    void updateDrag(System* system, const Rect& rect, float dt);
    void updateTooltip(System* system, const Rect& rect, float dt);
    void workOffQueue(System* system, Rect* rect, NodeState* state);

    // The rectangle of the last update, for notifications worked off
    // between updates.
    Rect m_lastRect;
};

// The object at a path of the System, or null.
Object* findLumoObject(System* system, const std::string& path);

} // namespace tovi::lumo

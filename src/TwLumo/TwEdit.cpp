/*
 * Edits and draws single line text fields whose text lives in a shared data object. Each edit
 * reads the whole text, changes a copy and writes it back, while the field keeps only a cursor and
 * a scroll position, both byte offsets clamped again whenever they are used. TwEditData passes
 * outside commands to its current field, where a queued press or character waits for the next
 * update(), which has the rectangle and state the handlers need. Between startEditing() and
 * endEditing() a field holds the system lock. TwEditNodeInt keeps a number in step with its text,
 * and TwEditNodeNew lets a shared index choose the field being edited.
 */
#include "TwLumo/TwEdit.h"

#include "TwLumo/TextData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Function.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TwEditData, Data, "tovi::lumo::TwEditData")
LUMO_DEFINE_CLASS(TwEditNode, Node, "tovi::lumo::TwEditNode")
LUMO_DEFINE_CLASS(TwEditNodeInt, TwEditNode, "tovi::lumo::TwEditNodeInt")
LUMO_DEFINE_CLASS(TwEditNodeNew, Node, "tovi::lumo::TwEditNodeNew")

namespace {
namespace twEditLocal {

// These three are control codes that arrive among the typed characters; 22 is what Ctrl+V
// produces.
constexpr int c_paste = 22;
constexpr int c_return = 13;
constexpr int c_escape = 27;

// Both ends are allowed, since a cursor equal to the length stands after the last character. With
// a high of 5, 7 gives 5 and -1 gives 0.
int clampedTo(int value, int high) { return value < 0 ? 0 : (value > high ? high : value); }

// Halves round up, as the pixel grid wants.
float snapped(float v, float scale) { return std::floor(scale * v + 0.5f) / scale; }

std::string intText(int value)
{
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return text;
}

} // namespace twEditLocal
} // namespace

// TwEditData

void TwEditData::registerField(TwEditNode* field)
{
    if (field == nullptr)
        return;
    // A field that registers again is listed once but still becomes the current one.
    if (std::find(m_fields.begin(), m_fields.end(), field) == m_fields.end())
        m_fields.push_back(field);
    m_current = field;
}

void TwEditData::unregisterField(TwEditNode* field)
{
    // The list holds plain pointers, so a field has to leave it before it goes away. If the
    // current field leaves, the one last added among the rest takes over.
    m_fields.erase(std::remove(m_fields.begin(), m_fields.end(), field), m_fields.end());
    if (m_current == field)
        m_current = m_fields.empty() ? nullptr : m_fields.back();
}

// The press is only stored; it takes effect in the field's next update(). Without a current field
// it is dropped.
void TwEditData::queueButton(int button)
{
    if (m_current != nullptr)
        m_current->queueButton(button);
}

void TwEditData::queueCharacter(int code)
{
    if (m_current != nullptr)
        m_current->queueCharacter(code);
}

void TwEditData::clearText(System* system)
{
    if (m_current != nullptr)
        m_current->clearText(system);
}

void TwEditData::setDoubledInput(bool on)
{
    if (m_current != nullptr)
        m_current->doubledInput = on;
}

void TwEditData::setFitWidth(bool on)
{
    if (m_current != nullptr)
        m_current->fitWidth = on;
}

void TwEditData::setMaxDigits(int count)
{
    // Both the flag and the class of the current field must say integer, otherwise the count is
    // ignored.
    if (auto* field = lumoCast<TwEditNodeInt>(m_current); field != nullptr && integerFields)
        field->maxDigits = count;
}

void TwEditData::setEditing(bool on)
{
    if (m_current != nullptr && !integerFields)
        m_current->setEditing(on);
}

void TwEditData::endEditing(System* system)
{
    if (m_current != nullptr)
        m_current->endEditing(system);
}

void TwEditData::endEditingAll(System* system)
{
    // Fields that are not editing return at once, so the whole list can be walked without
    // checking.
    for (TwEditNode* field : m_fields)
        field->endEditing(system);
}

// TwEditNode

bool TwEditNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->font(system, &font, "Font") &&
           stream->data(system, &string, "String") &&
           stream->int_(&maxCharacters, "Max characters(-1 = no limit)") &&
           stream->action(system, &selectAction, "Select action") &&
           stream->typedObject(system, &editData, "Editbox data", TwEditData::classDescriptor()) &&
           stream->boolean(&editing, "Focus");
}

bool TwEditNode::read(System* system, IStream* stream)
{
    // Reading may put another object into editData. The field leaves the old list first, or that
    // list would keep pointing at it, and joins the new one afterwards, even if the read failed.
    if (editData != nullptr)
        editData->unregisterField(this);
    bool done = Node::read(system, stream);
    if (editData != nullptr)
        editData->registerField(this);
    return done;
}

bool TwEditNode::visitRelease(System* system, FieldStream* stream)
{
    // Done before the base class releases the fields, while editData can still be told.
    if (editData != nullptr)
        editData->unregisterField(this);
    return Node::visitRelease(system, stream);
}

std::string TwEditNode::textOf(System* system) const
{
    std::string text;
    if (string == nullptr)
        return text;
    // Read whole: character by character costs the square of the length,
    // which a long paste would pay for every character it inserts.
    if (auto* plain = lumoCast<StringData>(string))
        return plain->text() != nullptr ? std::string(plain->text()) : text;
    // The size read so far is the next index to ask for, and a 0 ends the text.
    for (int c; (c = string->getChar(system, static_cast<int>(text.size()))) != 0;)
        text.push_back(static_cast<char>(c));
    return text;
}

float TwEditNode::advance(System* system, int code) const { return glyphAdvance(glyphMetrics(system, code, font)); }

bool TwEditNode::pointerInside(System* system, const Rect* rect) const
{
    const float* p = system->getPointerPosition();
    return p[0] > rect->x && p[0] < rect->x + rect->w && p[1] > rect->y && p[1] < rect->y + rect->h;
}

// Moves the scroll no further than needed to keep the cursor in view. Call it after anything that
// changes the text or the cursor.
void TwEditNode::adjustScroll(System* system, const Rect* rect)
{
    std::string text = textOf(system);
    int length = static_cast<int>(text.size());
    // The text may have been shortened from elsewhere.
    m_cursor = twEditLocal::clampedTo(m_cursor, length);
    m_scroll = twEditLocal::clampedTo(m_scroll, length);
    // The cursor went left of the first visible character, so that character becomes the cursor's
    // own.
    if (m_cursor <= m_scroll) {
        m_scroll = m_cursor;
        return;
    }
    float room = rect->w;
    // Walks back from the cursor until the width is used up. With a width of 50, glyphs of 10, the
    // cursor at 8 and the scroll at 0, the room reaches 0 at character 3, so the scroll becomes 4
    // and a strip of 10 is left for the cursor.
    for (int i = m_cursor - 1; i >= m_scroll; --i) {
        room -= advance(system, static_cast<unsigned char>(text[static_cast<size_t>(i)]));
        if (room <= 0) {
            m_scroll = i + 1;
            return;
        }
    }
}

void TwEditNode::placeCursor(System* system, const Rect* rect)
{
    std::string text = textOf(system);
    float d = std::fabs(rect->x - system->getPointerPosition()[0]);
    float room = rect->w;
    for (size_t i = 0; i < text.size(); ++i) {
        room -= advance(system, static_cast<unsigned char>(text[i]));
        // True once the glyphs so far reach as far as the pointer. With a width of 100, glyphs of
        // 10 and the pointer 25 in, the room falls to 90, 80 and 70, and 70 is the first not above
        // 75, so the cursor goes before character 2.
        if (room <= rect->w - d) {
            m_cursor = static_cast<int>(i);
            return;
        }
    }
    // The pointer is to the right of all the text.
    m_cursor = static_cast<int>(text.size());
}

// The counter climbs from -period to period and starts over. drawField() shows the cursor while it
// is not negative, so it is off for one period and on for the next.
void TwEditNode::blink(float dt, float period)
{
    m_blink += dt;
    if (m_blink >= period)
        m_blink = -period;
}

void TwEditNode::startEditing(System* system)
{
    editing = true;
    // The lock is taken once per field however often this is called, so that the single unlock in
    // endEditing() matches it.
    if (!m_holdsLock) {
        system->lock();
        m_holdsLock = true;
    }
}

void TwEditNode::endEditing(System* system)
{
    if (!editing)
        return;
    editing = false;
    // A field that was made editing without a press holds no lock to give.
    if (m_holdsLock) {
        system->unlock();
        m_holdsLock = false;
    }
}

void TwEditNode::queueButton(int button)
{
    // There is one slot for both kinds, 1 for a button and 2 for a character. Queueing again
    // before the next update() replaces what was waiting.
    m_pendingKind = 1;
    m_pendingButton = button;
}

void TwEditNode::queueCharacter(int code)
{
    m_pendingKind = 2;
    m_pendingCharacter = code;
}

void TwEditNode::clearText(System* system)
{
    if (string == nullptr)
        return;
    string->setString(system, "");
    m_cursor = 0;
}

// Changes the caller's copy of the text and leaves writing it back to the caller, who must pass
// changed as false. It is set only when a character was removed, so moving the cursor costs no
// write. False means the button is not an editing one.
bool TwEditNode::editButton(System* system, int button, std::string* text, bool* changed)
{
    int length = static_cast<int>(text->size());
    m_cursor = twEditLocal::clampedTo(m_cursor, length);
    switch (button) {
    case BTLeftwards:
        if (m_cursor > 0)
            --m_cursor;
        return true;
    case BTRightwards:
        if (m_cursor < length)
            ++m_cursor;
        return true;
    case BTHome: m_cursor = 0; return true;
    case BTEnd:
        // After the last character: what is typed next follows the text.
        m_cursor = length;
        return true;
    case BTDelete:
        // Delete takes the character after the cursor, Backspace the one before it. With "abc" and
        // the cursor at 1, Delete leaves "ac" and the cursor at 1, while Backspace leaves "bc" and
        // the cursor at 0.
        if (m_cursor < length) {
            text->erase(static_cast<size_t>(m_cursor), 1);
            *changed = true;
        }
        return true;
    case BTBackspace:
        if (m_cursor > 0) {
            text->erase(static_cast<size_t>(m_cursor - 1), 1);
            --m_cursor;
            *changed = true;
        }
        return true;
    default: (void)system; return false;
    }
}

bool TwEditNode::onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex, int repeat)
{
    if (inputIndex != 1)
        return false;
    // Runs whether or not the field is editing. The action comes first, so it still finds the
    // field in its editing state.
    if (button == BTEnter && selectAction != nullptr) {
        EventRecord press;
        press.type = ETButtonPress;
        selectAction->execute(system, rect, state, &press);
        endEditing(system);
        return false;
    }
    // TwEditNodeInt sends its presses through this method too, so its special cases are handled
    // here.
    auto* asInt = lumoCast<TwEditNodeInt>(this);
    bool isInt = asInt != nullptr;
    if (button == BTSelect) {
        bool inside = pointerInside(system, rect);
        // A press outside closes the field and is sent again for whatever lies under the pointer.
        // Editing has to be off by then: if the press comes back here it stops at the test below
        // instead of being sent round again.
        if (editing && !inside) {
            endEditing(system);
            // An integer field is not left blank: it gets its minimum, or 0 when the minimum is -1
            // and so unset.
            if (isInt && asInt->string != nullptr && asInt->intData != nullptr && textOf(system).empty())
                string->setString(system, twEditLocal::intText(asInt->minValue != -1 ? asInt->minValue : 0).c_str());
            system->buttonPress(BTSelect, 1, repeat);
            return false;
        }
        if (!editing) {
            if (!inside)
                return false;
            startEditing(system);
        }
    }
    if (!editing || string == nullptr || (isInt && asInt->intData == nullptr))
        return false;
    // Tab is taken but changes nothing here.
    if (button == BTTab)
        return true;
    std::string text = textOf(system);
    bool changed = false;
    // A Select that gets this far was made inside the field.
    if (button == BTSelect)
        placeCursor(system, rect);
    else
        editButton(system, button, &text, &changed);
    if (changed) {
        string->setString(system, text.c_str());
        if (isInt) {
            // The limits are not applied here. TwEditNodeInt::update() does that once editing has
            // ended.
            int value = text.empty() ? (asInt->minValue != -1 ? asInt->minValue : 0) : std::atoi(text.c_str());
            asInt->intData->setFloat(system, static_cast<float>(value));
        }
    }
    adjustScroll(system, rect);
    return true;
}

// Works on a copy, so a refusal at any of the tests leaves the stored text as it was.
bool TwEditNode::insertTyped(System* system, const Rect* rect, int character, bool fit)
{
    // The low byte goes in; a 0 would end the text at the cursor.
    char c = static_cast<char>(character & 0xff);
    if (c == 0)
        return false;
    std::string text = textOf(system);
    int length = static_cast<int>(text.size());
    // Values below 1 mean no limit. With a limit of 8, a text of 8 characters takes no more.
    if (maxCharacters >= 1 && length + 1 > maxCharacters)
        return false;
    m_cursor = twEditLocal::clampedTo(m_cursor, length);
    text.insert(text.begin() + m_cursor, c);
    // The whole text is measured, not just the visible part, and must leave some room over: with a
    // width of 100 and glyphs of 10, nine fit and a tenth is refused.
    if (fit) {
        float room = rect->w;
        for (char each : text) {
            room -= advance(system, static_cast<unsigned char>(each));
            if (room <= 0)
                return false;
        }
    }
    string->setString(system, text.c_str());
    // The text is read back because the data decides what it keeps. The cursor moves only if the
    // length really changed.
    if (static_cast<int>(textOf(system).size()) != length) {
        ++m_cursor;
        adjustScroll(system, rect);
    }
    return true;
}

bool TwEditNode::paste(System* system, Rect* rect, NodeState* state, int inputIndex)
{
    std::string pasted = system->takeClipboardText();
    if (static_cast<int>(pasted.size()) > c_maxPaste)
        pasted.resize(static_cast<size_t>(c_maxPaste));
    bool doubled = doubledInput;
    // Pasted characters come once each, so with doubling left on every second one would be
    // dropped. The setting is put back after the loop.
    doubledInput = false;
    // Each character takes the same way as a typed one, so the length and width limits hold for a
    // paste too. The cast keeps bytes above 127 from turning negative.
    for (char c : pasted)
        onUnicodePress(system, rect, state, static_cast<unsigned char>(c), inputIndex, 1);
    doubledInput = doubled;
    return false;
}

bool TwEditNode::onUnicodePress(System* system, Rect* rect, NodeState* state, int character, int inputIndex, int)
{
    if (!editing || string == nullptr || character == twEditLocal::c_return || character == twEditLocal::c_escape || character > 256)
        return false;
    if (character == twEditLocal::c_paste)
        return paste(system, rect, state, inputIndex);
    // Every character arrives twice in this mode; the first is let through and the second dropped.
    // For "aa" the phase goes to true and back to false, and one "a" is inserted.
    if (doubledInput) {
        bool dropped = m_doubledPhase;
        m_doubledPhase = !m_doubledPhase;
        if (dropped)
            return false;
    }
    return insertTyped(system, rect, character, fitWidth);
}

void TwEditNode::runPending(System* system, Rect* rect, NodeState* state)
{
    int kind = m_pendingKind;
    // Cleared before the handler runs, so that a command queued by the handler itself is kept for
    // the next update.
    m_pendingKind = 0;
    if (kind == 1)
        onButtonPress(system, rect, state, m_pendingButton, 1, 1);
    else if (kind == 2)
        onUnicodePress(system, rect, state, m_pendingCharacter, 1, 1);
}

bool TwEditNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    // The rest must come after this in update(), where the rectangle and state are at hand to run
    // a queued command.
    Node::update(system, state, rect, dt);
    blink(dt, doubledInput ? 2 * c_blinkTime : c_blinkTime);
    runPending(system, rect, state);
    return true;
}

bool TwEditNode::onPostHide(System* system, Rect*, NodeState*)
{
    // A field that is hidden while editing would otherwise go on holding the system lock.
    endEditing(system);
    return false;
}

// Draws from the scroll position on, one glyph at a time, with the cursor on the way. Returns
// false without a string or when a glyph fails to draw.
bool TwEditNode::drawField(System* system, Rect* area, EffectLink* link, bool snapDif, bool stopAtReturn, bool hidden)
{
    if (string == nullptr)
        return false;
    std::string text = textOf(system);
    int length = static_cast<int>(text.size());
    // The text may have been changed through its data since the last press, and both offsets index
    // into it below.
    m_cursor = twEditLocal::clampedTo(m_cursor, length);
    m_scroll = twEditLocal::clampedTo(m_scroll, length);
    float height = system->getFontHeight(font);
    float scale = 1.0f;
    const char* name = system->getFontName(font);
    // Only fonts with ".dif" in their name are snapped to the pixel grid; a scale of 1 turns
    // snapping off.
    if (snapDif && name != nullptr && std::strstr(name, ".dif") != nullptr)
        scale = system->getFontScale(font);
    // The scale is divided by below, so zero, negative and non-finite values fall back to 1.
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1.0f;
    bool cursorShown = editing && m_blink >= 0;
    float pen = area->x;
    float baseline = area->y + height;
    Rect clip = *area;
    // The cursor stands over the glyphs' line, wherever the font puts it
    // against the field's top.
    const float tallest = tallestGlyphOffset(system, font, text.substr(static_cast<size_t>(m_scroll)));
    const float cursorTop = scale != 1.0f ? twEditLocal::snapped(area->y, scale) - tallest / scale : baseline - tallest;
    // Captures by reference, so each call uses the pen as it stands at that moment.
    auto drawCursor = [&] {
        Quad quad(Rect(pen, cursorTop, 2, height, area->z), nullptr);
        drawThroughEffects(link, system, nullptr, &quad);
    };
    int i = m_scroll;
    for (; i < length; ++i) {
        int c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        if (stopAtReturn && c == twEditLocal::c_return) {
            // A cursor at the return or anywhere behind it is shown at the end of the visible
            // line.
            if (cursorShown && m_cursor >= i)
                drawCursor();
            return true;
        }
        GlyphMetrics m = glyphMetrics(system, c, font);
        float top = baseline - m.yOffset;
        if (scale != 1.0f) {
            // With a scale of 2, a pen at 10.3 becomes floor(20.6 + 0.5) / 2, which is 10.5.
            pen = twEditLocal::snapped(pen, scale);
            top = twEditLocal::snapped(area->y, scale) - m.yOffset / scale;
        }
        // Nothing further can be visible. A glyph that starts inside and runs over the edge is cut
        // by the clip.
        if (pen >= area->x + area->w)
            return true;
        // Hidden text still moves the pen, so the cursor stands where it would with the glyphs
        // shown.
        if (!hidden) {
            Quad quad(Rect(pen, top, m.width, m.height, area->z), &clip);
            if (!drawGlyphThroughEffects(link, system, c, font, i, &quad))
                return false;
        }
        // Done before the pen moves on, which puts the cursor at the left edge of its character.
        if (i == m_cursor && cursorShown)
            drawCursor();
        pen += m.before + m.width + m.after;
    }
    // Reached with the cursor after the last character, and also for an empty text, where the loop
    // never runs.
    if (m_cursor == i && cursorShown)
        drawCursor();
    return true;
}

bool TwEditNode::draw(System* system, NodeState*, Rect* area, Rect*, EffectLink* link)
{
    return drawField(system, area, link, true, true, editData != nullptr && editData->hideText);
}

// TwEditNodeInt

bool TwEditNodeInt::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->font(system, &font, "Font") &&
           stream->data(system, &intData, "Int") && stream->data(system, &string, "String") &&
           stream->int_(&minValue, "Min value (-1 = no limit)") &&
           stream->int_(&maxValue, "Max value (-1 = no limit)") &&
           stream->action(system, &selectAction, "Select action") &&
           stream->typedObject(system, &editData, "Editbox data", TwEditData::classDescriptor()) &&
           stream->boolean(&editing, "Focus");
}

// Needs a string; update() checks for one before calling.
void TwEditNodeInt::writeInt(System* system, int value)
{
    string->setString(system, twEditLocal::intText(value).c_str());
}

void TwEditNodeInt::syncInt(System* system, const std::string& text)
{
    intData->setFloat(system, static_cast<float>(text.empty() ? floor() : std::atoi(text.c_str())));
    // Read back rather than computed, so that update() compares with what the data really holds
    // and does not take this change for one from outside.
    m_lastInt = intData->getFloat(system);
}

bool TwEditNodeInt::onButtonPress(System* system, Rect* rect, NodeState* state, int button, int inputIndex,
                                  int repeat)
{
    bool handled = TwEditNode::onButtonPress(system, rect, state, button, inputIndex, repeat);
    // The base class has already stored the new number. Without this, update() would later see a
    // difference and rewrite the text: "1007" cut to "007" would turn into "7" after editing.
    if (intData != nullptr && (button == BTDelete || button == BTBackspace))
        m_lastInt = intData->getFloat(system);
    return handled;
}

bool TwEditNodeInt::onUnicodePress(System* system, Rect* rect, NodeState*, int character, int, int)
{
    // Only digits pass, so neither a minus sign nor the paste code gets in.
    if (!editing || string == nullptr || intData == nullptr || character < '0' || character > '9')
        return false;
    if (doubledInput) {
        bool dropped = m_doubledPhase;
        m_doubledPhase = !m_doubledPhase;
        if (dropped)
            return false;
    }
    std::string text = textOf(system);
    int length = static_cast<int>(text.size());
    // Below 1 there is no limit on the digits.
    if (maxDigits >= 1 && length + 1 > maxDigits)
        return false;
    m_cursor = twEditLocal::clampedTo(m_cursor, length);
    text.insert(text.begin() + m_cursor, static_cast<char>(character));
    string->setString(system, text.c_str());
    if (static_cast<int>(textOf(system).size()) != length) {
        ++m_cursor;
        adjustScroll(system, rect);
    }
    // Uses the text as stored, which need not be the copy built above.
    syncInt(system, textOf(system));
    return true;
}

bool TwEditNodeInt::update(System* system, NodeState* state, Rect* rect, float dt)
{
    // Runs first, so a queued press or digit is already in the number read below.
    TwEditNode::update(system, state, rect, dt);
    if (intData == nullptr || string == nullptr)
        return true;
    int value = truncateToInt(intData->getFloat(system));
    // A pending refresh is written even while the field is being edited.
    if (m_refreshPending) {
        writeInt(system, value);
        m_refreshPending = false;
    }
    // The number is left alone during typing. With a minimum of 10, the "2" on the way to "25"
    // would otherwise be replaced.
    if (editing)
        return true;
    // The number was changed from elsewhere, so the text follows it.
    if (intData->getFloat(system) != m_lastInt)
        writeInt(system, value);
    m_lastInt = intData->getFloat(system);
    if (minValue == -1 && maxValue == -1)
        return true;
    float held = intData->getFloat(system);
    // The maximum is applied before the minimum, so the minimum wins if they cross. As -1 switches
    // a limit off, it cannot serve as a limit itself.
    if (maxValue != -1)
        held = std::min(held, static_cast<float>(maxValue));
    if (minValue != -1)
        held = std::max(held, static_cast<float>(minValue));
    // m_lastInt still has the value from before the limits, so the next update writes the limited
    // number into the text. With a minimum of 10 and a 3 set from outside, the text shows "3"
    // first and "10" one update later.
    intData->setFloat(system, held);
    // A text above the maximum is corrected at once, without waiting for that next update.
    if (maxValue != -1 && std::atoi(textOf(system).c_str()) > maxValue)
        writeInt(system, maxValue);
    return true;
}

// TwEditNodeNew

bool TwEditNodeNew::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->font(system, &font, "Font") &&
           stream->data(system, &string, "String") &&
           stream->int_(&maxCharacters, "Max characters(-1 = no limit)") && stream->int_(&index, "Index") &&
           stream->int_(&maxIndex, "Max index") && stream->data(system, &currentIndex, "Current index");
}

bool TwEditNodeNew::onButtonPress(System* system, Rect* rect, NodeState*, int button, int inputIndex, int repeat)
{
    if (inputIndex != 1)
        return false;
    if (button == BTSelect) {
        // Any Select ends the editing, inside the field or not, and is sent again. With editing
        // off, a press that returns here inside the field starts it afresh.
        if (editing) {
            endEditing(system);
            system->buttonPress(BTSelect, 1, repeat);
            if (index != 0 && currentIndex != nullptr)
                currentIndex->setFloat(system, 0.0f);
            return false;
        }
        if (!pointerInside(system, rect))
            return false;
        startEditing(system);
        // An index of 0 keeps a field out of the shared choice, because 0 in currentIndex means
        // that no field is chosen.
        if (index != 0 && currentIndex != nullptr)
            currentIndex->setFloat(system, static_cast<float>(index));
        if (string == nullptr)
            return false;
        placeCursor(system, rect);
        // The press came from update(), which had put the pointer in the middle of the field, so
        // its place says nothing about the cursor. The cursor goes to the end and the pointer is
        // to be returned.
        if (m_pointerMoved) {
            m_cursor = static_cast<int>(textOf(system).size());
            m_pointerMoved = false;
            m_restorePointer = true;
        }
        adjustScroll(system, rect);
        return true;
    }
    if (!editing || string == nullptr)
        return false;
    if (button == BTTab) {
        if (index != 0 && currentIndex != nullptr && maxIndex != 0) {
            // Goes round from the last field to 1, skipping 0: with a maximum of 3, 3 gives 4 and
            // so 1. The fields react in their own update(), where this one closes and the chosen
            // one opens.
            int next = truncateToInt(currentIndex->getFloat(system)) + 1;
            currentIndex->setFloat(system, static_cast<float>(next > maxIndex ? 1 : next));
        }
        return true;
    }
    std::string text = textOf(system);
    bool changed = false;
    // Up and down are unknown to editButton() and step the character at the cursor through the
    // codes 32 to 122. The cursor stays put, so repeated presses go on changing the same
    // character.
    if (!editButton(system, button, &text, &changed) && (button == BTUpwards || button == BTDownwards)) {
        int length = static_cast<int>(text.size());
        m_cursor = twEditLocal::clampedTo(m_cursor, length);
        bool up = button == BTUpwards;
        // At the end a character is added for the step to work on. Up takes the space to 31, which
        // wraps to 122, a "z"; down takes "@" to "A".
        if (m_cursor == length)
            text.push_back(up ? ' ' : '@');
        int c = static_cast<unsigned char>(text[static_cast<size_t>(m_cursor)]) + (up ? -1 : 1);
        if (c < 32)
            c = 122;
        else if (c > 122)
            c = 32;
        text[static_cast<size_t>(m_cursor)] = static_cast<char>(c);
        changed = true;
    }
    if (changed)
        string->setString(system, text.c_str());
    adjustScroll(system, rect);
    return true;
}

bool TwEditNodeNew::onUnicodePress(System* system, Rect* rect, NodeState*, int character, int, int)
{
    if (!editing || string == nullptr || character == twEditLocal::c_return)
        return false;
    // The width is not checked for this kind of field; the text scrolls instead.
    return insertTyped(system, rect, character, false);
}

bool TwEditNodeNew::update(System* system, NodeState* state, Rect* rect, float dt)
{
    Node::update(system, state, rect, dt);
    blink(dt, c_blinkTime);
    // Clears the shared choice once, so a value left from before does not open a field.
    if (m_firstUpdate) {
        m_firstUpdate = false;
        if (currentIndex != nullptr)
            currentIndex->setFloat(system, 0.0f);
    }
    if (index != 0 && currentIndex != nullptr && currentIndex->getFloat(system) != 0.0f) {
        int chosen = truncateToInt(currentIndex->getFloat(system));
        // The field was chosen by index. It opens through an ordinary Select at its middle, so
        // onButtonPress() does the work as for a real press.
        if (chosen == index && !editing) {
            // The place to go back to is where the pointer was before it was moved.
            if (!m_pointerMoved) {
                m_savedPointer[0] = system->getPointerPosition()[0];
                m_savedPointer[1] = system->getPointerPosition()[1];
            }
            float x = rect->x + rect->w / 2;
            float y = rect->y + rect->h / 2;
            // Adjusts both coordinates in place before they are handed to pointerMove(); the
            // restore below goes the same way.
            system->adjustPointerPosition(&x, &y);
            system->pointerMove(x, y);
            m_pointerMoved = true;
            system->buttonPress(BTSelect, 0, 1);
        } else if (chosen != index && editing) {
            endEditing(system);
        }
    }
    // Requested by onButtonPress() once the field is open, and done a single time.
    if (m_restorePointer) {
        float x = m_savedPointer[0];
        float y = m_savedPointer[1];
        system->adjustPointerPosition(&x, &y);
        system->pointerMove(x, y);
        m_restorePointer = false;
    }
    return true;
}

bool TwEditNodeNew::draw(System* system, NodeState*, Rect* area, Rect*, EffectLink* link)
{
    // Glyphs at the pen's line, neither twEditLocal::snapped nor stopped at a return.
    return drawField(system, area, link, false, false, false);
}

} // namespace tovi::lumo

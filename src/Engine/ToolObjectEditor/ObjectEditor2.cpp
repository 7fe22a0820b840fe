/*
 * Turns each input sample into calls on one current edit mode and draws the result over the frame.
 * update reads typed characters first, then moves the cursor, then reports button changes; console
 * lines enter at the same add... methods. The modes work on a temporary list of live objects,
 * which is written back to the id-based selection after each call. render rebuilds the clickable
 * list that the next cursor move is tested against, so hovering follows what was last drawn.
 * setActive must have run once with true before the modes exist.
 */
#include "Engine/ToolObjectEditor/ObjectEditor2.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolObjectEditor/ObjectEditing.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/ISpawnPoint.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

using world::IObject;

namespace {

const char* const c_objectEditorSource = "Engine\\ToolObjectEditor\\ObjectEditor";

// A left button held this long counts as a drag.
constexpr float c_holdSeconds = 0.2f;
constexpr uint32_t c_firstMarkerColour = 0xFF80FF00u;
constexpr uint32_t c_otherMarkerColour = 0xFFFF8000u;
constexpr uint32_t c_crosshairColour = 0xFF00FF00u;
// The object list: its text colours, its left edge, first line and line
// height, and the width a line takes for hovering.
constexpr uint32_t c_textColour = 0xFF00FF00u;
constexpr uint32_t c_listColour = 0xFF00AA00u;
constexpr uint32_t c_hoveredColour = 0xCC00FF00u;
constexpr float c_listX = 8.0f;
constexpr float c_listTop = 40.0f;
constexpr float c_listLine = 12.0f;
constexpr float c_listWidth = 110.0f;
constexpr float c_listHeight = 10.0f;
constexpr float c_infoTop = 324.0f;
constexpr float c_infoLine = 20.0f;

// The character code 8, not the digit '8' (code 56), which duplicates the selection.
constexpr uint32_t c_keyBackspace = 8;

float clampCursor(float value) { return std::clamp(value, -1.0f, 1.0f); }

// Climbs the whole parent chain, starting above the object itself. With A over B over C and only A
// and C selected, C still counts as below a selected object, although B between them is not
// selected.
bool hasSelectedAncestor(IObject* object, const Selection& selection)
{
    for (IObject* above = object->getParent(); above != nullptr; above = above->getParent())
        if (std::find(selection.begin(), selection.end(), above) != selection.end())
            return true;
    return false;
}

} // namespace

ObjectEditor2::~ObjectEditor2()
{
    // Cleared only when it points here, so destroying one editor does not unregister another.
    if (getObjectEditorTool() == this)
        setObjectEditorTool(nullptr);
}

// ---- ITool ----

void ObjectEditor2::setActive(bool active)
{
    // The modes exist from the first switch on, so console lines reach them
    // before a frame is drawn (or on a client that draws none).
    if (active && !m_initialised)
        initialise();
    m_active = active;
    // The console commands find their editor through this pointer, so they reach it only while it
    // is switched on.
    setObjectEditorTool(active ? this : nullptr);
}

void ObjectEditor2::initialise()
{
    m_cursorX = m_cursorY = m_previousX = m_previousY = 0.0f;
    m_cameraMode = true;
    m_invertMouse = false;
    m_holding = false;
    m_mouseSensitivity = 25.0f;
    m_mouseSensitivityFast = 10.0f;
    m_mouseSensitivitySlow = 100.0f;
    m_hovered.reset();
    m_cursorPixelX = m_cursorPixelY = 0;
    m_holdTimer = 0.0f;
    m_modes.clear();
    // Select has to be the first entry: front() below makes it the starting mode.
    m_modes.push_back(makeSelectModifier());
    for (auto make : {&makeMoveModifier, &makeRotateModifier, &makeScaleModifier, &makeLinkModifier,
                      &makeDeleteModifier, &makeCreationModifier, &makeReplaceModifier})
        m_modes.push_back(make());
    for (const std::unique_ptr<EditModifier>& mode : m_modes)
        mode->init();
    // A plain pointer into m_modes, which owns the modes. It stays good as long as that list is
    // not cleared or rebuilt without setting it again.
    m_currentMode = m_modes.front().get();
    m_crosshair = crosshairBlock(c_crosshairColour);
    m_otherMarker = boxCornerMarker(c_otherMarkerColour);
    m_firstMarker = boxCornerMarker(c_firstMarkerColour);
    m_initialised = true;
}

void ObjectEditor2::handleInput(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                                IObject* camera)
{
    update(frameTime, playerInput, gameInput, m_view.forInput(camera));
}

void ObjectEditor2::draw(fx::IFont* font, IObject*)
{
    if (rend::IRenderView* drawn = m_view.forDrawing())
        render(font, drawn);
}

// ---- The selection ----

Selection ObjectEditor2::liveSelection() { return m_selection.live(); }

Selection ObjectEditor2::getSelection() { return liveSelection(); }

void ObjectEditor2::setSelection(const Selection& selection) { m_selection.assign(selection); }

std::string ObjectEditor2::getModeName() const { return m_currentMode != nullptr ? m_currentMode->getName() : ""; }

template <class Call>
void ObjectEditor2::withMode(Call call)
{
    // The mode may add to or empty the list it is handed, and that list then replaces the stored
    // selection. A change made through setSelection during the call is therefore overwritten when
    // the call returns.
    if (m_currentMode == nullptr)
        return;
    Selection selection = liveSelection();
    call(*m_currentMode, selection);
    setSelection(selection);
}

// ---- Input ----

void ObjectEditor2::update(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                           rend::IRenderView* view)
{
    // Hovering lasts one sample: addMousePos finds the object again further down, and every early
    // return leaves nothing hovered.
    m_hovered.reset();
    if (!m_active || !m_initialised || view == nullptr || io::inputDeviceManager == nullptr)
        return;
    io::IInputDevice* keyboard = io::inputDeviceManager->getDevice(io::IDFKeyboard);
    if (keyboard == nullptr)
        return;
    const Selection selection = liveSelection();
    // Repeated each sample, so the manager's active template follows the first selected object. An
    // empty selection leaves the active template as it was.
    if (!selection.empty() && world::objectTemplateManager != nullptr)
        world::objectTemplateManager->setActiveTemplate(selection.front()->getTemplate());
    forEachTypedChar([&](char c) {
        // Through unsigned char, because a plain char may be signed: the byte 0xE4 has to arrive
        // as 228, not as 4294967268.
        addKeyUp(uint32_t(static_cast<unsigned char>(c)), 0, view);
        if (c == ' ') {
            m_cameraMode = !m_cameraMode;
            m_cursorX = m_cursorY = m_previousX = m_previousY = 0.0f;
        }
    });
    int flags = keyboardFlags(*keyboard);
    const bool ctrl = (flags & EMFCtrl) != 0;
    const bool shift = (flags & EMFShift) != 0;

    // Looked up only after the typed characters, so the keys work without a mouse.
    io::IAnalogInputDevice* mouse = toolMouse();
    if (mouse == nullptr)
        return;
    const bool left = mouse->isButtonDown(io::IDButton_0);
    const bool right = mouse->isButtonDown(io::IDButton_1);
    if (left) {
        // The sample of the press only starts the timer; later ones run it down. At 0.06 s a frame
        // it goes 0.2, 0.14, 0.08, 0.02, -0.04, so EMFHeld appears in the fourth sample after the
        // press and stays until the release.
        if (m_holding) {
            m_holdTimer -= frameTime;
            if (m_holdTimer <= 0.0f)
                flags |= EMFHeld;
        } else {
            m_holding = true;
            m_holdTimer = c_holdSeconds;
        }
    } else {
        m_holding = false;
    }
    // A divisor, so a larger value moves the cursor less, and Ctrl wins over Shift. An axis value
    // of 10 in a 0.02 s frame gives 0.008 at 25, 0.02 at 10 and 0.002 at 100.
    const float sensitivity = ctrl ? m_mouseSensitivityFast : shift ? m_mouseSensitivitySlow : m_mouseSensitivity;
    float stepX = 0.0f, stepY = 0.0f;
    if (m_cameraMode) {
        // The mouse turns the player's view: the records go on as they came.
    } else {
        stepX = mouse->getAxis(io::IDAxis_0, true) * (1.0f / sensitivity) * frameTime;
        stepY = -mouse->getAxis(io::IDAxis_1, true) * (1.0f / sensitivity) * frameTime;
        if (m_invertMouse)
            stepY = -stepY;
        // Outside camera mode the caller gets default records back, so the input that drives the
        // editor does not steer the player as well.
        playerInput = io::PlayerInput();
        gameInput = io::GameInput();
    }
    // Called even when the step is zero, so the mode sees the flags in each sample. It has to come
    // before the buttons, because addMouseLeft uses the hovered object found here.
    addMousePos(m_cursorX + stepX, m_cursorY + stepY, flags, view);
    // Only a change since the last sample is reported: a button kept down gives one press, and the
    // hold reaches the mode through the flags.
    if (left != m_leftDown)
        addMouseLeft(left, flags, view);
    if (right != m_rightDown)
        addMouseRight(right, flags, view);
    m_leftDown = left;
    m_rightDown = right;
}

void ObjectEditor2::addMousePos(float x, float y, int modifiers, rend::IRenderView* view)
{
    // A position from a script that is no number would spread to every
    // position a mode computes from it.
    if (!std::isfinite(x) || !std::isfinite(y)) {
        DebugMessage(DTWarning, c_objectEditorSource, __LINE__) << "ObjectEditor: cursor position is not a number";
        return;
    }
    m_previousX = m_cursorX;
    m_previousY = m_cursorY;
    m_cursorX = clampCursor(x);
    m_cursorY = clampCursor(y);
    // The mode gets the position before clamping. From 0.95 with a step of 0.1 it sees 1.05 while
    // the cursor is stored as 1.0, so motion against the screen edge still reaches it.
    withMode([&](EditModifier& mode, Selection& selection) { mode.mouseMove(x, y, modifiers, selection, view); });
    cursorPixels(m_cursorX, m_cursorY, m_cursorPixelX, m_cursorPixelY);
    if (getModeName() != "Select")
        return;
    // The entries are those of the last render, and there are none before the first one.
    if (IObject* entry = entryAt(m_listEntries, m_cursorPixelX, m_cursorPixelY))
        m_hovered = entry;
}

void ObjectEditor2::addMouseLeft(bool pressed, int modifiers, rend::IRenderView* view)
{
    withMode([&](EditModifier& mode, Selection& selection) {
        mode.leftButton(pressed, modifiers, m_settings, selection, view);
    });
    // Looked at after the mode's call, so a click on a list line wins over whatever the mode
    // selected with the same press. The line's object becomes the whole selection.
    IObject* hovered = m_hovered.get();
    if (hovered != nullptr && pressed && !hovered->isRemoved()) {
        m_selection.assign({hovered});
        DebugMessage(DTDebug, c_objectEditorSource, __LINE__) << "Selected the hoovered object";
    }
}

void ObjectEditor2::addMouseRight(bool pressed, int modifiers, rend::IRenderView* view)
{
    // A right click during a left hold starts the hold time afresh at the next sample.
    m_holding = false;
    withMode([&](EditModifier& mode, Selection& selection) {
        mode.rightButton(pressed, modifiers, m_settings, selection, view);
    });
}

void ObjectEditor2::setToolSensitivity(float sensitivity)
{
    // Reaches the current mode only; the others keep their own value.
    if (m_currentMode != nullptr)
        m_currentMode->setSensitivity(sensitivity);
}

void ObjectEditor2::addKeyUp(uint32_t code, int, rend::IRenderView* view)
{
    if (m_currentMode == nullptr)
        return;
    // The mode that was current gets the key before any switch, so a newly chosen mode does not
    // see its own hotkey. Pressing the hotkey of the current mode resets it.
    withMode([&](EditModifier& mode, Selection& selection) { mode.key(code, selection, view); });
    for (const std::unique_ptr<EditModifier>& mode : m_modes)
        if (mode->getHotkey() == code) {
            m_currentMode = mode.get();
            mode->reset();
        }
    if (code == c_keyBackspace || code == '.')
        deleteSelection();
    else if (code == '0')
        randomizeSelection();
    else if (code == '8')
        duplicateSelection();
    else if (code == 'R' || code == 'r')
        m_settings.randomize = !m_settings.randomize;
}

// ---- Editor keys ----

void ObjectEditor2::deleteSelection()
{
    const Selection selection = liveSelection();
    // An object below another selected one goes with it.
    for (IObject* object : selection)
        if (!hasSelectedAncestor(object, selection))
            removeEditedObject(object);
    // The objects leave the world only at the end of the tick, so until then live() could still
    // hand them out.
    m_selection.clear();
}

void ObjectEditor2::duplicateSelection()
{
    const Selection selection = liveSelection();
    // An object below another selected one comes with that one's copy:
    // copied again it would be there twice.
    for (IObject* object : selection)
        if (!hasSelectedAncestor(object, selection))
            placeCopy(object->getTemplate(), object);
}

void ObjectEditor2::randomizeSelection()
{
    // Unlike deleting and duplicating, this also takes objects below another selected one, and it
    // does not test the randomize switch itself.
    for (IObject* object : liveSelection())
        applyRandomization(object, m_settings);
}

// ---- Drawing ----

void ObjectEditor2::render(fx::IFont* text, rend::IRenderView* view)
{
    if (!m_active || !m_initialised || view == nullptr)
        return;
    // Drawn before the frame below is opened, so outside the editors' render states.
    if (world::spawnPointManager != nullptr)
        world::spawnPointManager->drawDebug();
    EditorDrawFrame frame(*view);
    // The font belongs to the caller, so its colour is put back at the end.
    const uint32_t keptColour = text != nullptr ? text->getColor() : 0;
    if (text != nullptr)
        text->setColor(c_textColour);

    Selection selection = liveSelection();
    IObject* hovered = m_hovered.get();
    m_listEntries.clear();
    for (size_t i = 0; i < selection.size(); ++i) {
        IObject* object = selection[i];
        // The second object (i = 1) gets y = 52 and a rectangle from 8 to 118 across and 52 to 62
        // down, which leaves two pixels between lines that belong to neither.
        const float y = c_listTop + c_listLine * float(i);
        if (text != nullptr) {
            text->setColor(hovered != nullptr && hovered->getId() == object->getId() ? c_hoveredColour : c_listColour);
            if (world::IObjectTemplate* objectTemplate = object->getTemplate())
                text->draw(c_listX, y, objectTemplate->getName());
        }
        drawBoxMarker(object, i == 0 ? m_firstMarker : m_otherMarker);
        // Entered even without a font or a template name, so entries keep the order and spacing of
        // the selection.
        m_listEntries.push_back({c_listX, y, c_listX + c_listWidth, y + c_listHeight, world::ObjectRef(object)});
    }
    if (!selection.empty())
        writeInfoLines(text, selection.front());
    // The mode pointer needs no test here, since m_initialised is set only after a mode was
    // chosen. The mode may change the list, hence the write back.
    m_currentMode->render(selection, text, view);
    setSelection(selection);

    // Without a depth test later drawing covers earlier drawing, so the crosshair comes after the
    // markers and the mode's gizmo.
    drawCrosshair(m_crosshair, *view, m_cursorX, m_cursorY);
    if (text != nullptr) {
        text->draw(8.0f, 24.0f, "Edit mode: " + getModeName());
        text->draw(300.0f, 24.0f, std::string("Randomize: ") + (m_settings.randomize ? "on" : "off"));
        text->setColor(keptColour);
    }
}

void ObjectEditor2::writeInfoLines(fx::IFont* text, IObject* first)
{
    // The lines come from an optional hook; without it, a font or a template nothing is written.
    // Three lines would stand at y = 324, 344 and 364.
    if (text == nullptr || first->getTemplate() == nullptr || toolHooks().objectInfoLines == nullptr)
        return;
    const std::vector<std::string> lines = toolHooks().objectInfoLines(first);
    for (size_t i = 0; i < lines.size(); ++i)
        text->draw(c_listX, c_infoTop + c_infoLine * float(i), lines[i]);
}

} // namespace tovi::kov2

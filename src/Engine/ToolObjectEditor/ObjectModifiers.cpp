// The Create, Delete, Replace and Link modes: a left click places the active
// template under the cursor, removes the object under it, puts a new object
// of the active template in its place, or links one clicked object below
// the next one clicked.
#include <algorithm>
#include <cstdio>

#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/ToolObjectEditor/EditModifier.h"
#include "Engine/ToolObjectEditor/EditorGizmos.h"
#include "Engine/ToolObjectEditor/ObjectEditing.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2 {

using world::IObject;
using world::IObjectTemplate;

namespace {

const char* const c_creationSource = "Engine\\ToolObjectEditor\\CreationModifier";
const char* const c_linkSource = "Engine\\ToolObjectEditor\\LinkModifier";

// The recently used templates that codes 1001 to 1010 choose and the list shows.
constexpr uint32_t c_firstRecentCode = 1001;
// Bounds both the codes that key() accepts and the rows that render() draws, so the F numbers and
// the listed names stay in step. Names past the tenth stay in m_recent but are neither shown nor
// reachable by a code.
constexpr size_t c_listedTemplates = 10;
constexpr uint32_t c_recentListColour = 0xFF0000FFu;
// Create with Shift looks this far along the cursor ray for the ground.
constexpr float c_groundReach = 10000.0f;
constexpr uint32_t c_parentColour = 0xFF0000FFu;
constexpr uint32_t c_childColour = 0xFFFF0000u;

IObjectTemplate* activeTemplate()
{
    return world::objectTemplateManager != nullptr ? world::objectTemplateManager->getActiveTemplate() : nullptr;
}

// The modes that act on what the cursor points at keep only the cursor.
class PickingModifier : public EditModifier {
public:
    // Clicks carry no position of their own: leftButton uses what the last call here stored, or
    // (0, 0) if there was none.
    void mouseMove(float x, float y, int, Selection&, rend::IRenderView*) override
    {
        m_cursorX = x;
        m_cursorY = y;
    }

protected:
    // The hit is used as it comes and not raised to its root parent, unlike a Select click with
    // pickRoot. Delete, Replace and Link therefore act on the very object the pick returns, which
    // may be a child of another.
    IObject* pickUnderCursor(rend::IRenderView& view) const
    {
        const CursorRay ray = cursorRay(view, m_cursorX, m_cursorY);
        return pickObjectExact(ray.start, ray.end, view);
    }

    float m_cursorX = 0.0f, m_cursorY = 0.0f;
};

// ---- Create ----

class CreationModifier : public PickingModifier {
public:
    std::string getName() const override { return "Create"; }
    uint32_t getHotkey() const override { return '5'; }

    // Only chooses the active template; nothing is placed until the next left click, and the order
    // of m_recent changes only in place().
    void key(uint32_t code, Selection&, rend::IRenderView*) override
    {
        if (code < c_firstRecentCode || code >= c_firstRecentCode + c_listedTemplates)
            return;
        // Code 1003 gives index 2, the name drawn as F3.
        const size_t index = code - c_firstRecentCode;
        if (index >= m_recent.size() || world::objectTemplateManager == nullptr)
            return;
        // The stored name is looked up anew on each key; if no template bears it now, the active
        // one stays.
        if (IObjectTemplate* chosen = world::objectTemplateManager->getTemplateByName(m_recent[index]))
            world::objectTemplateManager->setActiveTemplate(chosen);
    }

    void render(Selection&, fx::IFont* text, rend::IRenderView*) override
    {
        if (text == nullptr || rend::renderer == nullptr)
            return;
        int32_t x = 0, y = 0, width = 0, height = 0;
        rend::renderer->getViewport(&x, &y, &width, &height);
        const uint32_t kept = text->getColor();
        text->setColor(c_recentListColour);
        for (size_t i = 0; i < m_recent.size() && i < c_listedTemplates; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "F%d: ", int(i + 1));
            // The list hangs from the right edge: with a viewport 1024 wide it starts at x = 874,
            // with rows at y = 40, 52, 64 and so on.
            text->draw(float(width - 150), float(40 + 12 * i), line + m_recent[i]);
        }
        text->setColor(kept);
    }

    void leftButton(bool pressed, int flags, const EditorSettings& settings, Selection& selection,
                    rend::IRenderView* view) override
    {
        if (!pressed || view == nullptr)
            return;
        const CursorRay ray = cursorRay(*view, m_cursorX, m_cursorY);
        if ((flags & EMFShift) == 0) {
            place(ray.end, false, settings, selection);
            return;
        }
        // Normalized first, so that the reach is c_groundReach whatever the length of the cursor
        // ray. Without ground within it nothing is placed.
        Vec3 direction = ray.direction();
        direction.normalize();
        Vec3 ground;
        if (intersectRayTerrain(ray.start, direction * c_groundReach, ground))
            place(ground, true, settings, selection);
    }

    const std::vector<std::string>& recentTemplates() const { return m_recent; }

private:
    void place(Vec3 p, bool onGround, const EditorSettings& settings, Selection& selection)
    {
        IObjectTemplate* objectTemplate = activeTemplate();
        if (objectTemplate == nullptr)
            return;
        IObject* object = objectTemplate->createObject();
        // A failed creation returns before m_recent is touched, so the list holds only templates
        // that have given an object.
        if (object == nullptr)
            return;
        // Kept by name: a level change frees the templates, and makes them again.
        const std::string& name = objectTemplate->getName();
        // Erase and insert move a name to the front without doubling it: from A, B, C, placing C
        // gives C, A, B.
        m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), name), m_recent.end());
        m_recent.insert(m_recent.begin(), name);
        if (onGround) {
            // The object's extent downwards from its origin, which lifts the origin until the
            // lowest point rests on the ground: an extent of 1.5 over ground at 10 gives y = 11.5.
            const float offset = maxAlongAxis(object, Vec3(0.0f, -1.0f, 0.0f));
            p.y += offset;
            DebugMessage(DTDebug, c_creationSource, __LINE__) << "Offset: " << offset;
        }
        // Identity plus a translation in row 3: the object starts upright and unturned. Matrix and
        // flags are set before init(), and the randomization then works on the object in its
        // place.
        Mat4 matrix;
        matrix.setIdentity();
        matrix.setRow(3, p);
        object->setAbsoluteMatrix(matrix);
        object->setFlags(world::OFSaveable, 0);
        object->init();
        if (settings.randomize)
            applyRandomization(object, settings);
        selection.assign(1, object);
    }

    std::vector<std::string> m_recent;
};

// ---- Delete ----

class DeleteModifier : public PickingModifier {
public:
    std::string getName() const override { return "Delete"; }
    uint32_t getHotkey() const override { return '6'; }

    void leftButton(bool pressed, int, const EditorSettings&, Selection& selection, rend::IRenderView* view) override
    {
        if (!pressed || view == nullptr)
            return;
        if (IObject* hit = pickUnderCursor(*view)) {
            // The pointer leaves the selection before the object is removed, or later edits would
            // go through a pointer to a removed object.
            removeFromSelection(selection, hit);
            removeEditedObject(hit);
        }
    }
};

// ---- Replace ----

class ReplaceModifier : public PickingModifier {
public:
    std::string getName() const override { return "Replace"; }
    uint32_t getHotkey() const override { return '7'; }

    void leftButton(bool pressed, int, const EditorSettings&, Selection& selection, rend::IRenderView* view) override
    {
        if (!pressed || view == nullptr)
            return;
        IObject* hit = pickUnderCursor(*view);
        IObjectTemplate* objectTemplate = activeTemplate();
        if (hit == nullptr || objectTemplate == nullptr)
            return;
        // The copy is made while the old object still exists, since it is modelled on it; if that
        // fails, the old object and the selection stay as they were.
        IObject* made = placeCopy(objectTemplate, hit);
        if (made == nullptr)
            return;
        removeFromSelection(selection, hit);
        // In front, because the transform modes take the first selected object for their gizmo and
        // pivot. The other selected objects stay selected.
        selection.insert(selection.begin(), made);
        removeEditedObject(hit);
    }
};

// ---- Link ----

class LinkModifier : public PickingModifier {
public:
    void init() override
    {
        reset();
        m_childMarker = squareOutline(c_childColour);
        m_parentMarker = squareOutline(c_parentColour);
    }
    std::string getName() const override { return "Link"; }
    uint32_t getHotkey() const override { return '9'; }

    // Two clicks make a link. Clicking A stores it as the child; clicking B makes it the parent,
    // links them and clears both. If the second click meets nothing, or A again, or a parent that
    // link() refuses, A goes on waiting and the next click tries another parent.
    void leftButton(bool pressed, int, const EditorSettings&, Selection&, rend::IRenderView* view) override
    {
        if (!pressed || view == nullptr)
            return;
        IObject* hit = pickUnderCursor(*view);
        if (m_child.get() == nullptr)
            m_child = hit;
        else
            m_parent = hit;
        IObject* child = m_child.get();
        IObject* parent = m_parent.get();
        if (child != nullptr && parent != nullptr && child != parent &&
            child->queryInterface(world::c_iidObject) != nullptr && parent->queryInterface(world::c_iidObject) != nullptr &&
            link(child, parent))
            m_child.reset();
        m_parent.reset();
    }

    void render(Selection&, fx::IFont*, rend::IRenderView* view) override
    {
        if (view == nullptr)
            return;
        if (IObject* parent = m_parent.get())
            drawGizmoBlock(m_parentMarker, markerMatrix(*view, parent));
        if (IObject* child = m_child.get())
            drawGizmoBlock(m_childMarker, markerMatrix(*view, child));
    }

    IObject* pendingChild() const { return m_child.get(); }

private:
    static Mat4 markerMatrix(rend::IRenderView& view, IObject* object)
    {
        return cameraFacingMatrix(view, object->getBoundingRadius() + 0.05f, object->getAbsolutePosition());
    }

    // A child keeps its place in the world. A parent below the child would
    // close a loop in the hierarchy, and a child that has a parent leaves it
    // first: two parents would list it twice.
    static bool link(IObject* child, IObject* parent)
    {
        // Starts at the parent itself and climbs to the root. With C below B below A, linking A
        // under C visits C, B and then A, and refuses.
        for (IObject* above = parent; above != nullptr; above = above->getParent())
            if (above == child) {
                DebugMessage(DTWarning, c_linkSource, __LINE__)
                    << "Not linked: " << parent->getName() << " lies below " << child->getName();
                return false;
            }
        // Copied before the hierarchy changes and set again after addChild, since the new parent
        // could otherwise shift the child's place in the world.
        const Mat4 kept = child->getAbsoluteMatrix();
        if (IObject* old = child->getParent())
            old->removeChild(child);
        parent->addChild(child);
        child->setAbsoluteMatrix(kept);
        return true;
    }

    world::ObjectRef m_child;
    world::ObjectRef m_parent;
    GizmoBlock m_childMarker;
    GizmoBlock m_parentMarker;
};

} // namespace

// The mode classes are local to this source file, so other code gets them through these functions;
// the caller owns the result.
std::unique_ptr<EditModifier> makeCreationModifier() { return std::make_unique<CreationModifier>(); }
std::unique_ptr<EditModifier> makeDeleteModifier() { return std::make_unique<DeleteModifier>(); }
std::unique_ptr<EditModifier> makeReplaceModifier() { return std::make_unique<ReplaceModifier>(); }
std::unique_ptr<EditModifier> makeLinkModifier() { return std::make_unique<LinkModifier>(); }

} // namespace tovi::kov2

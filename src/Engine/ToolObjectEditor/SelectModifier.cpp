// The Select mode: a click picks the object under the cursor (its root),
// Ctrl adds or takes it away; with V held a drag draws a rubber band and its
// release selects the root objects inside the band.
#include <cmath>

#include "Engine/Rend/IRenderView.h"
#include "Engine/ToolObjectEditor/EditModifier.h"
#include "Engine/ToolObjectEditor/EditorGizmos.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2 {

using world::IObject;

namespace {

constexpr uint32_t c_rubberBandColour = 0xFFFF8000u;
// Box selection leaves out what stands this close to the camera, and lets in
// what lies this far outside a side of the band.
constexpr float c_nearestBoxObject = 2.0f;
constexpr float c_boxSlack = 2.0f;

// The start point follows the cursor until a drag begins and then stands still, while the end
// point keeps following. A click therefore picks at the start point, and the band spans the two.
class SelectModifier : public EditModifier {
public:
    explicit SelectModifier(SelectOptions options) : m_options(options) {}

    void init() override
    {
        m_rubberBand = squareOutline(c_rubberBandColour);
        reset();
    }
    void reset() override { m_dragging = false; }
    std::string getName() const override { return "Select"; }
    uint32_t getHotkey() const override { return '1'; }

    void mouseMove(float x, float y, int flags, Selection&, rend::IRenderView*) override
    {
        // Set before the start point is updated, so the band begins at the last move before the
        // hold: an unheld move to x = 0.1 and a held one to 0.3 give a band from 0.1 to 0.3.
        if ((flags & EMFHeld) != 0)
            m_dragging = true;
        if (!m_dragging) {
            m_startX = x;
            m_startY = y;
        }
        m_endX = x;
        m_endY = y;
    }

    // Press or release, the right button gives up the band without touching the selection.
    void rightButton(bool, int, const EditorSettings&, Selection&, rend::IRenderView*) override { m_dragging = false; }

    void leftButton(bool pressed, int flags, const EditorSettings&, Selection& selection,
                    rend::IRenderView* view) override
    {
        if (view == nullptr)
            return;
        if (!pressed) {
            if (m_dragging) {
                boxSelect(selection, *view);
                m_dragging = false;
            }
            return;
        }
        if ((flags & EMFV) != 0) {
            m_dragging = true;
            return;
        }
        click((flags & EMFCtrl) != 0, selection, *view);
    }

    void render(Selection&, fx::IFont*, rend::IRenderView* view) override
    {
        if (!m_dragging || view == nullptr)
            return;
        const Vec3 c0 = screenToViewPoint(*view, m_startX, m_startY);
        const Vec3 c1 = screenToViewPoint(*view, m_endX, m_endY);
        Mat4 world;
        world.setIdentity();
        // Half extents around the midpoint: corners at x = -0.2 and 0.6 give a scale of 0.4 and a
        // centre of 0.2. The fabs keeps the scale positive whichever way the drag went.
        world.m[0][0] = std::fabs(c0.x - c1.x) / 2.0f;
        world.m[1][1] = std::fabs(c0.y - c1.y) / 2.0f;
        world.setRow(3, (c0 + c1) * 0.5f);
        drawInViewSpace(m_rubberBand, world);
    }

private:
    void click(bool ctrl, Selection& selection, rend::IRenderView& view)
    {
        const CursorRay ray = cursorRay(view, m_startX, m_startY);
        IObject* hit = pickObject(ray.start, ray.end, view);
        // A miss clears the selection, but with Ctrl it is kept, so that a slip doesn't lose a
        // selection being gathered.
        if (hit == nullptr) {
            if (!ctrl)
                selection.clear();
            return;
        }
        // Raised to the root before the selection is searched, so that a second Ctrl click on any
        // part of the same hierarchy takes its root out again.
        if (m_options.pickRoot)
            hit = world::getRootParent(hit);
        if (!ctrl)
            selection.assign(1, hit);
        else if (!removeFromSelection(selection, hit))
            selection.push_back(hit);
        // Only a selection of exactly one object is made active; a Ctrl click that leaves two or
        // none changes nothing there.
        if (m_options.makeActive && selection.size() == 1 && world::objectManager != nullptr)
            world::objectManager->setActiveObject(selection.front());
    }

    // The collision objects in the view, then those without collision.
    world::ObjectList candidates(rend::IRenderView& view) const
    {
        world::ObjectList objects, more;
        if (world::objectManager == nullptr)
            return objects;
        world::ObjectFlagFilter all(0);
        world::objectManager->getVisibleObjects(*view.getFrustum(), objects, &all, true, 0.0f);
        if (m_options.boxNoCollision)
            world::objectManager->getVisibleNoCollisionObjects(*view.getFrustum(), more, &all, true, 0.0f);
        objects.insert(objects.end(), more.begin(), more.end());
        return objects;
    }

    void boxSelect(Selection& selection, rend::IRenderView& view)
    {
        // Sorted, so a drag in any direction gives the same band. The signs of the normals below
        // rely on corner 0 holding the smaller coordinates.
        const float minX = std::fmin(m_startX, m_endX), maxX = std::fmax(m_startX, m_endX);
        const float minY = std::fmin(m_startY, m_endY), maxY = std::fmax(m_startY, m_endY);
        const Mat4 camera = cameraMatrixOf(view);
        const Vec3 corners[2] = {camera.transformPoint(screenToViewPoint(view, minX, minY)),
                                 camera.transformPoint(screenToViewPoint(view, maxX, maxY))};
        const Vec3 p = camera.getTranslation();
        const Vec3 axes[2] = {camera.getRow(0), camera.getRow(1)};
        // The band's four sides as planes through the camera, normals inwards.
        Vec3 normals[4];
        for (int i = 0; i < 4; ++i) {
            const int q = i / 2;
            // Each corner gives two sides, one along each camera axis. From an unturned camera,
            // corner offsets (-1, -1, 2) and (1, 1, 2) lead to the normals (0, 2, 1), (2, 0, 1),
            // (0, -2, 1) and (-2, 0, 1) before they are scaled to length 1, all pointing towards
            // the middle of the band.
            Vec3 n = cross(corners[q] - p, axes[i % 2]);
            n.normalize();
            normals[i] = (i % 2) == q ? n : -n;
        }
        // The band replaces the selection, with Ctrl or without, even when it catches nothing.
        selection.clear();
        for (IObject* object : candidates(view)) {
            // A child is left out because it follows its root; selected as well, it would be moved
            // twice.
            if (object->getParent() != nullptr || object->isRemoved())
                continue;
            const Vec3 offset = object->getAbsolutePosition() - p;
            if (offset.length() <= c_nearestBoxObject)
                continue;
            bool inside = true;
            for (const Vec3& n : normals)
                inside = inside && dot(n, offset) >= -c_boxSlack;
            if (inside)
                selection.push_back(object);
        }
    }

    SelectOptions m_options;
    GizmoBlock m_rubberBand;
    float m_startX = 0.0f, m_startY = 0.0f;
    float m_endX = 0.0f, m_endY = 0.0f;
    bool m_dragging = false;
};

} // namespace

std::unique_ptr<EditModifier> makeSelectModifier(SelectOptions options)
{
    return std::make_unique<SelectModifier>(options);
}

} // namespace tovi::kov2

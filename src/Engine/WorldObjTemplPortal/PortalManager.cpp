/*
 * Follows tracked objects through sector portals and reports each passing to listeners. Every
 * update builds a segment from an object's last passing point to its present one, collects the
 * portal crossings along it, sorts them and applies them one by one. Applying a crossing changes
 * the sector's members and the object's current sector before the events go out. Listeners may add
 * or remove objects and sectors meanwhile, so the code holds references to components and looks
 * its map entries up again.
 */
#include "Engine/WorldObjTemplPortal/PortalManager.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::kov2::world {

namespace {

const char* const c_portalManagerSource = "Engine\\WorldObjTemplPortal\\PortalManager";

// Steps past a crossing so that the next test does not find it again.
constexpr float c_crossingNudge = 0.01f;

// Null selects drawWithLineRenderer.
PortalLineSink s_lineSink = nullptr;

// The renderer's line drawer, made on first use and kept for the process.
void drawWithLineRenderer(const Vec3& from, const Vec3& to, uint32_t colour)
{
    static rend::LineRenderer* lines = new rend::LineRenderer(100, true);
    lines->drawLine(from, to, colour);
}

SectorComponent* sectorOf(IObject* object)
{
    // The component is stored as an ISectorComponent pointer, so the cast goes back through that
    // same base before reaching the class. The object must not be null; an object without the
    // component yields null.
    return static_cast<SectorComponent*>(
        static_cast<ISectorComponent*>(object->getComponent(c_iidSectorComponent, c_iidSectorComponent)));
}

// Root objects that are sectors.
class SectorFilter final : public ObjectFlagFilter {
public:
    SectorFilter() : ObjectFlagFilter(OFIsRoot) {}
    bool accept(IObject* object) override { return ObjectFlagFilter::accept(object) && sectorOf(object) != nullptr; }
};

} // namespace

PortalLineSink setPortalLineSink(PortalLineSink sink)
{
    PortalLineSink previous = s_lineSink;
    s_lineSink = sink;
    return previous;
}

PortalManager::~PortalManager()
{
    // The objects still hold their own references to the components.
    for (auto& [object, record] : m_portalMap)
        record.component->release();
    for (auto& [object, component] : m_sectors)
        component->release();
}

// ---- Objects and sectors ----

void PortalManager::addObject(IObject* object, const Vec3& passingPosition)
{
    // Adding an object twice changes nothing: the first passing position, its listeners and its
    // current sector stay.
    if (object == nullptr || isTracked(object))
        return;
    auto* component = new PortalPassingComponent(passingPosition);
    object->setComponent(c_iidPortalPassingComponent, static_cast<IPortalPassingComponent*>(component));
    m_portalMap[object] = Tracked{object->getAbsolutePosition(), component};
}

void PortalManager::removeObject(IObject* object)
{
    // Removal is silent for listeners: the object leaves its sectors without an exit event.
    auto it = m_portalMap.find(object);
    if (it == m_portalMap.end()) {
        DebugMessage(DTAssert, c_portalManagerSource, __LINE__, "objectIt != m_portalMap.end()") << "Object is not in portalmap!";
        return;
    }
    // No sector may keep an object that is going away.
    for (auto& [sector, component] : m_sectors)
        component->removeMember(object);
    // The object gives up its component before the manager drops the creation reference. During an
    // update, trackObject holds one more, so a listener may call this for the object being
    // tracked.
    object->setComponent(c_iidPortalPassingComponent, nullptr);
    it->second.component->release();
    m_portalMap.erase(it);
}

void PortalManager::addSector(IObject* object)
{
    if (object == nullptr)
        return;
    DebugMessage(DTDebug, c_portalManagerSource, __LINE__) << "Sector added: " << templateNameOf(object);
    // A second component would replace the one that holds the members and listeners.
    if (isSector(object))
        return;
    auto* component = new SectorComponent();
    object->setComponent(c_iidSectorComponent, static_cast<ISectorComponent*>(component));
    // The object took its own reference; the creation one goes with removeSector.
    m_sectors.emplace(object, component);
}

void PortalManager::removeSector(IObject* object)
{
    if (object == nullptr)
        return;
    DebugMessage(DTDebug, c_portalManagerSource, __LINE__) << "Sector removed: " << templateNameOf(object);
    // Taken from the object, while the reference to release is looked up in m_sectors further
    // down.
    SectorComponent* component = sectorOf(object);
    if (component == nullptr)
        return;
    // Objects inside it must not keep a sector that is going away.
    for (auto& [tracked, record] : m_portalMap)
        if (record.component->getCurrentSector() == object)
            record.component->setCurrentSector(nullptr);
    object->setComponent(c_iidSectorComponent, nullptr);
    auto it = m_sectors.find(object);
    if (it != m_sectors.end()) {
        it->second->release();
        m_sectors.erase(it);
    }
}

bool PortalManager::addObjectListener(int32_t kind, IObject* object, IPortalListener* listener)
{
    auto it = m_portalMap.find(object);
    if (it == m_portalMap.end())
        return false;
    // The set ignores a null listener or an unknown kind, yet the result is still true: it only
    // tells that the object is tracked.
    it->second.component->listeners().add(kind, listener);
    return true;
}

bool PortalManager::removeObjectListener(int32_t kind, IObject* object, IPortalListener* listener)
{
    auto it = m_portalMap.find(object);
    if (it == m_portalMap.end())
        return false;
    it->second.component->listeners().remove(kind, listener);
    return true;
}

bool PortalManager::addSectorListener(int32_t kind, IObject* sector, IPortalListener* listener)
{
    // The null test comes first because sectorOf calls into the object.
    SectorComponent* component = sector != nullptr ? sectorOf(sector) : nullptr;
    if (component == nullptr)
        return false;
    component->listeners().add(kind, listener);
    return true;
}

bool PortalManager::removeSectorListener(int32_t kind, IObject* sector, IPortalListener* listener)
{
    SectorComponent* component = sector != nullptr ? sectorOf(sector) : nullptr;
    if (component == nullptr)
        return false;
    component->listeners().remove(kind, listener);
    return true;
}

// ---- Passing ----

bool PortalManager::checkAddPortalCollision(IObject* sector, const Vec3& from, const Vec3& to, bool forward)
{
    IBase* mesh = findPortalMesh(sector);
    if (mesh == nullptr)
        return false;
    KOV2_PROFILE_SCOPE("checkAddPortalCollision");
    auto* collider = queryInterfaceAs<IPortalCollider>(mesh);
    if (collider == nullptr) {
        DebugMessage(DTAssert, c_portalManagerSource, __LINE__, "portalCollider") << "Portal collider interface missing on portal mesh";
        return false;
    }
    // Stored with the crossing so that pass can later tell whether the sector still has this same
    // component.
    SectorComponent* component = sectorOf(sector);
    if (component == nullptr) {
        DebugMessage(DTAssert, c_portalManagerSource, __LINE__, "sector")
            << "Internal error, sector not available in portal collision test.";
        return false;
    }
    // The sector and component are filled in here, the rest by the collider. A miss drops the
    // local record, so m_crossings holds real hits only.
    Crossing crossing{0, Vec3(), Vec3(), sector, component, 0.0f};
    if (!collider->collide(crossing.portalIndex, crossing.normal, crossing.point, crossing.hitParameter,
                           sector->getAbsoluteMatrix(), from, to, forward))
        return false;
    m_crossings.push_back(crossing);
    return true;
}

void PortalManager::updatePassing(float)
{
    m_updating = true;
    // A listener may stop the tracking of any object: walk a copy of the keys.
    std::vector<IObject*> objects;
    objects.reserve(m_portalMap.size());
    for (auto& entry : m_portalMap)
        objects.push_back(entry.first);
    for (IObject* object : objects) {
        // Looked up afresh because an earlier listener may have erased the entry. Objects added
        // during the walk wait for the next update.
        auto it = m_portalMap.find(object);
        if (it != m_portalMap.end())
            trackObject(object, it->second);
    }
    m_updating = false;
}

void PortalManager::trackObject(IObject* object, Tracked& record)
{
    // Copied out of the record, since the record itself may be erased while events are delivered.
    PortalPassingComponent* component = record.component;
    // Held across the deliveries, which may stop the tracking.
    component->addRef();
    // The passing point is given in object space, so a turn of the object moves it too, even when
    // the position stays.
    Vec3 p = object->getAbsoluteMatrix().transformPoint(component->getPassingPosition());
    Vec3 s = record.lastPosition;
    Vec3 d = p - s;
    d.normalize();
    m_crossings.clear();
    bool search = true;
    if (IObject* current = component->getCurrentSector()) {
        if (m_debugLevel > 1)
            DebugMessage(DTDebug, c_portalManagerSource, __LINE__) << "Object '" << templateNameOf(object)
                                                      << "' currently inside sector '" << templateNameOf(current) << "'";
        // Leaving is tested backwards, from p to s: portals are one-sided, and a reversed segment
        // runs against the normal exactly when the object moves along it. After an exit at z = 2
        // while moving towards +z, the search for entries starts at z = 2.01. Without an exit the
        // object is still inside, and no other sector is searched.
        if (checkAddPortalCollision(current, s, p, false))
            s = m_crossings.back().point + d * c_crossingNudge;
        else
            search = false;
    }
    if (search) {
        ObjectList candidates;
        {
            KOV2_PROFILE_SCOPE("getObjectsFromGrid");
            SectorFilter filter;
            if (objectManager != nullptr)
                objectManager->getObjectsAlongSegment(record.lastPosition, p - s, candidates, &filter, false);
        }
        if (m_debugLevel > 1)
            DebugMessage(DTDebug, c_portalManagerSource, __LINE__) << "Object '" << templateNameOf(object) << "' has "
                                                      << candidates.size() << " potential sectors to enter (grid query)";
        for (IObject* sector : candidates) {
            // Each candidate starts from the same point, so crossings found in one sector do not
            // shorten the path tested against the next.
            Vec3 from = s;
            // Every portal of the sector crossed on the way is recorded.
            while (checkAddPortalCollision(sector, from, p, true)) {
                // The start moves just behind the portal found, so the loop goes on to the
                // sector's further portals and ends when none is left before p.
                Vec3 next = m_crossings.back().point + d * c_crossingNudge;
                // A crossing that does not move the start on would be found forever.
                if (dot(next - from, d) <= 0.0f)
                    break;
                from = next;
            }
        }
    }
    // Moved to a local list because m_crossings is scratch space shared by all objects: a listener
    // that ran updatePassing would otherwise refill it during the walk below.
    std::vector<Crossing> crossings = std::move(m_crossings);
    m_crossings.clear();
    // A stable sort keeps crossings with equal parameters in the order found, so an exit, which is
    // recorded first, stays ahead of an entry with the same value.
    std::stable_sort(crossings.begin(), crossings.end(),
                     [](const Crossing& a, const Crossing& b) { return a.hitParameter > b.hitParameter; });
    for (const Crossing& crossing : crossings)
        pass(object, component, crossing, d);
    // The record is gone when a listener stopped the tracking.
    auto it = m_portalMap.find(object);
    // Comparing the component also catches an object that was removed and added again: its new
    // record keeps its own start position. The reference still held here keeps the old address
    // from being reused, so the comparison cannot be fooled.
    if (it != m_portalMap.end() && it->second.component == component)
        it->second.lastPosition = p;
    component->release();
}

void PortalManager::pass(IObject* object, PortalPassingComponent* component, const Crossing& crossing,
                         const Vec3& direction)
{
    // A listener of an earlier crossing may have taken the sector away.
    auto sector = m_sectors.find(crossing.sector);
    // The component is compared too, as a sector removed and added again is a new one to which
    // this crossing does not belong.
    if (sector == m_sectors.end() || sector->second != crossing.sectorComponent)
        return;
    // Portal normals point out of the sector. Moving along (0, 0, 1) through a portal with normal
    // (0, 0, -1) gives -1, an entry; a product of exactly 0 counts as an exit.
    bool exit = dot(direction, crossing.normal) >= 0.0f;
    if (m_debugLevel > 0)
        DebugMessage(DTDebug, c_portalManagerSource, __LINE__)
            << "Object '" << templateNameOf(object) << "' passed (" << (exit ? "exit" : "enter") << ") portal #"
            << crossing.portalIndex << " in sector '" << templateNameOf(crossing.sector) << "'";
    PortalEvent event(exit ? PEKExit : PEKEnter, object, crossing.sector, crossing.portalIndex);
    // Members and current sector change before any delivery, so listeners that ask for them see
    // the state after the passing.
    if (exit)
        crossing.sectorComponent->removeMember(object);
    else
        crossing.sectorComponent->addMember(object);
    component->setCurrentSector(exit ? nullptr : crossing.sector);
    // Held for the deliveries: a listener may remove the sector.
    crossing.sectorComponent->addRef();
    // The manager's listeners hear first, then the sector's, then the object's. If one of the
    // first removes the sector, the sector's own listeners are still called, through the component
    // held above.
    m_listeners.deliver(event);
    crossing.sectorComponent->listeners().deliver(event);
    component->listeners().deliver(event);
    crossing.sectorComponent->release();
}

// ---- Debug drawing ----

void PortalManager::drawPortals(PortalLineSink sink, IObject* object, uint32_t outline, uint32_t normalColour)
{
    auto* mesh = static_cast<IPortalMesh*>(findPortalMesh(object));
    if (mesh == nullptr)
        return;
    const Mat4& world = object->getAbsoluteMatrix();
    std::vector<Vec3> polygon;
    for (int32_t i = 0; i < mesh->getPortalCount(); ++i) {
        polygon.clear();
        mesh->getPortalPolygon(i, polygon);
        if (polygon.empty())
            continue;
        Vec3 centre;
        // Corners are moved to world space in place and summed in the same pass; the sum becomes
        // the mean once it is divided by the count below.
        for (Vec3& v : polygon) {
            v = world.transformPoint(v);
            centre += v;
        }
        // The modulo joins the last corner to the first: with four corners, j = 3 draws from 3 to
        // 0.
        for (size_t j = 0; j < polygon.size(); ++j)
            sink(polygon[j], polygon[(j + 1) % polygon.size()], outline);
        // Two corners still give an outline but no plane, hence no normal.
        if (polygon.size() <= 2)
            continue;
        centre *= 1.0f / static_cast<float>(polygon.size());
        // Uses the same corner order as ConvexPortalMesh::collide, so for such a mesh the line,
        // one unit long, points to the side from which the portal is entered.
        Vec3 normal = cross(polygon[2] - polygon[0], polygon[1] - polygon[0]);
        normal.normalize();
        sink(centre, centre + normal, normalColour);
    }
}

void PortalManager::drawDebug()
{
    if (!m_showStats)
        return;
    // Chosen at every call, so a sink set or cleared between frames takes effect at the next
    // drawing.
    PortalLineSink sink = s_lineSink != nullptr ? s_lineSink : &drawWithLineRenderer;
    for (auto& [sector, component] : m_sectors)
        drawPortals(sink, sector, c_sectorOutline, c_sectorNormal);
    // Sectors are drawn even without an object manager; only the pass over collidable objects
    // needs it.
    if (objectManager == nullptr)
        return;
    // A sector that is also collidable is drawn a second time here, in the object colours.
    for (auto& [id, object] : objectManager->getCollidableObjects())
        drawPortals(sink, object, c_objectOutline, c_objectNormal);
}

} // namespace tovi::kov2::world

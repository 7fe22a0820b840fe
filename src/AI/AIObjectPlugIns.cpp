/*
 * Measures live game objects for the AI and hands the results to the records that each side keeps.
 * A plug-in's update fills its shared template from the first object that can be measured, and
 * later objects of that template reuse the figures. createInformationPlugIn then makes the
 * matching part of a record, which either reads the object live (real) or keeps a snapshot taken
 * at its last update. Ammunition, projectiles, ballistics and engine values come through one
 * shared query interface, and most readers answer a neutral value while it is unset or the object
 * is gone. Armament feeds unit strengths: the weapons are collected first, then the unit's battle
 * strengths are rebuilt from them, then the records scale those by ammunition and health.
 */
#include "AI/AIObjectPlugIns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "AI/AIMeshLoader.h"
#include "AI/IAISettings.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplate.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/MemoryPool.h"
#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/GeomBase/IStandardMeshTemplate.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

namespace {

// Source names for the debug messages below; no file is opened by them.
const char* const c_aiObjectPlugInsSource = "AIKnowledge\\AIObjectPlugIns";
const char* const c_weaponFireArmSource = "AIKnowledge\\WeaponFireArm";

// One pool per class, because a pool's block size is fixed to the sizeof given here. The operator
// lines further down must pair each class with the pool made from its own size.
AI::MemoryPool s_physicalPool(sizeof(AIObjectPhysical), 64, -1);
AI::MemoryPool s_mobilePool(sizeof(AIObjectMobile), 64, -1);
AI::MemoryPool s_unitPool(sizeof(AIObjectUnit), 64, -1);
AI::MemoryPool s_armamentPool(sizeof(AIObjectArmament), 64, -1);
AI::MemoryPool s_controlInfoPool(sizeof(AIObjectControlInfo), 64, -1);
AI::MemoryPool s_weaponFireArmPool(sizeof(WeaponFireArm), 64, -1);

// Borrowed, not owned, and null until setGameQueries is called. Code that reaches the game through
// it must test for null first.
IAIGameQueries* s_gameQueries = nullptr;

// A secondary's body is its primary's.
AIObject* bodyOf(const Information* info)
{
    // A secondary whose primary is not set yet answers itself, so a caller can still get an object
    // without the physical plug-in it looks for and must test for that.
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    if (object != nullptr && !object->isPrimary() && object->getPrimary() != nullptr)
        return object->getPrimary();
    return object;
}

kov2::world::IPlayerControlObject* controlObjectOf(kov2::world::IObject* object)
{
    return object != nullptr ? static_cast<kov2::world::IPlayerControlObject*>(
                                   object->queryInterface(kov2::world::IPlayerControlObject::c_iid))
                             : nullptr;
}

kov2::world::IArmor* armorOf(kov2::world::IObject* object)
{
    return object != nullptr ? static_cast<kov2::world::IArmor*>(kov2::world::findArmor(object)) : nullptr;
}

// The component is asked for by id, and the dynamic_cast turns a holder of that id that is another
// class into null instead of a wrong pointer.
WeaponFireArm* weaponComponentOf(kov2::world::IObject* object)
{
    if (object == nullptr)
        return nullptr;
    return dynamic_cast<WeaponFireArm*>(object->getComponent(WeaponFireArm::c_iid, WeaponFireArm::c_iid));
}

// The weapon components of the object's player control object.
std::vector<WeaponFireArm*> weaponsOf(kov2::world::IObject* object)
{
    // The pointers carry no references of their own, so the list is for immediate use; setWeapons
    // takes references for the ones it keeps. An object that is no player control object gives an
    // empty list.
    std::vector<WeaponFireArm*> weapons;
    kov2::world::IPlayerControlObject* pco = controlObjectOf(object);
    if (pco == nullptr)
        return weapons;
    for (kov2::world::IObject* weapon : pco->getWeapons())
        if (WeaponFireArm* component = weaponComponentOf(weapon))
            weapons.push_back(component);
    return weapons;
}

} // namespace

HALVO_AI_POOL_OPERATORS(AIObjectPhysical, s_physicalPool)
HALVO_AI_POOL_OPERATORS(AIObjectMobile, s_mobilePool)
HALVO_AI_POOL_OPERATORS(AIObjectUnit, s_unitPool)
HALVO_AI_POOL_OPERATORS(AIObjectArmament, s_armamentPool)
HALVO_AI_POOL_OPERATORS(AIObjectControlInfo, s_controlInfoPool)
HALVO_AI_POOL_OPERATORS(WeaponFireArm, s_weaponFireArmPool)

IAIGameQueries* AI::gameQueries() { return s_gameQueries; }
// Only the pointer is stored, so the queries must outlive their use here or be replaced by null
// before they go.
void AI::setGameQueries(IAIGameQueries* queries) { s_gameQueries = queries; }

// Handles can outlast their records, so an unknown handle is reported and answered with null. The
// createInformationPlugIn methods test for that before they build on the record.
Information* AIObjectPlugIn::recordOf(uint32_t handle) const
{
    Information* info = informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
    if (info == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "pInfo")
            << "Information isn't registered. Handle: " << handle;
    return info;
}

// ---- geometry ----

namespace {

bool isVehiclePart(kov2::world::IObject* part)
{
    // A part without a template counts as an ordinary part, so the search goes on into it.
    kov2::world::IObjectTemplate* t = part->getTemplate();
    return t != nullptr && t->getClassId() == kov2::world::c_templateClassPlayerControlObject;
}

// Depth first from the object, not entering vehicles below it.
kov2::geom::IGeometryInstance* firstGeometryBelow(kov2::world::IObject* part, bool root)
{
    // The root is exempt from the vehicle test: a vehicle being measured is itself a player
    // control object, and without the exemption the search would end before it began.
    if (part == nullptr || (!root && isVehiclePart(part)))
        return nullptr;
    // A part's own geometry wins over that of its children, and the first child branch with one
    // ends the search, so the order of the children decides between several.
    if (kov2::geom::IGeometryInstance* geometry = kov2::world::findObjectGeometry(part))
        return geometry;
    for (kov2::world::IObject* child = part->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (kov2::geom::IGeometryInstance* geometry = firstGeometryBelow(child, false))
            return geometry;
    return nullptr;
}

// The caller passes its own line, so the message points at the measurement that failed and not at
// this helper.
void reportMissingGeometry(int line, const std::string& what)
{
    kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, line, "pGeometry != 0")
        << what << "\nThis is NOT, I repeat NOT,\n"
        << " an AI problem. It is you who has buggered up the freaking collision mesh,\n"
        << "and/or made headless changes in .con-files without respecting the AI,\n"
        << "Don't come buggering me about it.\n";
}

// The AI mesh file of a geometry: its mesh file's name up to the last
// "_", then "_a1.aim"; empty for a geometry that is no standard mesh.
std::string aiMeshFileOf(kov2::geom::IGeometryInstance& geometry)
{
    kov2::geom::IGeometryTemplate* geometryTemplate = geometry.getTemplate();
    auto* mesh = geometryTemplate != nullptr ? static_cast<kov2::geom::IStandardMeshTemplate*>(
                                                   geometryTemplate->queryInterface(kov2::geom::IStandardMeshTemplate::c_iid))
                                             : nullptr;
    if (mesh == nullptr)
        return std::string();
    // The mesh's file is preferred and its name is the fallback. With both empty there is nothing
    // to build a path from, and the caller reads the empty string as no AI mesh.
    const std::string name = mesh->getFile().empty() ? mesh->getName() : mesh->getFile();
    if (name.empty())
        return std::string();
    return std::string(AIMeshLoader::c_folder) + AIMeshLoader::aiMeshName(name) + ".aim";
}

} // namespace

// The list is emptied first, so each early return leaves no records from an earlier file. A path
// that cannot be opened is passed over silently, since a mesh need not have such a file; only one
// that is too short for its count is warned about.
void AI::loadCoverRecords(const std::string& path, std::vector<std::array<kov2::Vec3, 3>>& records)
{
    records.clear();
    // The name comes from content: it must stay a name below the folder.
    if (kov2::io::fileManager == nullptr || !kov2::isConsoleSafePath(path))
        return;
    kov2::RefPtr<kov2::INonlinearStream> stream(
        kov2::io::fileManager->open(path, kov2::OMOpenExisting, kov2::OARead, 0));
    if (stream.get() == nullptr)
        return;
    // At most the count's largest table and its two count bytes.
    constexpr uint32_t c_largest = 2 + 0xFFFF * 36;
    // The count has 16 bits, so the useful part is at most 2 + 65535 * 36 = 2359262 bytes. Capping
    // the buffer there keeps an oversized file from deciding how much memory is taken.
    std::vector<uint8_t> bytes(std::min(stream->getSize(), c_largest));
    // A read may deliver less than was asked for. The number actually read goes to the parser, so
    // a partial read is treated as a short file and not as zeros. An empty file gives 0 and also
    // ends in the warning.
    const uint32_t got = bytes.empty() ? 0 : stream->read(bytes.data(), uint32_t(bytes.size()));
    if (!AI::readCoverRecords(bytes.data(), got, records))
        kov2::DebugMessage(kov2::DTWarning, c_aiObjectPlugInsSource, __LINE__)
            << "AI mesh file " << path << " is shorter than its records";
}

kov2::geom::IGeometryInstance* AI::firstGeometry(kov2::world::IObject* object)
{
    return firstGeometryBelow(object, true);
}

// ---- Cover ----

void AIObjectCover::measure(AITemplateCover& t, kov2::world::IObject* object, const std::string& templateName)
{
    // Runs once per template: the first live object is measured for all that share it. Without an
    // object the flag stays unset, so a later one can still be measured.
    if (t.m_measured || object == nullptr)
        return;
    t.m_outline = AIPolygon();
    t.m_hasOutline = false;
    kov2::geom::IGeometryInstance* geometry = AI::firstGeometry(object);
    const kov2::BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (box == nullptr)
        reportMissingGeometry(__LINE__, "No valid geometry found in: " + templateName);
    else {
        // The volume is taken from the untransformed box, so it does not depend on how the object
        // stands or is turned.
        const kov2::Vec3 size = box->max - box->min;
        const float volume = size.x * size.y * size.z;
        const kov2::Mat4& matrix = object->getAbsoluteMatrix();
        const std::array<kov2::Vec3, 8> corners = AI::placeBoxCorners(box->min, box->max, matrix);
        // The outline is built from the placed corners together with the matrix that placed them;
        // getOutline later places it again with the matrix of whichever object asks.
        t.m_outline = AIPolygon::fromBox(corners, matrix);
        t.m_hasOutline = true;
        // The height is the vertical span of the placed corners, so the tilt the object has at
        // this moment counts. Corners between y 10 and y 12.5 give 2.5.
        float low = corners[0].y;
        float high = corners[0].y;
        for (const kov2::Vec3& corner : corners) {
            low = std::min(low, corner.y);
            high = std::max(high, corner.y);
        }
        t.m_height = high - low;
        // Here -1 means the template was given no cover value, and only then is one worked out; a
        // configured value is kept. A box of 2 by 1 by 3 has volume 6: with 100 hit points the
        // value is 0.06, and without armour, or with 0 hit points, it is 600000. The zero test
        // also keeps the division defined.
        if (t.m_coverValue == -1.0f) {
            kov2::world::IArmor* armor = armorOf(object);
            t.m_coverValue = armor != nullptr && armor->getHitPoints() != 0.0f ? volume / armor->getHitPoints()
                                                                              : volume * 100000.0f;
        }
    }
    // Portals are found on the object itself, so they are measured even when no geometry was
    // found. The old list and flag are reset first, and the flag becomes true only for a mesh with
    // at least one portal.
    t.m_portalInfo.clear();
    t.m_hasPortals = false;
    if (auto* mesh = static_cast<kov2::world::IPortalMesh*>(kov2::world::findPortalMesh(object));
        mesh != nullptr && mesh->getPortalCount() > 0) {
        AI::measurePortals(*mesh, t.m_portalInfo);
        t.m_hasPortals = true;
    }
    t.m_coverRecords.clear();
    // Here geometry may still be null, as a missing box is only reported above; the empty name
    // then skips the loading.
    const std::string file = geometry != nullptr ? aiMeshFileOf(*geometry) : std::string();
    if (!file.empty())
        AI::loadCoverRecords(file, t.m_coverRecords);
    // Set even when geometry was missing, so the complaint comes once per template and not with
    // each object spawned from it.
    t.m_measured = true;
}

// Turns each portal's vertices into a centre, a unit normal and two horizontal extents. The list
// gets one entry per portal in the mesh's order, including portals with too few vertices, so an
// index means the same portal in the mesh and in the list.
void AI::measurePortals(kov2::world::IPortalMesh& mesh, std::vector<AITemplateCover::PortalInfo>& portals)
{
    portals.clear();
    const int32_t count = mesh.getPortalCount();
    for (int32_t p = 0; p < count; ++p) {
        AITemplateCover::PortalInfo info;
        const int32_t vertices = mesh.getPortalVertexCount(p);
        if (vertices > 0) {
            // The centre is the plain average of the vertices, not of the area: vertices crowded
            // on one edge pull it that way.
            kov2::Vec3 sum(0.0f, 0.0f, 0.0f);
            for (int32_t v = 0; v < vertices; ++v)
                sum = sum + mesh.getPortalVertex(p, v);
            info.centre = sum * (1.0f / float(vertices));
        }
        // A normal needs three vertices, and only the first three are used, so the portal is taken
        // as flat. The second edge comes first in the product, which sets the facing: (0,0,0),
        // (2,0,0), (2,2,0) give (0,0,-4), that is (0,0,-1) at unit length.
        if (vertices >= 3) {
            const kov2::Vec3 v0 = mesh.getPortalVertex(p, 0);
            kov2::Vec3 normal;
            normal.cross(mesh.getPortalVertex(p, 2) - v0, mesh.getPortalVertex(p, 1) - v0);
            const float length = normal.length();
            // Three vertices in one line give a zero normal. It is kept as zero, which avoids
            // dividing by zero and makes the extents below collapse to 0 distances.
            info.normal = length > 0.0f ? normal * (1.0f / length) : normal;
        }
        // Signed distances along the horizontal side direction; height is ignored.
        const float sideX = info.normal.z;
        const float sideZ = -info.normal.x;
        // For a 2 by 2 square in the x-y plane with normal (0,0,-1) the side direction is -x. The
        // centre has x 1, so the vertices at x 0 lie at distance 1 and those at x 2 at -1: the
        // first raise right, the second lower left.
        for (int32_t v = 0; v < vertices; ++v) {
            const kov2::Vec3 offset = mesh.getPortalVertex(p, v) - info.centre;
            const float distance = offset.x * sideX + offset.z * sideZ;
            info.right = std::max(info.right, distance);
            info.left = std::min(info.left, distance);
        }
        portals.push_back(info);
    }
}

// The layout is a two-byte count, low byte first, then 36 bytes per record: three points of three
// 4-byte floats. On false the list is empty, so half a table is never handed out; bytes after the
// last record are ignored.
bool AI::readCoverRecords(const uint8_t* data, size_t size, std::vector<std::array<kov2::Vec3, 3>>& records)
{
    records.clear();
    constexpr size_t c_recordSize = 36;
    if (data == nullptr || size < 2)
        return false;
    const size_t count = size_t(data[0]) | size_t(data[1]) << 8;
    // The size was tested to be at least 2, so the subtraction cannot wrap. Two records need 74
    // bytes: with 73 the division gives 71 / 36 = 1, less than 2, and the data is refused before
    // anything is allocated.
    if ((size - 2) / c_recordSize < count)
        return false;
    records.resize(count);
    const uint8_t* at = data + 2;
    for (std::array<kov2::Vec3, 3>& record : records)
        for (kov2::Vec3& point : record)
            for (float* value : {&point.x, &point.y, &point.z}) {
                // Putting the value together byte by byte makes the result independent of the
                // host's byte order and of the alignment of the data.
                const uint32_t bits =
                    uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
                // Copying the bits keeps the float's exact pattern without reading an integer
                // through a float pointer, which the language does not allow.
                std::memcpy(value, &bits, sizeof(float));
                at += 4;
            }
    return true;
}

void AIObjectCover::update()
{
    kov2::world::IObject* object = m_object->getObject();
    if (object == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "object");
        return;
    }
    measure(*m_template, object, m_object->getObjectTemplateName());
    // Called for its checks alone: it compares this object's portals with the template's and
    // reports a mismatch. It must follow measure, which sets the flag it compares with.
    getPortalMesh();
}

// Answers the number of portals of the live object, 0 when the object or its portal mesh is gone.
// The stored portal data is not touched here.
int32_t AIObjectCover::getPortalMesh() const
{
    kov2::world::IObject* object = m_object->getObject();
    auto* mesh = object != nullptr ? static_cast<kov2::world::IPortalMesh*>(kov2::world::findPortalMesh(object)) : nullptr;
    if (mesh == nullptr) {
        // Having no mesh is normal for a template without portals, so only a template that did
        // measure some makes this worth a report.
        if (m_template->hasPortals())
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "!mpTemplate->hasPortals()");
        return 0;
    }
    const int32_t count = mesh->getPortalCount();
    // The template was measured on one object and this may be another. A disagreement is reported,
    // yet the live count is still the answer, so it can differ from the size of the template's
    // list.
    if ((count > 0) != m_template->hasPortals())
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__,
                           "portalMesh->getPortalCount() > 0 ? mpTemplate->hasPortals() : !mpTemplate->hasPortals()")
            << (count > 0) << " " << m_template->hasPortals() << " " << m_object->getObjectTemplateName();
    return count;
}

// The one place where a portal index is checked for the four getters below. A template without
// portals is reported as a misuse; an index outside the list is answered with null and no message.
// The pointer leads into the template's list and lasts until that is measured again.
const AITemplateCover::PortalInfo* AIObjectCover::portal(int32_t index) const
{
    if (!m_template->hasPortals()) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "m_portalInfo");
        return nullptr;
    }
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (index < 0 || size_t(index) >= m_template->m_portalInfo.size())
        return nullptr;
    return &m_template->m_portalInfo[size_t(index)];
}

// A zero vector stands for no such portal, but a degenerate portal has a zero normal too, so this
// answer alone does not tell the two apart.
kov2::Vec3 AIObjectCover::getPortalNormal(int32_t index) const
{
    const AITemplateCover::PortalInfo* info = portal(index);
    return info != nullptr ? info->normal : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

kov2::Vec3 AIObjectCover::getPortalPosition(int32_t index) const
{
    const AITemplateCover::PortalInfo* info = portal(index);
    return info != nullptr ? info->centre : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

float AIObjectCover::getPortalRightExtent(int32_t index) const
{
    const AITemplateCover::PortalInfo* info = portal(index);
    return info != nullptr ? info->right : 0.0f;
}

float AIObjectCover::getPortalLeftExtent(int32_t index) const
{
    const AITemplateCover::PortalInfo* info = portal(index);
    return info != nullptr ? info->left : 0.0f;
}


// On false the caller's polygon is left as it was. A missing outline counts as a misuse here and
// is reported, so callers that can do without one should look at m_hasOutline first, as
// CoverInformation::update does.
bool AIObjectCover::getOutline(AIPolygon& outline) const
{
    kov2::world::IObject* object = m_object->getObject();
    if (!m_template->m_hasOutline || object == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "polygon")
            << m_object->getObjectTemplateName() << " has no outline.";
        return false;
    }
    // The outline belongs to the template and is shared; placing it with this object's present
    // matrix makes a copy for the caller and leaves the shared one alone.
    outline = m_template->m_outline.transformed(object->getAbsoluteMatrix());
    return true;
}

InformationPlugIn* AIObjectCover::createInformationPlugIn(uint32_t handle, bool)
{
    Information* info = recordOf(handle);
    if (info == nullptr)
        return nullptr;
    // Stays empty when there is neither a measured outline nor a usable box. The plug-in is made
    // all the same, with that empty outline.
    AIPolygon outline;
    if (!m_template->m_hasOutline) {
        // Without a measured outline the body's oriented box stands in.
        auto* physical = static_cast<AIObjectPhysical*>(m_object->getPlugIn(PKPhysical));
        kov2::world::IObject* object = m_object->getObject();
        std::array<kov2::Vec3, 8> corners;
        if (physical != nullptr && object != nullptr && physical->getOrientedBox(corners)) {
            // Building from the box and transforming by the same matrix gives the outline the same
            // placed form that getOutline delivers, so the record need not know which of the two
            // it received.
            const kov2::Mat4& matrix = object->getAbsoluteMatrix();
            outline = AIPolygon::fromBox(corners, matrix).transformed(matrix);
        }
    }
    else
        getOutline(outline);
    return new (std::nothrow) CoverInformation(info, std::move(outline));
}

// The outline is replaced only when a new one could be placed. If the object is gone or has no
// cover part or measured outline, the record keeps what it last knew. The record's own object is
// asked here, not its primary.
void CoverInformation::update(float)
{
    AIObject* object = m_info->getAIObject();
    auto* cover = object != nullptr ? static_cast<AIObjectCover*>(object->getPlugIn(PKCover)) : nullptr;
    AIPolygon outline;
    if (cover != nullptr && cover->getTemplate()->m_hasOutline && cover->getOutline(outline))
        m_outline = std::move(outline);
}

// ---- Physical ----

AIObjectPhysical::AIObjectPhysical(AIObject* object, AITemplatePhysical* t)
    : AIObjectPlugIn(object, PKPhysical), m_template(t), m_initialHealthMargin(t->m_initialHealthMargin)
{
}

// Measures the shared template once, then copies the initial health margin into this object's own
// field. Until a live object is there nothing is marked as done, so the next update tries again.
void AIObjectPhysical::update()
{
    // Copied before the early return, so that objects made after the template was measured get the
    // margin as well.
    m_initialHealthMargin = m_template->m_initialHealthMargin;
    if (m_template->m_initialised)
        return;
    kov2::world::IObject* object = m_object->getObject();
    if (object == nullptr)
        return;
    // The margin is the hit points above the critical level: 100 hit points with critical damage
    // at 20 give 80. Without armour the template keeps the margin it had.
    if (kov2::world::IArmor* armor = armorOf(object))
        m_template->m_initialHealthMargin = armor->getHitPoints() - armor->getCriticalDamage();
    auto* node = static_cast<kov2::world::IPhysicsNode*>(
        object->getComponent(kov2::world::c_iidPhysicsNode, kov2::world::c_iidPhysicsNode));
    // Without a physics node the error is reported and the mass stays at the template's value; the
    // rest is still measured.
    if (node != nullptr)
        m_template->m_mass = node->getMass();
    else
        kov2::DebugMessage(kov2::DTError, c_aiObjectPlugInsSource, __LINE__)
            << "IPhysicsNode not available for object of template: " << m_object->getObjectTemplateName();
    kov2::geom::IGeometryInstance* geometry = AI::firstGeometry(object);
    const kov2::BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (box != nullptr) {
        const kov2::Vec3 size = box->max - box->min;
        m_template->m_volume = size.x * size.y * size.z;
        m_template->m_radius = geometry->getRadius();
    }
    else {
        // The object's own bounding radius stands in for the geometry's. The volume has no such
        // substitute and keeps its former value.
        reportMissingGeometry(__LINE__, "No valid geometry found in: " + m_object->getObjectTemplateName());
        m_template->m_radius = object->getBoundingRadius();
    }
    m_template->m_initialised = true;
    // The first copy was taken before the measuring, so the object that did it needs this second
    // one.
    m_initialHealthMargin = m_template->m_initialHealthMargin;
}

// The box is fetched from the live geometry at each call and is not yet placed in the world. The
// out parameter is written only on success.
bool AIObjectPhysical::getBox(kov2::BoundingBox& box) const
{
    kov2::geom::IGeometryInstance* geometry = AI::firstGeometry(m_object->getObject());
    const kov2::BoundingBox* found = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (found == nullptr)
        return false;
    box = *found;
    return true;
}

// A null transform places the box where the object stands now; a given one answers how the corners
// would lie at another placement. Either way the object must still exist, since the box comes from
// it.
bool AIObjectPhysical::getOrientedBox(std::array<kov2::Vec3, 8>& corners, const kov2::Mat4* transform) const
{
    kov2::world::IObject* object = m_object->getObject();
    kov2::BoundingBox box;
    if (object == nullptr || !getBox(box))
        return false;
    corners = AI::placeBoxCorners(box.min, box.max, transform != nullptr ? *transform : object->getAbsoluteMatrix());
    return true;
}

// The live counterpart of the initial margin. It turns negative once the hit points fall below the
// critical level, and 0 stands for a missing object or armour.
float AIObjectPhysical::getHealthMargin() const
{
    kov2::world::IArmor* armor = armorOf(m_object->getObject());
    return armor != nullptr ? armor->getHitPoints() - armor->getCriticalDamage() : 0.0f;
}

InformationPlugIn* AIObjectPhysical::createInformationPlugIn(uint32_t handle, bool real)
{
    Information* info = recordOf(handle);
    return info != nullptr ? new (std::nothrow) PhysicalInformation(info, real) : nullptr;
}

// A real record computes the fraction at each call, another returns the one stored by its last
// update. With an initial margin of 80, 60 hit points and a critical level of 20 give 40 / 80 =
// 0.5. The result is not clamped: below the critical level it is negative.
float PhysicalInformation::getHealthFraction() const
{
    if (!m_real)
        return m_healthFraction;
    AIObject* body = bodyOf(m_info);
    auto* physical = body != nullptr ? static_cast<AIObjectPhysical*>(body->getPlugIn(PKPhysical)) : nullptr;
    // A body without a physical part counts as unharmed. An initial margin of 0 gives 0 instead,
    // since nothing can be divided by it.
    if (physical == nullptr)
        return 1.0f;
    const float initial = physical->getTemplate()->m_initialHealthMargin;
    return initial != 0.0f ? physical->getHealthMargin() / initial : 0.0f;
}

// Read through the template for real and other records alike, so there is no snapshot of it. A
// secondary gets its primary's radius.
float PhysicalInformation::getBoundingRadius() const
{
    AIObject* body = bodyOf(m_info);
    auto* physical = body != nullptr ? static_cast<AIObjectPhysical*>(body->getPlugIn(PKPhysical)) : nullptr;
    return physical != nullptr ? physical->getTemplate()->m_radius : 0.0f;
}

float PhysicalInformation::getBoxRadius() const
{
    AIObject* body = bodyOf(m_info);
    auto* physical = body != nullptr ? static_cast<AIObjectPhysical*>(body->getPlugIn(PKPhysical)) : nullptr;
    kov2::BoundingBox box;
    // Half the diagonal of the box: sides of 2, 3 and 6 have a diagonal of 7 and give 3.5.
    return physical != nullptr && physical->getBox(box) ? (box.max - box.min).length() * 0.5f : 0.0f;
}

void PhysicalInformation::update(float)
{
    // The flag is raised for one call so that getHealthFraction takes its live path instead of
    // returning the old snapshot. It must be lowered again at once, or the record would go on
    // following the object live.
    if (!m_real) {
        m_real = true;
        m_healthFraction = getHealthFraction();
        m_real = false;
    }
    // The fraction can lie outside 0 to 1, so it is clamped before the curve. Half of the
    // condition is fixed and only the other half follows health.
    m_condition = 0.5f + 0.5f * AI::curveSmoothStep(std::clamp(getHealthFraction(), 0.0f, 1.0f));
}

// ---- Mobile ----

AIObjectMobile::AIObjectMobile(AIObject* object, const AITemplateMobile* t)
    : AIObjectPlugIn(object, PKMobile), m_template(t)
{
}

namespace {

// Covers a missing pathfinding, numbers outside its vehicle list, such as -1, and types it does
// not use. The range is tested before isVehicleUsed is asked with the number.
bool knownVehicle(int32_t vehicle)
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    return pathfinding != nullptr && vehicle >= 0 && vehicle < pathfinding->getNVehicles() &&
           pathfinding->isVehicleUsed(vehicle);
}

// Uses the pathfinding without testing for null, so it may be called only after knownVehicle has
// answered true for the same vehicle.
bool acceptedPosition(int32_t vehicle, const kov2::Vec3& position)
{
    // The pathfinding works on the ground plane: its y is the world's z, and the height is
    // dropped.
    kov2::Vec2 ground;
    ground.x = position.x;
    ground.y = position.z;
    return IAIPathfinding::getInstance()->isValidPosition(vehicle, ground);
}

} // namespace

void AIObjectMobile::update()
{
    kov2::world::IObject* object = m_object->getObject();
    if (object == nullptr)
        return;
    // Only reported; the update goes on, and the velocities simply read as zero while there is no
    // node.
    if (object->getComponent(kov2::world::c_iidPhysicsNode, kov2::world::c_iidPhysicsNode) == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "physicsNode")
            << "Mobile plugin can only be used on object with IPhysicsNode component";
    const int32_t vehicle = m_template->m_vehicleNumber;
    if (!knownVehicle(vehicle)) {
        kov2::DebugMessage(kov2::DTDebug, c_aiObjectPlugInsSource, __LINE__) << "Unused vehicle spawned of type: "
                                                                             << vehicle;
    } else {
        const kov2::Vec3 position = object->getAbsolutePosition();
        // A spawn point that the pathfinding refuses leaves the last valid position unset, so
        // getLastValidPosition answers false until checkPosition finds a good one.
        if (acceptedPosition(vehicle, position)) {
            m_lastValidPosition = position;
            m_lastValidPositionSet = true;
        } else {
            kov2::DebugMessage(kov2::DTDebug, c_aiObjectPlugInsSource, __LINE__)
                << m_object->getObjectTemplateName() << "(" << m_object->getAITemplateName() << ")"
                << " is spawn on a invalid pathfinding position " << position.x << "/" << position.y << "/"
                << position.z;
        }
    }
    // The search starts at the root so that an engine elsewhere in the same vehicle is found too.
    // It is kept as a reference that resolves to null once the engine is gone.
    m_engine = kov2::world::ObjectRef(findEngine(kov2::world::getRootParent(object)));
}

kov2::world::IObject* AIObjectMobile::findEngine(kov2::world::IObject* root)
{
    // Breadth first; effect bundles and soldiers (a driver) are not entered.
    std::vector<kov2::world::IObject*> queue;
    // Starts with the root's children: the root itself is not considered, and a null root leaves
    // the queue empty.
    if (root != nullptr)
        for (kov2::world::IObject* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling())
            queue.push_back(child);
    // Counts by index because the loop appends to the vector it walks, and growth would invalidate
    // iterators. Going level by level, the engine nearest to the root is the one returned.
    for (size_t next = 0; next < queue.size(); ++next) {
        kov2::world::IObject* object = queue[next];
        const uint32_t kind = kov2::world::templateClassOf(object);
        if (kind == kov2::world::c_templateClassEngine)
            return object;
        // Skipped with all that hangs below it, so an engine under such a part is not taken for
        // the vehicle's own.
        if (kind == kov2::world::c_templateClassEffectBundle || kind == kov2::world::c_templateClassSoldier)
            continue;
        for (kov2::world::IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            queue.push_back(child);
    }
    return nullptr;
}

float AIObjectMobile::getEngineValue() const
{
    kov2::world::IObject* engine = m_engine.get();
    IAIGameQueries* queries = AI::gameQueries();
    return engine != nullptr && queries != nullptr ? queries->getEngineValue(engine) : 0.0f;
}

// Moves the remembered position only to places the pathfinding accepts, so it stays at the last
// good spot while the object is off the valid ground. Unlike update it is silent about a refusal.
void AIObjectMobile::checkPosition()
{
    kov2::world::IObject* object = m_object->getObject();
    if (object == nullptr || !knownVehicle(m_template->m_vehicleNumber))
        return;
    const kov2::Vec3 position = object->getAbsolutePosition();
    if (acceptedPosition(m_template->m_vehicleNumber, position)) {
        m_lastValidPosition = position;
        m_lastValidPositionSet = true;
    }
}

// The position is written even when none was ever accepted, so the result must be checked before
// the value is used.
bool AIObjectMobile::getLastValidPosition(kov2::Vec3& position) const
{
    position = m_lastValidPosition;
    return m_lastValidPositionSet;
}

namespace {

kov2::world::IPhysicsNode* physicsOf(const AIObject* object)
{
    kov2::world::IObject* game = object != nullptr ? object->getObject() : nullptr;
    return game != nullptr ? static_cast<kov2::world::IPhysicsNode*>(
                                 game->getComponent(kov2::world::c_iidPhysicsNode, kov2::world::c_iidPhysicsNode))
                           : nullptr;
}

} // namespace

kov2::Vec3 AIObjectMobile::getVelocity() const
{
    kov2::world::IPhysicsNode* node = physicsOf(m_object);
    return node != nullptr ? node->getVelocity() : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

kov2::Vec3 AIObjectMobile::getAngularVelocity() const
{
    kov2::world::IPhysicsNode* node = physicsOf(m_object);
    return node != nullptr ? node->getRotationalVelocity() : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

// Blends linearly from the rest radius to the radius at full speed. With 10 at rest, 50 at speed
// and a maximum speed of 20, a speed of 5 gives a share of 0.25 and 10 * 0.75 + 50 * 0.25 = 20.
float AIObjectMobile::soundRadius(const AITemplateMobile& t, float speed)
{
    // Caps the radius, and also catches a maximum speed of 0 before the division below, since a
    // speed taken from a length is not negative.
    if (speed >= t.m_maxSpeed)
        return t.m_atSpeedSoundRadius;
    const float share = speed / t.m_maxSpeed;
    return t.m_restSoundRadius * (1.0f - share) + t.m_atSpeedSoundRadius * share;
}

// The speed is the length of the whole velocity, so falling or climbing makes as much noise as
// driving.
float AIObjectMobile::getSoundRadius() const { return soundRadius(*m_template, getVelocity().length()); }

InformationPlugIn* AIObjectMobile::createInformationPlugIn(uint32_t handle, bool real)
{
    Information* info = recordOf(handle);
    return info != nullptr ? new (std::nothrow) MobileInformation(info, real) : nullptr;
}

namespace {

// Asks the record's own object and does not go on to a primary as bodyOf does, so motion belongs
// to the object itself.
AIObjectMobile* mobileOf(const Information* info)
{
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    return object != nullptr ? static_cast<AIObjectMobile*>(object->getPlugIn(PKMobile)) : nullptr;
}

} // namespace

// Real records read the object at each call and need no snapshot. For the others, a missing mobile
// part leaves the old velocities standing, while the snapshot time moves on all the same.
void MobileInformation::update(float time)
{
    if (m_real)
        return;
    if (AIObjectMobile* mobile = mobileOf(m_info)) {
        m_velocity = mobile->getVelocity();
        m_angularVelocity = mobile->getAngularVelocity();
    }
    m_snapshotTime = time;
}

kov2::Vec3 MobileInformation::getVelocity() const
{
    if (!m_real)
        return m_velocity;
    AIObjectMobile* mobile = mobileOf(m_info);
    return mobile != nullptr ? mobile->getVelocity() : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

kov2::Vec3 MobileInformation::getAngularVelocity() const
{
    if (!m_real)
        return m_angularVelocity;
    AIObjectMobile* mobile = mobileOf(m_info);
    return mobile != nullptr ? mobile->getAngularVelocity() : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

// Has no snapshot: both kinds of record get the radius for the object's present speed.
float MobileInformation::getSoundRadius() const
{
    AIObjectMobile* mobile = mobileOf(m_info);
    return mobile != nullptr ? mobile->getSoundRadius() : 0.0f;
}

// ---- Unit ----

AIObjectUnit::AIObjectUnit(AIObject* object, AITemplateUnit* t)
    : AIObjectPlugIn(object, PKUnit), m_template(t), m_battleStrengths(t->getBattleStrengthCount(), 0),
      m_strategicStrengths(t->getStrategicStrengthCount(), 0)
{
}

// Measures the unit template's ammunition and battle strengths from the weapons the object
// carries, then refreshes this object's copy of the strategic strengths.
void AIObjectUnit::update()
{
    kov2::world::IObject* object = m_object->getObject();
    if (!m_template->m_measured && object != nullptr) {
        if (controlObjectOf(object) == nullptr) {
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__,
                               "getPlayerControlObject(mpObject->getObject()) != 0")
                << "AIUnit created on non PCO:" << m_object->getAITemplateName();
        } else {
            // The sums and maxima below build on what is there, so they must start from a reset
            // template.
            m_template->resetMeasurement();
            for (WeaponFireArm* weapon : weaponsOf(object)) {
                const int32_t rounds = weapon->getRounds();
                // An empty weapon adds neither ammunition nor strength. A negative count adds
                // strength but no ammunition: weapons with 30, 0 and -1 rounds total 30, and the
                // first and third raise the strengths.
                if (rounds == 0)
                    continue;
                if (rounds > 0)
                    m_template->m_totalAmmunition += rounds;
                for (size_t kind = 0; kind < m_template->getBattleStrengthCount(); ++kind)
                    m_template->raiseBattleStrength(
                        kind, weapon->getTemplate()->getStrength(ai::CombatStrengthType(kind)));
            }
        }
    }
    // Outside the measuring block, so the copy is taken at each update, even without a live object
    // or new measurements.
    for (size_t i = 0; i < m_strategicStrengths.size(); ++i)
        m_strategicStrengths[i] = m_template->getStrategicStrength(int32_t(i));
}

InformationPlugIn* AIObjectUnit::createInformationPlugIn(uint32_t handle, bool)
{
    Information* info = recordOf(handle);
    return info != nullptr ? new (std::nothrow) UnitInformation(info) : nullptr;
}

// The share of the template's full ammunition that the weapons still hold, worked out at most once
// per time value: a call with the same or an earlier time gets the stored ratio.
float UnitInformation::getAmmunitionRatio(float time)
{
    if (time <= m_ammunitionRatioTime)
        return m_ammunitionRatio;
    // Stored before the early returns, so an answer of 1 for lack of data is also kept until time
    // moves on.
    m_ammunitionRatioTime = time;
    // The starting value counts as fully supplied. It remains when there is no armament, no unit
    // part, or no ammunition total to compare with.
    m_ammunitionRatio = 1.0f;
    auto* armament = static_cast<ArmamentInformation*>(m_info->getPlugIn(IPIIndexArmament));
    AIObject* object = m_info->getAIObject();
    auto* unit = object != nullptr ? static_cast<AIObjectUnit*>(object->getPlugIn(PKUnit)) : nullptr;
    AIObjectArmament* weapons = armament != nullptr ? armament->getArmament() : nullptr;
    if (weapons == nullptr || unit == nullptr)
        return m_ammunitionRatio;
    // 64 bits, so that adding up several 32-bit round counts cannot overflow.
    int64_t sum = 0;
    for (size_t i = 0; i < weapons->getWeaponCount(); ++i) {
        WeaponFireArm* weapon = weapons->getWeapon(int32_t(i));
        if (weapon == nullptr)
            continue;
        const int32_t rounds = weapon->getRounds();
        // One weapon with a negative count settles the matter: the unit counts as fully supplied
        // whatever the others hold.
        if (rounds < 0)
            return m_ammunitionRatio;
        sum += rounds;
    }
    // The total comes from the object the template was measured on. With 45 rounds left of 90 the
    // ratio is 0.5; an object carrying more than that total gets a ratio above 1, which
    // setStrengthFactor clamps.
    const int32_t total = unit->getTemplate()->m_totalAmmunition;
    if (total > 0)
        m_ammunitionRatio = float(sum) / float(total);
    return m_ammunitionRatio;
}

void UnitInformation::setStrengthFactor(float healthFraction, float time)
{
    const float ratio = std::clamp(getAmmunitionRatio(time), 0.0f, 1.0f);
    const float health = std::clamp(healthFraction, 0.0f, 1.0f);
    // A quarter of the strength is fixed, half follows ammunition and a quarter follows health.
    // Curve values of 0.5 for ammunition and 1 for health give 0.25 + 0.25 + 0.25 = 0.75.
    m_strengthFactor = std::clamp(0.25f + 0.5f * AI::curveSmoothStep(ratio) + 0.25f * AI::curveSmoothStep(health),
                                  0.0f, 1.0f);
    AIObject* object = m_info->getAIObject();
    auto* unit = object != nullptr ? static_cast<AIObjectUnit*>(object->getPlugIn(PKUnit)) : nullptr;
    // Without the object's unit part the new factor is stored, but the scaled strengths stay as
    // they were last computed.
    if (unit == nullptr)
        return;
    const std::vector<int32_t>& battle = unit->getBattleStrengths();
    // Resized to the unit's list, as both lists are walked with one index. With a factor of 0.75 a
    // strength of 8 is recorded as 6.
    m_battleStrengths.resize(battle.size());
    for (size_t i = 0; i < battle.size(); ++i)
        m_battleStrengths[i] = float(battle[i]) * m_strengthFactor;
    const std::vector<int32_t>& strategic = unit->getStrategicStrengths();
    m_strategicStrengths.resize(strategic.size());
    for (size_t i = 0; i < strategic.size(); ++i)
        m_strategicStrengths[i] = float(strategic[i]) * m_strengthFactor;
}

void UnitInformation::update(float time)
{
    // The health comes from the same record's physical part, so a record that is not real scales
    // by the snapshot it holds at this moment. A record without that part counts as full health.
    auto* physical = static_cast<PhysicalInformation*>(m_info->getPlugIn(IPIIndexPhysical));
    setStrengthFactor(physical != nullptr ? physical->getHealthFraction() : 1.0f, time);
}

// ---- Armament ----

namespace {

// A projectile made only to be measured; destroyed with the holder.
class ProjectileSample {
public:
    ProjectileSample(IAIGameQueries& queries, kov2::world::IObject* fireArm) : m_object(queries.createProjectile(fireArm))
    {
    }
    ~ProjectileSample()
    {
        // The game may have removed the projectile already: the reference then gives null or a
        // removed object, and destroying is left out.
        if (kov2::world::IObject* object = m_object.get(); object != nullptr && !object->isRemoved())
            object->destroy();
    }
    // A copy would hold the same projectile, and both destructors would try to destroy it.
    ProjectileSample(const ProjectileSample&) = delete;
    ProjectileSample& operator=(const ProjectileSample&) = delete;
    kov2::world::IObject* get() const { return m_object.get(); }

private:
    kov2::world::ObjectRef m_object;
};

kov2::world::IPhysicsNode* measuredNodeOf(kov2::world::IObject* object)
{
    return static_cast<kov2::world::IPhysicsNode*>(
        object->getComponent(kov2::world::c_iidPhysicsNode, kov2::world::c_iidPhysicsNode));
}

} // namespace


// The slots exist from the start and are empty, so an index has the same meaning before and after
// weapons arrive.
AIObjectArmament::AIObjectArmament(AIObject* object, AITemplateArmament* t)
    : AIObjectPlugIn(object, PKArmament), m_template(t), m_weapons(c_slotCount, nullptr)
{
}

// An empty list releases the references held on the weapons and takes no new ones.
AIObjectArmament::~AIObjectArmament() { setWeapons({}); }

// Finds the slot a weapon belongs to from the inputs in its template. PIMenuSelect1 gives slot 0
// and the later selections their distance from it. Without an activation input, a weapon fired by
// PIFire takes slot 0 and one on another input slot 1. An unknown input gives -1, which the caller
// must refuse.
int32_t AIObjectArmament::activationIndex(const WeaponTemplate& weapon)
{
    using namespace kov2::io;
    const PlayerInputMap activate = weapon.m_weaponActivate;
    if (activate >= PIMenuSelect1 && activate <= PIMenuSelect8)
        return int32_t(activate) - int32_t(PIMenuSelect1);
    if (activate == PINone)
        return weapon.m_weaponFire == PIFire ? 0 : 1;
    kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "false")
        << int32_t(activate) << " is an unknown activation Id.";
    return -1;
}

// Replaces all slots. The old references are dropped before new ones are taken, so weapons passed
// in must be held by someone else as well; otherwise one that stays could be destroyed in between.
void AIObjectArmament::setWeapons(const std::vector<WeaponFireArm*>& weapons)
{
    for (WeaponFireArm*& weapon : m_weapons)
        if (weapon != nullptr) {
            weapon->release();
            weapon = nullptr;
        }
    m_weapons.assign(c_slotCount, nullptr);
    for (WeaponFireArm* weapon : weapons) {
        if (weapon == nullptr || weapon->getTemplate() == nullptr)
            continue;
        // Comes first so that the weapon watches its fire arm and its template is filled from the
        // fire arm before the slot is chosen. Even a weapon that finds no slot has been
        // initialised.
        weapon->init();
        const int32_t index = activationIndex(*weapon->getTemplate());
        if (index < 0 || size_t(index) >= m_weapons.size()) {
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__,
                               "tempIndex >= 0 && tempIndex < mWeapons.size()");
            continue;
        }
        // The reference is taken before the slot's occupant is released, so a weapon listed twice
        // is not destroyed on its second turn. When two weapons claim one slot, the later in the
        // list keeps it.
        weapon->addRef();
        if (m_weapons[size_t(index)] != nullptr)
            m_weapons[size_t(index)]->release();
        m_weapons[size_t(index)] = weapon;
    }
}

void AIObjectArmament::update()
{
    kov2::world::IObject* object = m_object->getObject();
    if (object == nullptr)
        return;
    if (controlObjectOf(object) == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "pPCObject");
        return;
    }
    // The slots are rebuilt at each update, so weapons gained or lost since the last one are taken
    // into account.
    setWeapons(weaponsOf(object));
    if (!m_template->m_analysed) {
        // A soldier is made before his kit arms him: the template counts as
        // analysed once there were weapons to analyse.
        for (WeaponFireArm* weapon : m_weapons)
            if (weapon != nullptr) {
                // Weapons of one kind share a template, and a template already analysed returns at
                // once, so calling this for each slot is cheap.
                analyseProjectile(*weapon);
                m_template->m_analysed = true;
            }
    }
    // Last, because it reads the slots filled above. It runs even with no weapons, which sets the
    // strengths to zero.
    setUnitStrengths();
}

// Fills a weapon template's projectile value and cross-section, once per template, by creating a
// projectile, measuring it and destroying it again.
void AIObjectArmament::analyseProjectile(WeaponFireArm& weapon)
{
    WeaponTemplate* data = weapon.getTemplate();
    kov2::world::IObject* fireArm = weapon.getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    if (data == nullptr || data->m_projectileAnalysed || fireArm == nullptr || queries == nullptr)
        return;
    ProjectileFacts facts;
    // No facts yet means no mark, so a later update asks again.
    if (!queries->getProjectileFacts(fireArm, facts))
        return;
    // Marked before the sample is made: from here on a failure is final for this template, and its
    // report is not repeated with each weapon.
    data->m_projectileAnalysed = true;
    if (!facts.isProjectile) {
        kov2::DebugMessage(kov2::DTWarning, c_aiObjectPlugInsSource, __LINE__)
            << "Projectile template not of expected type '" << facts.name << "'";
        return;
    }
    data->setProjectileValue(float(facts.value));
    // Destroyed by its holder on each of the returns below.
    ProjectileSample sample(*queries, fireArm);
    kov2::world::IObject* projectile = sample.get();
    if (projectile == nullptr)
        return;
    // Far above the level, where it touches nothing while it is measured.
    projectile->setAbsolutePosition(kov2::Vec3(0.0f, 20000000.0f, 0.0f));
    kov2::geom::IGeometryInstance* geometry = AI::firstGeometry(projectile);
    const kov2::BoundingBox* box = geometry != nullptr ? geometry->getBoundingBox() : nullptr;
    if (box == nullptr) {
        // A bullet without a mesh is a fair design (it is never drawn): it
        // has no cross-section, which is worth a note but no assertion.
        kov2::DebugMessage(kov2::DTDebug, c_aiObjectPlugInsSource, __LINE__)
            << "No valid geometry found for projectile: " << facts.name << " defined in FireArms "
            << kov2::world::templateNameOf(fireArm) << ".";
        return;
    }
    kov2::world::IPhysicsNode* node = measuredNodeOf(projectile);
    if (node == nullptr) {
        kov2::DebugMessage(kov2::DTDebug, c_aiObjectPlugInsSource, __LINE__) << "No mobile physics!";
        data->m_crossSection = 0.0f;
        return;
    }
    const kov2::Vec3 size = box->max - box->min;
    // The frontal face is the box's width times its height, as z is taken as the direction of
    // flight. A drag of 0.5 and a box of 0.2 by 0.1 give 0.5 * 0.1 * 0.2 = 0.01, whatever the
    // length.
    data->m_crossSection = node->getDrag() * size.y * size.x;
}

void AIObjectArmament::setUnitStrengths()
{
    if (!m_object->isUnit())
        return;
    auto* unit = static_cast<AIObjectUnit*>(m_object->getPlugIn(PKUnit));
    if (unit == nullptr)
        return;
    std::vector<int32_t>& strengths = unit->getBattleStrengths();
    // Cleared first because only maxima are taken below; otherwise the strength of a weapon since
    // lost or emptied would remain.
    std::fill(strengths.begin(), strengths.end(), 0);
    for (WeaponFireArm* weapon : m_weapons) {
        // Weapons without rounds and healing ones add no battle strength. A negative count is not
        // 0, so such a weapon does count.
        if (weapon == nullptr || weapon->getRounds() == 0 || weapon->getTemplate()->m_healing)
            continue;
        for (size_t kind = 0; kind < strengths.size(); ++kind)
            strengths[kind] =
                std::max(strengths[kind], weapon->getTemplate()->getStrength(ai::CombatStrengthType(kind)));
    }
}

// Collects the weapons again and passes the new strengths on to the records made through this
// plug-in. Handles whose record is gone are dropped along the way.
void AIObjectArmament::refresh()
{
    update();
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        Information* info = informationManager != nullptr ? informationManager->getInformation(*it) : nullptr;
        if (info == nullptr) {
            // Erasing gives the next handle, so the loop must not step on as well; the other path
            // advances at its end.
            it = m_handles.erase(it);
            continue;
        }
        if (info->getPlugIn(IPIIndexArmament) == nullptr)
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "false") << "Armament plugin is lost";
        // The strengths just written reach the records that scale them: a
        // soldier armed after his records were made would count as unarmed.
        if (auto* unit = dynamic_cast<UnitInformation*>(info->getPlugIn(IPIIndexUnit)))
            unit->update(AI::aiTimeNow());
        ++it;
    }
}

InformationPlugIn* AIObjectArmament::createInformationPlugIn(uint32_t handle, bool real)
{
    Information* info = recordOf(handle);
    if (info == nullptr)
        return nullptr;
    // Remembered so that refresh can reach this record after the weapons change.
    m_handles.insert(handle);
    return new (std::nothrow) ArmamentInformation(info, real);
}

// A soldier's active item comes from the game and counts one higher than the slots: item 3 is slot
// 2. Both item 0 and no item give -1. The slot is not checked to hold a weapon; getWeapon answers
// null when it does not.
int32_t AIObjectArmament::getActiveWeaponIndex() const
{
    kov2::world::IObject* object = m_object->getObject();
    IAIGameQueries* queries = AI::gameQueries();
    if (object != nullptr && queries != nullptr && queries->isSoldier(object)) {
        const int32_t item = queries->getActiveItem(object);
        return item < 0 ? -1 : item - 1;
    }
    const int32_t count = int32_t(m_weapons.size());
    // Starts at the selected slot if it holds a weapon, otherwise at 0. With slot 2 selected but
    // empty, and weapons in 1 and 3, the answer is 1.
    int32_t start = m_selected >= 0 && m_selected < count && m_weapons[size_t(m_selected)] != nullptr ? m_selected : 0;
    for (int32_t i = start; i < count; ++i)
        if (m_weapons[size_t(i)] != nullptr)
            return i;
    return -1;
}

// Only the object's present side may switch its weapon; calls for others are ignored. An index
// outside the slots selects 0. An empty slot can be selected, and getActiveWeaponIndex then passes
// over it.
void AIObjectArmament::selectWeapon(int32_t index, int32_t side)
{
    if (side != m_object->getSide())
        return;
    m_selected = index >= 0 && index < int32_t(m_weapons.size()) ? index : 0;
}

WeaponFireArm* AIObjectArmament::getWeapon(int32_t index) const
{
    return index >= 0 && index < int32_t(m_weapons.size()) ? m_weapons[size_t(index)] : nullptr;
}

WeaponFireArm* AIObjectArmament::getLastUsedWeapon() const
{
    WeaponFireArm* last = nullptr;
    // Only weapons with a use time above -1 take part, so null means that none has been used. On
    // equal times the earlier slot wins, as only a later time replaces it.
    for (WeaponFireArm* weapon : m_weapons)
        if (weapon != nullptr && weapon->getLastUseTime() > -1.0f &&
            (last == nullptr || weapon->getLastUseTime() > last->getLastUseTime()))
            last = weapon;
    return last;
}

// As with selecting, only the object's own side may reload its weapons.
void AIObjectArmament::simulateReloadAll(float seconds, int32_t side)
{
    if (side != m_object->getSide())
        return;
    for (WeaponFireArm* weapon : m_weapons)
        if (weapon != nullptr)
            weapon->simulateReload(seconds);
}

// A missing armament is reported and answered with null, so callers still have to test the
// pointer.
AIObjectArmament* ArmamentInformation::getArmament() const
{
    AIObject* object = m_info->getAIObject();
    auto* armament = object != nullptr ? static_cast<AIObjectArmament*>(object->getPlugIn(PKArmament)) : nullptr;
    if (armament == nullptr)
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "objArm")
            << "IPIArmament, AIObjectArmament parent missing.";
    return armament;
}

// ---- ControlInfo ----

InformationPlugIn* AIObjectControlInfo::createInformationPlugIn(uint32_t handle, bool real)
{
    Information* info = recordOf(handle);
    // Only a real record gets this part; for other records null is the regular answer and no
    // error.
    return info != nullptr && real ? new (std::nothrow) PlainInformationPlugIn(info, IPIIndexControlInfo) : nullptr;
}

// Measures once per template how the first camera sits relative to the object. Each failure
// returns before the flag is set, so the next update tries again and reports again.
void AIObjectControlInfo::update()
{
    if (m_template->m_initialised)
        return;
    kov2::world::IObject* object = m_object->getObject();
    kov2::world::IPlayerControlObject* pco = controlObjectOf(object);
    if (pco == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "pco")
            << "AIObject is not attached to a playercontrolobject";
        return;
    }
    kov2::world::CameraList& cameras = pco->getCameras();
    if (cameras.empty()) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "!cameras.empty()")
            << "No camera attached to pco...." << m_object->getObjectTemplateName();
        return;
    }
    kov2::world::ICamera* camera = cameras.front();
    auto* cameraObject = camera != nullptr ? static_cast<kov2::world::IObject*>(
                                                 camera->queryInterface(kov2::world::IObject::c_iid))
                                           : nullptr;
    if (cameraObject == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "cameraObj")
            << "ICameraObject doesn't support IObject interface";
        return;
    }
    kov2::Mat4 objectInverse;
    // This inverse holds only for matrices of rotation and translation without scale, which both
    // matrices used here must be.
    objectInverse.setInverseOrthonormal(object->getAbsoluteMatrix());
    // Multiplying by the object's inverse cancels where the object stands, leaving only the
    // camera's offset and turn. That is why one measurement serves all objects of the template.
    m_template->m_cameraToObject.setProduct(cameraObject->getAbsoluteMatrix(), objectInverse);
    m_template->m_objectToCamera.setInverseOrthonormal(m_template->m_cameraToObject);
    m_template->m_initialised = true;
}

namespace {
// The direction made a unit vector; false for a zero or broken one.
bool unitDirection(const kov2::Vec3& direction, kov2::Vec3& out)
{
    const float length = direction.length();
    // Written as a negated comparison so that a NaN length fails as well as a zero one.
    if (!(length > 0.0f))
        return false;
    out = kov2::Vec3(direction.x / length, direction.y / length, direction.z / length);
    return true;
}
} // namespace

bool AIObjectControlInfo::isDirectionInLimits(const kov2::Vec3& direction) const
{
    return isPitchInLimits(direction) && isYawInLimits(direction);
}

bool AIObjectControlInfo::isPitchInLimits(const kov2::Vec3& direction) const
{
    kov2::Vec3 d;
    if (!unitDirection(direction, d))
        return false;
    const kov2::Vec3& lo = m_template->m_cameraMinRotation;
    const kov2::Vec3& hi = m_template->m_cameraMaxRotation;
    // Limits of exactly minus pi to pi mean unrestricted, and the angle is not worked out. A zero
    // direction has already been refused, even in this case.
    if (lo.y == -kov2::c_pi && hi.y == kov2::c_pi)
        return true;
    // Looking up gives a negative pitch: a unit direction with y 0.5 has about -0.524 radians, so
    // limits of -0.35 to 0.35 refuse it. The clamp keeps a rounding error just beyond 1 from
    // making the arcsine NaN.
    const float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f));
    return pitch >= lo.y && pitch <= hi.y;
}

bool AIObjectControlInfo::isYawInLimits(const kov2::Vec3& direction) const
{
    kov2::Vec3 d;
    if (!unitDirection(direction, d))
        return false;
    const kov2::Vec3& lo = m_template->m_cameraMinRotation;
    const kov2::Vec3& hi = m_template->m_cameraMaxRotation;
    const float pi = kov2::c_pi;
    if (lo.x == -pi && hi.x == pi)
        return true;
    float yaw = std::asin(std::clamp(d.x, -1.0f, 1.0f));
    // The arcsine covers only the front half, so directions with negative z are mirrored to the
    // back. For a level direction with x 0.5 the yaw is 0.524 in front and pi - 0.524 = 2.618
    // behind; with x -0.5 behind it is -2.618. Straight back gives +pi.
    if (d.z < 0.0f)
        yaw = (yaw < 0.0f ? -pi : pi) - yaw;
    return yaw >= lo.x && yaw <= hi.x;
}

// ---- WeaponFireArm ----

WeaponFireArm::WeaponFireArm(WeaponTemplate* weaponTemplate, kov2::world::IObject* fireArm)
    : m_template(weaponTemplate), m_fireArm(fireArm)
{
}

WeaponFireArm::~WeaponFireArm() = default;

int WeaponFireArm::release()
{
    // The count is kept in a local because the object, and m_refCount with it, is gone after the
    // delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

kov2::IBase* WeaponFireArm::queryInterface(uint32_t iid)
{
    // The pointer is handed out without adding a reference; a caller that keeps it must add its
    // own.
    if (iid == kov2::IBase::c_iid || iid == c_iid || iid == kov2::world::IObjectComponent::c_iid)
        return this;
    return nullptr;
}

// Passes on the game's count, where a negative value means the rounds are not counted. A fire arm
// that is gone reads as 0, the same as an empty one.
int32_t WeaponFireArm::getRounds() const
{
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    return fireArm != nullptr && queries != nullptr ? queries->getRounds(fireArm) : 0;
}

int32_t WeaponFireArm::getMagazineCount() const
{
    // A weapon whose rounds are not counted has no countable magazines either, so -1 is passed on
    // in the same sense.
    if (getRounds() < 0)
        return -1;
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    return fireArm != nullptr && queries != nullptr ? queries->getMagazineCount(fireArm) : 0;
}

std::vector<int32_t> WeaponFireArm::getMagazines() const
{
    std::vector<int32_t> magazines;
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    // The call may have filled part of the list before failing; clearing it makes a failure look
    // like no magazines.
    if (fireArm != nullptr && queries != nullptr && !queries->getMagazines(fireArm, magazines))
        magazines.clear();
    return magazines;
}

uint8_t WeaponFireArm::getStateByte() const
{
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    return fireArm != nullptr && queries != nullptr ? queries->getFireArmState(fireArm) : 0;
}

float WeaponFireArm::getFireArmFloat() const
{
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    return fireArm != nullptr && queries != nullptr ? queries->getFireArmHeat(fireArm) : 0.0f;
}

float WeaponFireArm::getMuzzleSpeed() const
{
    float speed = 0.0f;
    float gravity = 1.0f;
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    if (fireArm != nullptr && queries != nullptr && queries->getBallistics(fireArm, speed, gravity))
        return speed;
    // The template's exit velocity stands in while the game cannot answer for the live fire arm.
    return m_template->m_exitVelocity;
}

float WeaponFireArm::getGravityFactor() const
{
    float speed = 0.0f;
    float gravity = 1.0f;
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    if (fireArm != nullptr && queries != nullptr && queries->getBallistics(fireArm, speed, gravity))
        return gravity;
    // Full gravity as a constant, not the local variable, which a failed call might have changed.
    return 1.0f;
}

// False only when the fire arm is gone. If the game knows no muzzle, the fire arm's own position
// is used, so true does not promise the exact muzzle.
bool WeaponFireArm::getMuzzlePosition(kov2::Vec3& position) const
{
    kov2::world::IObject* fireArm = getFireArm();
    if (fireArm == nullptr)
        return false;
    IAIGameQueries* queries = AI::gameQueries();
    if (queries == nullptr || !queries->getMuzzlePosition(fireArm, position))
        position = fireArm->getAbsolutePosition();
    return true;
}

// Stamps the weapon with the AI's clock; getLastUsedWeapon picks the latest of these stamps.
void WeaponFireArm::markUsed() { m_lastUse = AI::aiTimeNow(); }


// Fills the shared weapon template from the first fire arm that can be read. It can be called
// repeatedly: setWeapons does so at each collection of weapons.
void WeaponFireArm::init()
{
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    if (fireArm == nullptr || queries == nullptr)
        return;
    // Watching belongs to this one fire arm, so it must come before the return for an initialised
    // template. It is asked for again at each call until it succeeds.
    if (!m_watching)
        m_watching = queries->watchFire(fireArm);
    if (m_template->isInitialised())
        return;
    const int32_t rounds = getRounds();
    // The total over all magazines: 30 rounds and 4 magazines give 120.
    const int32_t product = rounds * getMagazineCount();
    ProjectileFacts facts;
    if (!queries->getProjectileFacts(fireArm, facts)) {
        // Without projectile facts the template still gets its rounds, with no drag, no projectile
        // value and -1 as the number.
        m_template->initFromFireArm(0.0f, 0.0f, facts.exitVelocity, -1, rounds, product);
        return;
    }
    // The drag per mass of the projectile's cross-section.
    float mass = 1.0f;
    float radius = 0.0f;
    int32_t number = -1;
    ProjectileSample sample(*queries, fireArm);
    if (kov2::world::IObject* projectile = sample.get()) {
        // Only a positive mass replaces the default of 1, so the division below is defined for
        // projectiles without physics.
        if (kov2::world::IPhysicsNode* node = measuredNodeOf(projectile); node != nullptr && node->getMass() > 0.0f)
            mass = node->getMass();
        radius = projectile->getBoundingRadius();
        if (auto* simple = dynamic_cast<kov2::world::SimpleObject*>(projectile))
            number = simple->getMaterial();
    }
    // Area of a circle with the bounding radius, times drag over mass: a radius of 0.1, a drag of
    // 2 and a mass of 0.5 give 0.01 * 4 * pi, about 0.126. Without a sample the radius is 0 and so
    // is the drag.
    const float drag = radius * radius * (facts.drag / mass * kov2::c_pi);
    m_template->initFromFireArm(drag, float(facts.value), facts.exitVelocity, number, rounds, product);
}

void WeaponFireArm::simulateReload(float seconds)
{
    kov2::world::IObject* fireArm = getFireArm();
    IAIGameQueries* queries = AI::gameQueries();
    if (fireArm == nullptr || queries == nullptr)
        return;
    // The fraction left from earlier calls is added, so short time steps do not lose rounds. At
    // 0.5 rounds a second, 3 seconds give 1.5: one round is added and 0.5 kept. The next 3 seconds
    // reach 2.0 and add two.
    const float goal = queries->getReloadRate(fireArm) * seconds + m_reloadRemainder;
    // The negated test also catches NaN. Returning here leaves the remainder as it was, so one bad
    // value does not spoil later calls.
    if (!(goal >= 0.0f)) {
        kov2::DebugMessage(kov2::DTAssert, c_weaponFireArmSource, __LINE__, "reloadGoal >= 0.0f");
        return;
    }
    const float whole = std::floor(goal);
    m_reloadRemainder = goal - whole;
    if (whole > 0.0f)
        queries->addRounds(fireArm, int32_t(whole));
}

// ---- factories ----

AIObjectPlugIn* AI::createObjectPlugIn(AIObject& object, AITemplatePlugIn& plugIn)
{
    AIObjectPlugIn* made = nullptr;
    // The kind alone decides the casts, so a template plug-in must report the kind of its actual
    // class. The new plug-in keeps pointers to the object and the template and owns neither.
    switch (plugIn.getKind()) {
    case PKCover:
        made = new (std::nothrow) AIObjectCover(&object, static_cast<AITemplateCover*>(&plugIn));
        break;
    case PKPhysical:
        made = new AIObjectPhysical(&object, static_cast<AITemplatePhysical*>(&plugIn));
        break;
    case PKMobile: {
        auto* t = static_cast<AITemplateMobile*>(&plugIn);
        // The level's objects are made before its pathfinding declares its
        // vehicles, so the number is held to the vehicle types of the settings.
        const IAISettings* settings = IAISettings::getInstance();
        // A bad vehicle number is reported but the plug-in is still made; knownVehicle later
        // refuses the number, so such an object has no valid position. -1 passes without a report.
        if (t->m_vehicleNumber < -1)
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__, "miVehicleNumber >= -1");
        else if (settings != nullptr && t->m_vehicleNumber >= settings->getVehicleCount())
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectPlugInsSource, __LINE__,
                               "miVehicleNumber < IAIPathfinding::getInstance()->getNVehicles()")
                << object.getObjectTemplateName() << " has invalid vehicle number " << t->m_vehicleNumber;
        made = new AIObjectMobile(&object, t);
        break;
    }
    case PKUnit:
        made = new AIObjectUnit(&object, static_cast<AITemplateUnit*>(&plugIn));
        break;
    case PKArmament:
        made = new AIObjectArmament(&object, static_cast<AITemplateArmament*>(&plugIn));
        break;
    case PKControlInfo:
        made = new AIObjectControlInfo(&object, static_cast<AITemplateControlInfo*>(&plugIn));
        break;
    // An unknown kind leaves the pointer null, and checkPointer receives it like a failed
    // allocation.
    default:
        break;
    }
    return AI::checkPointer(made);
}

// The component starts with the one reference its maker holds and keeps only a pointer to the
// template, which must outlive it. The template is not filled here but by init.
WeaponFireArm* AI::createWeaponComponent(WeaponTemplate& weaponTemplate, kov2::world::IObject* fireArm)
{
    return AI::checkPointer(new WeaponFireArm(&weaponTemplate, fireArm));
}

} // namespace tovi::tw

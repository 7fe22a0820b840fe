/*
 * Ties a world object to what the AI's sides know of it, kept as Information records reached by
 * handles in the information manager's table. One family of classes keeps a handle per side, with
 * a real record for the object's own side and known records for the others; the other family has
 * one real record for all sides. createAIObject picks the class and adds the plug-ins, then init
 * makes the first record and links secondary parts to their primary. Side changes travel along
 * those links, and the destructors drop the records before the plug-ins go.
 */
#include "AI/AIObject.h"

#include <algorithm>
#include <new>

#include "AI/AIInformationGrid.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIKnowledge/AITemplate.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/MemoryPool.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/WorldObject/ObjectUtil.h"

namespace tovi::tw {

namespace {

const char* const c_aiObjectSource = "AIKnowledge\\AIObject";

AI::MemoryPool s_primaryRealPool(sizeof(AIObjectPrimaryReal), 64, -1);
AI::MemoryPool s_secondaryRealPool(sizeof(AIObjectSecondaryReal), 64, -1);
AI::MemoryPool s_primarySharedPool(sizeof(AIObjectPrimaryShared), 64, -1);
AI::MemoryPool s_secondarySharedPool(sizeof(AIObjectSecondaryShared), 64, -1);

// Handle 0 means no information. Null also comes back once AI.kill has cleared the manager, so
// callers have to test the result even for a handle that was good before.
Information* resolve(uint32_t handle)
{
    return handle != 0 && informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
}

// Live is not the same as resolvable: setSide can leave a handle in the table with a null record.
// Such a handle is live, yet resolve gives null, and createInformation then fills it again without
// changing its number.
bool isLiveHandle(uint32_t handle) { return informationManager != nullptr && informationManager->isLive(handle); }

// Takes the handle's entry and its record out of the table.
void dropRecord(uint32_t handle)
{
    // The record is fetched while the handle still leads to it and deleted only after the handle
    // is out of the table. Without a manager it is null and the delete does nothing.
    Information* record = resolve(handle);
    if (informationManager != nullptr)
        informationManager->removeInformation(handle);
    delete record;
}

// getAITemplateName returns a reference, so the empty name has to outlive the call.
const std::string c_noName;

} // namespace

HALVO_AI_POOL_OPERATORS(AIObjectPrimaryReal, s_primaryRealPool)
HALVO_AI_POOL_OPERATORS(AIObjectSecondaryReal, s_secondaryRealPool)
HALVO_AI_POOL_OPERATORS(AIObjectPrimaryShared, s_primarySharedPool)
HALVO_AI_POOL_OPERATORS(AIObjectSecondaryShared, s_secondarySharedPool)

int32_t AI::sideCount()
{
    // The settings are gone between kill and reset; the count is then taken as 2.
    const IAISettings* settings = IAISettings::getInstance();
    return settings != nullptr ? settings->getNSides() : 2;
}

AIObject* AI::aiObjectOf(kov2::world::IObject* object)
{
    if (object == nullptr)
        return nullptr;
    return asAIObject(object->getComponent(kov2::world::c_iidAIObject, kov2::world::c_iidAIObject));
}

AIObject* AI::asAIObject(kov2::IBase* component)
{
    // Other holders of the component id (the pathfinding's stand-ins) are
    // not ours: they do not answer the class's own id. Asked thousands of
    // times a tick, this is far cheaper than a cast that walks the classes.
    kov2::IBase* own = component != nullptr ? component->queryInterface(AIObject::c_iidImplementation) : nullptr;
    // queryInterface hands this id out through the IAIObject base, so the way back to AIObject
    // goes through the same base.
    return own != nullptr ? static_cast<AIObject*>(static_cast<IAIObject*>(own)) : nullptr;
}

// Two parts of one hierarchy count as the same object: a hull and a turret below one root parent
// give true. If either side has no world object the answer is false, even when both lack one.
bool AIObject::isSameObject(const AIObject* other) const
{
    kov2::world::IObject* lhs = getObject();
    kov2::world::IObject* rhs = other != nullptr ? other->getObject() : nullptr;
    if (lhs == nullptr || rhs == nullptr) {
        kov2::DebugMessage(kov2::DTAssert, "AI\\IAIObject", __LINE__, "lhs && rhs");
        return false;
    }
    if (lhs == rhs)
        return true;
    kov2::world::IObject* lhsRoot = kov2::world::getRootParent(lhs);
    return lhsRoot != nullptr && lhsRoot == kov2::world::getRootParent(rhs);
}

// ---- AIObject ----

AIObject::AIObject(const AITemplate* aiTemplate, kov2::world::IObject* object, bool secondary)
    : m_secondary(secondary), m_template(aiTemplate), m_object(object)
{
    kov2::DebugMessage(kov2::DTDebug, c_aiObjectSource, __LINE__) << "created an AIObject @ " << this;
}

AIObject::~AIObject()
{
    // The derived destructors have already run and dropped the information records, so the
    // plug-ins outlive the records made from them. Unlinking then clears the pointers that a
    // primary and its secondaries hold to each other.
    destroyPlugIns();
    unlinkSecondaries();
    kov2::DebugMessage(kov2::DTDebug, c_aiObjectSource, __LINE__) << "destroying an AIObject @ " << this;
}

int AIObject::release()
{
    // The count is copied because m_refCount is gone after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

kov2::IBase* AIObject::queryInterface(uint32_t iid)
{
    // The reference count is not raised here, so a pointer obtained this way does not keep the
    // object alive by itself.
    if (iid == kov2::IBase::c_iid || iid == IAIObject::c_iid || iid == c_iidImplementation)
        return static_cast<IAIObject*>(this);
    if (iid == kov2::world::IObjectComponent::c_iid)
        return static_cast<kov2::world::IObjectComponent*>(this);
    return nullptr;
}

kov2::Vec3 AIObject::getPosition() const
{
    kov2::world::IObject* object = getObject();
    return object != nullptr ? object->getAbsolutePosition() : kov2::Vec3(0.0f, 0.0f, 0.0f);
}

kov2::Mat4 AIObject::getTransform() const
{
    kov2::world::IObject* object = getObject();
    return object != nullptr ? object->getAbsoluteMatrix() : kov2::Mat4::identity();
}

bool AIObject::validSide(int32_t side, const char* expression) const
{
    // Both ends are valid: with two sides, 0, 1 and 2 pass and 3 is refused with a warning.
    if (side >= 0 && side <= AI::sideCount())
        return true;
    kov2::DebugMessage(kov2::DTWarning, c_aiObjectSource, __LINE__, expression)
        << "Side " << side << " is outside the sides 0 to " << AI::sideCount() << " of the AI settings";
    return false;
}

void AIObject::init()
{
    for (AIObjectPlugIn* plugIn : m_plugIns)
        if (plugIn != nullptr)
            plugIn->update();
    // An object with information per side has no record for side 0, so it gets its first one when
    // setSide gives it a side. A shared object gets its record at once.
    if (m_side != 0 || !isPerSide())
        createInformationNow(m_side);
    if (!isPrimary())
        return;
    // Parts below the object (and after it among its siblings) whose AI
    // objects are secondary belong to it; a primary part ends the walk.
    kov2::world::IObject* object = getObject();
    if (object == nullptr)
        return;
    // Recurses into siblings and loops down through children. Objects without an AI object are
    // walked through. With children B (secondary), C (no AI object), D (primary) and E, B is
    // linked, C is passed, and D returns before E is reached; the walk then goes on with the
    // children of C and of B.
    auto walk = [this](auto& self, kov2::world::IObject* o) -> void {
        while (o != nullptr) {
            if (AIObject* ai = AI::aiObjectOf(o)) {
                if (ai->isPrimary())
                    return;
                // setPrimary takes the part out of a former primary's list and addSecondary
                // ignores duplicates, so running init again does not list a part twice.
                ai->setPrimary(this);
                addSecondary(ai);
            }
            self(self, o->getNextSibling());
            o = o->getFirstChild();
        }
    };
    walk(walk, object->getNextSibling());
    walk(walk, object->getFirstChild());
}

void AIObject::refreshPlugIns()
{
    for (AIObjectPlugIn* plugIn : m_plugIns)
        if (plugIn != nullptr)
            plugIn->refresh();
}

int32_t AIObject::gridSide() const { return m_side; }

// m_registered says whether the object's own handle counts as being in its grid. Leaving and
// updating need it set and entering needs it clear, so repeated calls do nothing. The flag changes
// even when there is no grid for the side.
void AIObject::leaveGrid()
{
    const uint32_t handle = ownHandle();
    if (handle == 0 || !m_registered)
        return;
    if (AIInformationGrid* grid = AI::informationGrid(gridSide(), isUnit()))
        grid->remove(handle);
    m_registered = false;
}

void AIObject::updateGrid()
{
    const uint32_t handle = ownHandle();
    if (handle == 0 || !m_registered)
        return;
    if (AIInformationGrid* grid = AI::informationGrid(gridSide(), isUnit()))
        grid->addOrUpdate(handle);
}

void AIObject::enterGrid()
{
    const uint32_t handle = ownHandle();
    if (handle == 0 || m_registered)
        return;
    if (AIInformationGrid* grid = AI::informationGrid(gridSide(), isUnit()))
        grid->addOrUpdate(handle);
    m_registered = true;
}

std::string AIObject::getObjectTemplateName() const
{
    kov2::world::IObject* object = getObject();
    return object != nullptr ? kov2::world::templateNameOf(object) : std::string();
}

const std::string& AIObject::getAITemplateName() const
{
    return m_template != nullptr ? m_template->getName() : c_noName;
}

float AIObject::getRadius() const
{
    kov2::world::IObject* object = getObject();
    return object != nullptr ? object->getBoundingRadius() : 0.0f;
}

bool AIObject::hasType(int32_t type) const
{
    // m_types is a bit mask: type 3 tests the bit of value 8. The range test comes before the
    // shift, because shifting a 32-bit value by 32 or more is undefined.
    return m_template != nullptr && type >= 0 && type < 32 && (uint32_t(m_template->m_types) >> type & 1u) != 0;
}

uint32_t AIObject::createInformationNow(int32_t side) { return createInformation(AI::aiTimeNow(), side); }

// Doubles as lookup and creation: createInformation returns the present handle when it still has a
// record, and makes a record only when there is none.
uint32_t AIObject::getInformation(int32_t side)
{
    if (isPerSide() && side == 0) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectSource, __LINE__, "iSide != 0");
        return 0;
    }
    return createInformationNow(side);
}

// Sets one direction of the link only; the secondary's pointer back is set by setPrimary, and
// callers need both.
void AIObject::addSecondary(AIObject* secondary)
{
    if (!isPrimary() || secondary == nullptr)
        return;
    AIObject* object = secondary;
    if (std::find(m_secondaries.begin(), m_secondaries.end(), object) == m_secondaries.end())
        m_secondaries.push_back(object);
}

// The iterator is the index of the next secondary. With three of them it reads 1, 2 and 3 after
// each is returned; the next call returns null and sets it to -1, where it stays. Adding or
// removing secondaries during the walk shifts the indices.
AIObject* AIObject::getFirstSecondary(int32_t& iterator) const
{
    if (m_secondaries.empty()) {
        iterator = -1;
        return nullptr;
    }
    iterator = 1;
    return m_secondaries.front();
}

AIObject* AIObject::getNextSecondary(int32_t& iterator) const
{
    if (iterator >= 0 && size_t(iterator) < m_secondaries.size())
        return m_secondaries[size_t(iterator++)];
    iterator = -1;
    return nullptr;
}

// Null for a secondary that init has not linked yet or whose primary has been destroyed.
AIObject* AIObject::getPrimary()
{
    if (!m_secondary)
        return this;
    return m_primary;
}

// Has no effect on a primary. Removes this object from the old primary's list but does not enter
// it in the new one's; null just unlinks it.
void AIObject::setPrimary(AIObject* primary)
{
    if (!m_secondary)
        return;
    AIObject* object = primary;
    if (m_primary != nullptr && m_primary != object) {
        auto& list = m_primary->m_secondaries;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_primary = object;
}

void AIObject::unlinkSecondaries()
{
    // Writes the pointer directly, because setPrimary would erase from the list this loop is
    // walking.
    for (AIObject* secondary : m_secondaries)
        secondary->m_primary = nullptr;
    m_secondaries.clear();
    if (m_primary != nullptr) {
        auto& list = m_primary->m_secondaries;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_primary = nullptr;
    }
}

AIObjectPlugIn* AIObject::getPlugIn(int32_t kind) const
{
    return kind >= 0 && kind < int32_t(m_plugIns.size()) ? m_plugIns[size_t(kind)] : nullptr;
}

// Takes ownership in every case: a plug-in of an unknown kind is deleted at once, and one already
// in the slot is deleted and replaced.
void AIObject::addPlugIn(AIObjectPlugIn* plugIn)
{
    if (plugIn == nullptr)
        return;
    const int32_t kind = plugIn->getKind();
    if (kind < 0 || kind >= int32_t(m_plugIns.size())) {
        delete plugIn;
        return;
    }
    delete m_plugIns[size_t(kind)];
    m_plugIns[size_t(kind)] = plugIn;
}

void AIObject::destroyPlugIns()
{
    for (AIObjectPlugIn*& plugIn : m_plugIns) {
        delete plugIn;
        plugIn = nullptr;
    }
}

// The side acts as a condition: the object moves only if the caller names its present side, and
// the result tells whether it did.
bool AIObject::setPositionIfSide(const kov2::Vec3& position, int32_t side)
{
    kov2::world::IObject* object = getObject();
    if (side != m_side || object == nullptr)
        return false;
    object->setAbsolutePosition(position);
    return true;
}

bool AIObject::setTransformIfSide(const kov2::Mat4& transform, int32_t side)
{
    kov2::world::IObject* object = getObject();
    if (side != m_side || object == nullptr)
        return false;
    object->setAbsoluteMatrix(transform);
    return true;
}

// Takes the object out of its grid and tells the plug-ins, but leaves the handles and records in
// place until they are removed or the object is destroyed.
void AIObject::detach()
{
    if (m_registered && (m_side != 0 || !isPerSide()))
        leaveGrid();
    for (AIObjectPlugIn* plugIn : m_plugIns)
        if (plugIn != nullptr)
            plugIn->detach();
}

uint32_t AIObject::getPlugInMask() const { return m_template != nullptr ? m_template->getKindMask() : 0u; }

void AIObject::stampSideChange()
{
    // The cast relies on addPlugIn filing each plug-in under its own getKind, so the slot holds a
    // unit plug-in or null.
    if (auto* unit = static_cast<AIObjectUnit*>(getPlugIn(PKUnit)))
        unit->setSideChangeStamp(-1000.0f);
}

// Spreads a side change over the whole group, whichever member it starts at. If a secondary goes
// to side 2, its primary follows and calls all secondaries; the first one already has side 2 and
// returns. This ends only because setSide stores m_side before calling here.
void AIObject::passSideOn(int32_t side)
{
    if (isPrimary()) {
        // A copy: a secondary's side change comes back here and ends.
        const std::vector<AIObject*> secondaries = m_secondaries;
        for (AIObject* secondary : secondaries)
            secondary->setSide(side);
    } else if (m_primary != nullptr) {
        m_primary->setSide(side);
    }
}

void AIObject::addInformationPlugIns(Information* info, uint32_t handle, bool real, int32_t side)
{
    // A secondary's body (physical and cover parts) is its primary's.
    AIObject* body = this;
    if (!isPrimary() && m_primary != nullptr) {
        // getInformation makes the primary's record if it is missing, so the body's information
        // exists before this object's plug-ins are added. Side 0 comes from shared objects, which
        // skip this step.
        if (side != 0 && resolve(m_primary->getInformation(side)) == nullptr)
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectSource, __LINE__, "primaryInfo != 0")
                << "Primary object did not have information.";
        body = m_primary;
    }
    for (int32_t kind = 0; kind < c_plugInKindCount; ++kind) {
        // Depends on the order of the kinds: those up to PKPhysical come from the body, later ones
        // from this object.
        AIObjectPlugIn* plugIn = (kind <= PKPhysical ? body : this)->getPlugIn(kind);
        if (plugIn == nullptr)
            continue;
        InformationPlugIn* ipi = plugIn->createInformationPlugIn(handle, real);
        // A known record may lack a plug-in without notice; for a real one that is reported,
        // except for PKControlInfo. The loop carries on either way.
        if (ipi == nullptr && real && kind != PKControlInfo)
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectSource, __LINE__, "!(pIpi == 0 && bReal)")
                << "Failed to create informationPlugIn.";
        if (ipi != nullptr)
            info->addPlugIn(ipi);
    }
}

// ---- AIObjectReal ----

AIObjectReal::AIObjectReal(const AITemplate* aiTemplate, kov2::world::IObject* object, bool secondary)
    : AIObject(aiTemplate, object, secondary), m_handles(size_t(std::max(AI::sideCount(), 0)) + 1, 0u)
{
}

// m_handles has a slot for side 0 as well, so two sides make three slots. Each handle leaves its
// grid before its record is dropped, while it can still be resolved.
AIObjectReal::~AIObjectReal()
{
    for (size_t side = 0; side < m_handles.size(); ++side) {
        const uint32_t handle = m_handles[side];
        if (handle == 0)
            continue;
        if (isPrimary())
            if (AIInformationGrid* grid = AI::informationGrid(int32_t(side), isUnit())) {
                if (int32_t(side) != m_side)
                    grid->removeIf(handle, nullptr);
                else if (m_registered)
                    grid->remove(handle);
            }
        dropRecord(handle);
        m_handles[side] = 0;
    }
    m_registered = false;
}

uint32_t AIObjectReal::getHandle(int32_t side) const
{
    return side >= 0 && size_t(side) < m_handles.size() ? m_handles[size_t(side)] : 0u;
}

// Gives the object's own side a real record and other sides a known one. For an object on side 1
// of two, side 1 gets InformationReal, side 2 gets InformationKnown, and 0 and 3 are refused with
// 0. If a record exists its handle is returned unchanged.
uint32_t AIObjectReal::createInformation(float time, int32_t side)
{
    if (side == 0) {
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectSource, __LINE__, "iSide != 0");
        return 0;
    }
    if (!validSide(side, "iSide <= IAISettings::getInstance()->getNSides()") || informationManager == nullptr)
        return 0;
    // The side count may have grown since construction. The resize has to come before the
    // reference below is taken, since it can move the elements.
    if (size_t(side) >= m_handles.size())
        m_handles.resize(size_t(side) + 1, 0u);
    uint32_t& handle = m_handles[size_t(side)];
    if (resolve(handle) != nullptr)
        return handle;
    const AITemplate& t = *m_template;
    const bool real = side == m_side;
    Information* record = nullptr;
    if (real)
        record = new InformationReal(this, t.m_types, t.m_basicTemp, time, t.m_allowedTimeDiff);
    else
        record = new
            InformationKnown(this, t.m_types, time, t.m_degeneration, t.m_basicTemp, t.m_allowedTimeDiff, side);
    if (AI::checkPointer(record) == nullptr)
        return handle;
    // A handle that is still live is reused with the new record, so code that remembers the number
    // reaches the new information. Otherwise the table gives out a fresh handle, and 0 from it
    // means the record was not taken and is deleted here.
    if (!isLiveHandle(handle)) {
        handle = informationManager->addInformation(record);
        if (handle == 0) {
            delete record;
            return 0;
        }
    } else {
        informationManager->setInformation(handle, record);
    }
    if (real)
        m_registered = isPrimary();
    addInformationPlugIns(record, handle, real, side);
    if (isPrimary())
        if (AIInformationGrid* grid = AI::informationGrid(side, isUnit()))
            grid->addOrUpdate(handle);
    // The record is updated last, when its plug-ins are attached and its handle is stored.
    record->update(time);
    return handle;
}

// Gives up the handle as well as the record, so a later createInformation for this side asks the
// table for a new handle.
void AIObjectReal::removeInformation(int32_t side)
{
    if (side < 0 || size_t(side) >= m_handles.size() || m_handles[size_t(side)] == 0)
        return;
    uint32_t& handle = m_handles[size_t(side)];
    if (isPrimary() && (side != m_side || m_registered)) {
        if (AIInformationGrid* grid = AI::informationGrid(side, isUnit()))
            grid->removeIf(handle, nullptr);
        if (side == m_side)
            m_registered = false;
    }
    dropRecord(handle);
    handle = 0;
}

void AIObjectReal::removeAllInformation()
{
    for (size_t side = 0; side < m_handles.size(); ++side) {
        uint32_t& handle = m_handles[side];
        if (handle == 0)
            continue;
        if (isPrimary())
            if (AIInformationGrid* grid = AI::informationGrid(int32_t(side), isUnit()))
                grid->removeIf(handle, nullptr);
        dropRecord(handle);
        handle = 0;
    }
    m_registered = false;
}

uint32_t AIObjectReal::getHandleOf(const Information* info) const
{
    if (info == nullptr)
        return 0;
    for (size_t side = 1; side < m_handles.size(); ++side)
        if (m_handles[side] != 0 && resolve(m_handles[side]) == info)
            return m_handles[side];
    return 0;
}

// Moves the real record between handles instead of rebuilding it. Going from side 1 to 2, side 2's
// known record is deleted and its handle gets the real one; side 1's handle is emptied and then
// filled with a new known record. Both handles keep their numbers if they were live.
void AIObjectReal::setSide(int32_t newSide)
{
    if (newSide == m_side)
        return;
    if (!validSide(newSide, "iNewSide >= 0 && iNewSide <= IAISettings::getInstance()->getNSides()"))
        return;
    if (size_t(newSide) >= m_handles.size())
        m_handles.resize(size_t(newSide) + 1, 0u);
    const int32_t oldSide = m_side;
    Information* oldRecord = resolve(getHandle(oldSide));
    const int32_t oldSort = oldRecord != nullptr ? oldRecord->getInformationSort() : Information::None;
    uint32_t& newHandle = m_handles[size_t(newSide)];
    Information* newRecord = resolve(newHandle);
    if (newRecord != nullptr && newRecord->getInformationSort() == Information::Real)
        kov2::DebugMessage(kov2::DTAssert, c_aiObjectSource, __LINE__,
                           "maiThisInfo[iNewSide] == -1 || informationManager->getInformation(maiThisInfo[iNewSide])"
                           "->getInformationSort() != Information::Real");
    if (oldSort == Information::Real && informationManager != nullptr) {
        // The owning side's live record moves to the new side's handle.
        if (!isLiveHandle(newHandle)) {
            newHandle = informationManager->addInformation(oldRecord);
        } else {
            delete newRecord;
            informationManager->setInformation(newHandle, oldRecord);
        }
        if (isPrimary() && newHandle != 0) {
            if (AIInformationGrid* grid = AI::informationGrid(newSide, isUnit()))
                grid->addOrUpdate(newHandle);
            m_registered = true;
        }
        // Has to be emptied first: createInformationNow would otherwise find the moved record
        // here, return at once and leave one record under two handles.
        informationManager->setInformation(m_handles[size_t(oldSide)], nullptr);
        // Set before the old side's record is made, because createInformation compares with m_side
        // to choose between real and known.
        m_side = newSide;
        if (oldSide != 0)
            createInformationNow(oldSide);
    } else {
        // There is no real record to move, as when an object first goes from side 0 to a side. A
        // known record of the new side is removed but its handle kept, so that
        // createInformationNow makes a real one in its place. Side 0 gets none.
        if (newRecord != nullptr) {
            delete newRecord;
            informationManager->setInformation(newHandle, nullptr);
            m_registered = false;
        }
        m_side = newSide;
        if (newSide != 0)
            createInformationNow(newSide);
    }
    stampSideChange();
    passSideOn(newSide);
}

// ---- AIObjectShared ----

AIObjectShared::AIObjectShared(const AITemplate* aiTemplate, kov2::world::IObject* object, bool secondary)
    : AIObject(aiTemplate, object, secondary)
{
}

AIObjectShared::~AIObjectShared() { removeAllInformation(); }

// A shared object does not answer as an object component; other ids go to the base class.
kov2::IBase* AIObjectShared::queryInterface(uint32_t iid)
{
    if (iid == kov2::world::IObjectComponent::c_iid)
        return nullptr;
    return AIObject::queryInterface(iid);
}

// The single record serves all sides, so it stays where it is and only the number, the unit's
// stamp and the linked objects change.
void AIObjectShared::setSide(int32_t side)
{
    if (side == m_side)
        return;
    if (!validSide(side, "iNewSide >= 0 && iNewSide <= IAISettings::getInstance()->getNSides()"))
        return;
    m_side = side;
    stampSideChange();
    passSideOn(side);
}

// The side is ignored: there is one real record, kept in the grid of side 0. As in the per-side
// version, a live handle without a record is filled again and a dead one replaced.
uint32_t AIObjectShared::createInformation(float time, int32_t)
{
    if (resolve(m_handle) != nullptr || informationManager == nullptr)
        return m_handle;
    const AITemplate& t = *m_template;
    Information* record =
        AI::checkPointer(new InformationReal(this, t.m_types, t.m_basicTemp, time, t.m_allowedTimeDiff));
    if (record == nullptr)
        return m_handle;
    if (!isLiveHandle(m_handle)) {
        m_handle = informationManager->addInformation(record);
        if (m_handle == 0) {
            delete record;
            return 0;
        }
    } else {
        informationManager->setInformation(m_handle, record);
    }
    addInformationPlugIns(record, m_handle, true, 0);
    if (isPrimary()) {
        if (AIInformationGrid* grid = AI::informationGrid(0, isUnit()))
            grid->addOrUpdate(m_handle);
        m_registered = true;
    }
    record->update(time);
    return m_handle;
}

// Removing the information for one side removes it for all, since they share the handle.
void AIObjectShared::removeInformation(int32_t) { removeAllInformation(); }

void AIObjectShared::removeAllInformation()
{
    if (m_handle == 0)
        return;
    if (m_registered)
        if (AIInformationGrid* grid = AI::informationGrid(0, isUnit()))
            grid->removeIf(m_handle, nullptr);
    m_registered = false;
    dropRecord(m_handle);
    m_handle = 0;
}

// The null test matters: a handle without a record resolves to null and would otherwise match a
// null info.
uint32_t AIObjectShared::getHandleOf(const Information* info) const
{
    return info != nullptr && resolve(m_handle) == info ? m_handle : 0u;
}

// ---- creation ----

AIObject* AI::createAIObject(const AITemplate& aiTemplate, kov2::world::IObject* object)
{
    // Two template flags choose among four classes; a secondary template with common knowledge
    // gives AIObjectSecondaryShared. The object keeps a pointer to the template, which therefore
    // has to outlive it. No information is made here; that is left to init.
    AIObject* created = nullptr;
    if (aiTemplate.m_secondary)
        created = aiTemplate.m_commonKnowledge
                      ? static_cast<AIObject*>(new AIObjectSecondaryShared(&aiTemplate, object))
                      : new AIObjectSecondaryReal(&aiTemplate, object);
    else
        created = aiTemplate.m_commonKnowledge
                      ? static_cast<AIObject*>(new AIObjectPrimaryShared(&aiTemplate, object))
                      : new AIObjectPrimaryReal(&aiTemplate, object);
    if (AI::checkPointer(created) == nullptr)
        return nullptr;
    for (int32_t kind = 0; kind < c_plugInKindCount; ++kind) {
        AITemplatePlugIn* templatePlugIn = aiTemplate.getPlugIn(kind);
        if (templatePlugIn == nullptr)
            continue;
        AIObjectPlugIn* plugIn = AI::createObjectPlugIn(*created, *templatePlugIn);
        // A plug-in that cannot be made leaves its slot empty, and the object is still returned.
        // Users of getPlugIn have to expect null.
        if (plugIn == nullptr) {
            kov2::DebugMessage(kov2::DTAssert, c_aiObjectSource, __LINE__, "plugIn != 0") << "Failed to create plugIn.";
            continue;
        }
        created->addPlugIn(plugIn);
    }
    return created;
}

} // namespace tovi::tw

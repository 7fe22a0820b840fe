// The object-tree walks over a vehicle with a seated soldier, a vehicle
// hanging on it, a skipped child and an ordinary part.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/World/IObject.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "TWMainNewRend/GameServer.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;

namespace {

class TemplateDouble final : public IObjectTemplate {
public:
    explicit TemplateDouble(uint32_t classId) : m_classId(classId) {}
    // The reference counts are fixed and release never deletes, so the fixture can hold these
    // doubles as plain members and pass their addresses around.
    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t) override { return nullptr; }
    uint32_t getClassId() override { return m_classId; }
    void setName(const std::string&) override {}
    const std::string& getName() const override { return m_name; }
    void setId(int32_t) override {}
    int32_t getId() override { return 0; }
    uint32_t getFlags() override { return 0; }
    void setFlags(uint32_t, uint32_t) override {}
    // Answers with itself for its own class id and null for any other, so code that asks a
    // template what it implements sees exactly one class per double.
    IObjectTemplate* queryImplementation(uint32_t classId) override { return classId == m_classId ? this : nullptr; }
    IObject* createObject() override { return nullptr; }
    void setComponent(int32_t, IBase*) override {}
    IBase* getComponent(int32_t, uint32_t) override { return nullptr; }
    void precache() override {}
    void setCullRadiusScale(float) override {}
    float getCullRadiusScale() override { return 1.0f; }
    void setNetworkableInfo(const std::string&) override {}
    const std::string& getNetworkableInfo() override { return m_name; }

private:
    uint32_t m_classId;
    std::string m_name;
};

// The shared log of the walks: updateInGroup appends the object's name, so the vector shows both
// who was updated and in which order. It outlives a single test, which is why it has to be emptied
// before each walk that is compared.
std::vector<std::string> g_updates;

// An object that records its handle updates; a vehicle also answers the
// player control interface and names its seated soldier.
class TreeObject final : public IObject {
public:
    // The template pointer is kept as it is and not owned, so the template must outlive the
    // object. Each object starts with OFInUpdateList set; a test that wants a silent object clears
    // the flag itself.
    TreeObject(const std::string& name, IObjectTemplate* objectTemplate) : m_name(name)
    {
        m_template = objectTemplate;
        mFlags |= OFInUpdateList;
    }
    int addRef() override { return 1; }
    int release() override { return 1; }
    // The control interface lives in a separate object, so a vehicle hands out m_control here
    // rather than itself. For a part m_control is null and the query fails, which is how an
    // ordinary part differs from a vehicle.
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IPlayerControlObject::c_iid)
            return m_control;
        return iid == IBase::c_iid || iid == IObject::c_iid ? this : nullptr;
    }
    void init() override {}
    void removeFromWorld() override {}
    void destroy() override {}
    bool isRemoved() const override { return false; }
    bool setComponent(uint32_t, IBase*) override { return true; }
    IBase* getComponent(uint32_t, uint32_t) override { return nullptr; }
    // Bits are set first and cleared second, so a bit passed in both arguments ends up cleared.
    // setFlags(OFRemoved, 0) only adds and setFlags(0, OFInUpdateList) only takes away.
    void setFlags(uint32_t set, uint32_t clear) override { mFlags = (mFlags | set) & ~clear; }
    const std::string& getName() const override { return m_name; }
    void setName(const std::string& name) override { m_name = name; }
    const Vec3& getAbsolutePosition() override { return m_position; }
    void setAbsolutePosition(const Vec3&) override {}
    const Mat4& getAbsoluteMatrix() override { return m_matrix; }
    void setAbsoluteMatrix(const Mat4&) override {}
    float getBoundingRadius() override { return 0.0f; }
    void updateVisual(float, float) override {}
    void update(float) override {}
    void updateInGroup(float, uint32_t) override { g_updates.push_back(m_name); }
    bool handleCollision(IObject*, const Vec3*, const Vec3*, const Vec3*, int32_t, int32_t) override { return true; }
    void updateGeometryMatrix() override {}
    int32_t getPhysicsFrequency() override { return 1; }
    int32_t getUpdateGroup() override { return m_group; }
    // The group is really stored, unlike most setters here, because the mode test reads it back
    // after clearing.
    void setUpdateGroup(int32_t group) override { m_group = group; }
    const Vec3& getPosition() override { return m_position; }
    void setPosition(const Vec3&) override {}
    const Mat4& getMatrix() override { return m_matrix; }
    void setMatrix(const Mat4&) override {}
    // Gives the child that was added first, or null for a leaf. The later children are reached
    // through the m_nextSibling links that addChild sets.
    IObject* getFirstChild() override { return m_children.empty() ? nullptr : m_children.front(); }
    // Children must be TreeObjects, since the cast is unchecked. The parent only links them and
    // does not own them.
    void addChild(IObject* child) override
    {
        auto* object = static_cast<TreeObject*>(child);
        object->m_parent = this;
        // The previous last child is linked to the new one before the push; after it, back() would
        // be the new object and the link would point to itself. The tank's children thus chain as
        // turret, trailer, hidden.
        if (!m_children.empty())
            m_children.back()->m_nextSibling = object;
        m_children.push_back(object);
    }
    void removeChild(IObject*) override {}
    void addSibling(IObject*) override {}
    void removeSibling(IObject*) override {}
    void setParent(IObject* parent) override { m_parent = parent; }
    void clearCachedRoot() override {}
    void handlePlayerInput(IPlayer*, const io::PlayerInput*, float) override {}
    void handleEvent(int32_t, const void*) override {}
    uint8_t getTeam() override { return 0; }
    void setTeam(uint8_t) override {}
    uint8_t getPlayerByteA() override { return 0; }
    void setPlayerByteA(uint8_t) override {}

    // Set by the fixture for vehicles and left null for parts and the soldier. Not owned; the seat
    // must live as long as queries are made.
    IBase* m_control = nullptr;

private:
    std::string m_name;
    Vec3 m_position;
    Mat4 m_matrix;
    int32_t m_group = 0;
    std::vector<TreeObject*> m_children;
};

// The player control interface of a vehicle: only its seated soldier matters here.
class SeatDouble final : public IPlayerControlObject {
public:
    // A null soldier makes an empty seat, for which isOccupied answers false.
    explicit SeatDouble(IObject* soldier) : m_soldier(soldier) {}
    int addRef() override { return 1; }
    int release() override { return 1; }
    // Answers with itself whatever interface is asked for, so this double cannot show that a
    // caller asks for the right one.
    IBase* queryInterface(uint32_t) override { return this; }
    IPlayer* getPlayer() override { return nullptr; }
    IObject* getSoldier() override { return m_soldier; }
    bool isOccupied() override { return m_soldier != nullptr; }
    int32_t getLastPlayerId() override { return -1; }
    double getLastExitTime() override { return 0.0; }
    void enter(IPlayer*, int32_t) override {}
    void exit(int32_t) override {}
    IObject* releasePlayer() override { return nullptr; }
    int32_t getPcoId() override { return -1; }
    void setPcoId(int32_t) override {}
    CameraList& getCameras() override { return m_cameras; }
    void nextCamera() override {}
    ICamera* getCurrentCamera() override { return nullptr; }
    PositionMap& getPositions() override { return m_positions; }
    PositionIdList& getPositionIds() override { return m_positionIds; }
    IPlayerControlObject* getControllingPosition() override { return this; }
    void clearWeapons() override {}
    void addWeapon(IObject*) override {}
    int32_t getWeaponCount() override { return 0; }
    WeaponList& getWeapons() override { return m_weapons; }
    IObject* getWeapon(int32_t) override { return nullptr; }
    bool isSubPos() override { return false; }
    bool isSonarPos() override { return false; }
    bool isArtPos() override { return false; }
    void addOccupant(int32_t) override {}
    void removeOccupant() override {}
    int32_t getVehicleTeam() override { return 0; }
    void addControlledPart(IObject*) override {}
    void removeControlledPart(IObject*) override {}
    void setAbandonTime(float) override {}
    void setSpawnerId(int32_t) override {}
    int32_t getSpawnerId() override { return -1; }
    void setSpawnerFlag(bool) override {}
    bool getSpawnerFlag() override { return false; }
    const Vec3& getNameTagOffset() override { return m_zero; }
    const Vec3& getCameraOffset() override { return m_zero; }
    float getCameraDistanceFactor() override { return 1.0f; }
    int32_t getVehicleCameraShake() override { return 0; }
    float getVehicleFov() override { return 0.0f; }

private:
    IObject* m_soldier;
    CameraList m_cameras;
    PositionMap m_positions;
    PositionIdList m_positionIds;
    WeaponList m_weapons;
    Vec3 m_zero;
};

// Builds one tree for all tests: the tank carries the turret, the trailer and the hidden part, and
// the gun hangs on the turret. The soldier is in no child list, so a walk can find him only
// through the tank's seat.
class WorldTickTreeTest : public ::testing::Test {
protected:
    WorldTickTreeTest()
    {
        // The control must be in place before a walk, as it is what makes queryInterface answer
        // for a vehicle.
        m_tank.m_control = &m_tankSeat;
        m_trailer.m_control = &m_trailerSeat;
        m_tank.addChild(&m_turret);
        m_tank.addChild(&m_trailer);
        m_tank.addChild(&m_hidden);
        m_turret.addChild(&m_gun);
        // The hidden part keeps OFInUpdateList and gains OFRemoved, so when an update walk leaves
        // it out, that flag is the reason.
        m_hidden.setFlags(OFRemoved, 0);
        // Names logged by an earlier test would otherwise stand in front of this test's own.
        g_updates.clear();
    }

    // The order of the members matters: the templates come before the objects that take their
    // addresses, and the soldier before the seat that points to him.
    TemplateDouble m_vehicleTemplate{c_templateClassPlayerControlObject};
    TemplateDouble m_soldierTemplate{c_templateClassSoldier};
    TemplateDouble m_partTemplate{38014};
    TreeObject m_soldier{"soldier", &m_soldierTemplate};
    TreeObject m_tank{"tank", &m_vehicleTemplate};
    TreeObject m_turret{"turret", &m_partTemplate};
    TreeObject m_gun{"gun", &m_partTemplate};
    TreeObject m_trailer{"trailer", &m_vehicleTemplate};
    TreeObject m_hidden{"hidden", &m_partTemplate};
    SeatDouble m_tankSeat{&m_soldier};
    // An empty seat, so the trailer adds its own name to the log and nobody else's.
    SeatDouble m_trailerSeat{nullptr};
};

} // namespace

TEST_F(WorldTickTreeTest, HandleUpdateReachesTheSeatedSoldierOnceAndStopsAtOtherVehicles)
{
    // With the last argument false the walk does not enter the trailer. The soldier comes directly
    // after his vehicle and before its children, and the comparison of the whole vector also
    // proves that nobody is updated twice.
    tovi::tw::handleUpdateTree(&m_tank, 0, 0.1f, false);
    EXPECT_EQ(g_updates, (std::vector<std::string>{"tank", "soldier", "turret", "gun"}));
    g_updates.clear();
    // With true the trailer joins in at its place among the children, behind the turret's whole
    // branch. The hidden part stays out either way.
    tovi::tw::handleUpdateTree(&m_tank, 0, 0.1f, true);
    EXPECT_EQ(g_updates, (std::vector<std::string>{"tank", "soldier", "turret", "gun", "trailer"}));
    g_updates.clear();
    // Taking the turret off the update list silences the turret alone: the gun below it is still
    // updated, so the flag must not end the descent.
    m_turret.setFlags(0, OFInUpdateList);
    tovi::tw::handleUpdateTree(&m_tank, 0, 0.1f, false);
    EXPECT_EQ(g_updates, (std::vector<std::string>{"tank", "soldier", "gun"}));
}

TEST_F(WorldTickTreeTest, ModeWalksSkipPlayerControlObjectsButNotSkippedChildren)
{
    tovi::tw::setObjectTreeMode(&m_tank, false);
    // The hidden part is in this list although it carries OFRemoved: the flag that keeps it out of
    // the update walk has no say in the mode walk.
    for (TreeObject* object : {&m_tank, &m_turret, &m_gun, &m_hidden})
        EXPECT_TRUE(tovi::tw::isObjectTreeModeSet(object)) << object->getName();
    EXPECT_FALSE(tovi::tw::isObjectTreeModeSet(&m_trailer));
    // The second call passes true and now reaches the trailer, which the first had left alone.
    tovi::tw::setObjectTreeMode(&m_tank, true);
    EXPECT_TRUE(tovi::tw::isObjectTreeModeSet(&m_trailer));
    // Clearing must reach as far as setting did. The trailer and the gun, which is two levels
    // below the tank, both read group 0 again.
    tovi::tw::clearObjectTreeMode(&m_tank, true);
    EXPECT_EQ(m_trailer.getUpdateGroup(), 0);
    EXPECT_EQ(m_gun.getUpdateGroup(), 0);
}

TEST_F(WorldTickTreeTest, OnlyRootsAndControlObjectsAreMarkedSeparate)
{
    // Both objects have the tank as their parent, so the difference lies in the control interface:
    // the trailer has one and gets the flag, the turret has none and stays as it was.
    tovi::tw::markSeparateObject(&m_trailer);
    tovi::tw::markSeparateObject(&m_turret);
    EXPECT_NE(m_trailer.getFlags() & OFRemoved, 0u);
    EXPECT_EQ(m_turret.getFlags() & OFRemoved, 0u);
    // Unmarking takes the same bit off again, so a marked vehicle can return to the tree's normal
    // walks.
    tovi::tw::unmarkSeparateObject(&m_trailer);
    EXPECT_EQ(m_trailer.getFlags() & OFRemoved, 0u);
}

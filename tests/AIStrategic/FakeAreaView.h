/*
 * A strategic area view of the strategy tests: areas with a status per side,
 * neighbours, object-type flags and assigned units, and a record of the
 * names the manager selected.
 */
#pragma once

#include <string>
#include <vector>

#include "AIStrategic/IStrategicAreaView.h"

namespace halvo::test {

using tovi::tw::ai::MapStatus;

// An area's index is its position in the list, and add() returns it for the test to use. Tests
// edit the areas directly between calls, so answers follow the current contents. The accessors
// index without a range check: callers pass 0 to getObjectCount() - 1.
class FakeAreaView final : public tovi::tw::IStrategicAreaView {
public:
    struct Area {
        // The two status entries belong to sides 1 and 2, so a lookup uses side - 1; a side of 0
        // would read before the array.
        std::string name;
        bool area = true;
        MapStatus status[2] = {MapStatus::Neutral, MapStatus::Neutral};
        std::vector<int> neighbours;
        unsigned flags = 0;
        int assigned = 0;
        bool attack = true;
    };

    // An area whose status for side 1 is the given one (mirrored for side 2).
    int add(const std::string& name, MapStatus side1)
    {
        Area a;
        a.name = name;
        a.status[0] = side1;
        // Owned and Hostile swap for side 2, while Neutral stays the same: an area Owned by side 1
        // is Hostile seen from side 2.
        a.status[1] = side1 == MapStatus::Owned ? MapStatus::Hostile
                      : side1 == MapStatus::Hostile ? MapStatus::Owned : side1;
        areas.push_back(a);
        return int(areas.size()) - 1;
    }

    int32_t getObjectCount() const override { return int32_t(areas.size()); }
    bool isArea(int32_t i) const override { return areas[size_t(i)].area; }
    std::string getName(int32_t i) const override { return areas[size_t(i)].name; }
    MapStatus getStatus(int32_t i, int32_t side) const override { return areas[size_t(i)].status[side - 1]; }
    bool hasNeighbourWithStatus(int32_t i, MapStatus status, int32_t side) const override
    {
        // Neighbour links have one direction. Listing B under A does not list A under B, so a test
        // sets both lists when it wants a mutual border.
        for (int n : areas[size_t(i)].neighbours)
            if (getStatus(n, side) == status)
                return true;
        return false;
    }
    bool hasNeighbourOfWithStatus(int32_t i, MapStatus status, int32_t side) const override
    {
        // The reverse question: it searches for areas that list i as their neighbour and ignores
        // i's own list.
        for (size_t other = 0; other < areas.size(); ++other)
            for (int n : areas[other].neighbours)
                if (n == i && getStatus(int32_t(other), side) == status)
                    return true;
        return false;
    }
    // The flag is a bit number, not a mask: flag 3 tests the bit with value 8.
    bool hasObjectTypeFlag(int32_t i, int32_t flag) const override { return (areas[size_t(i)].flags >> flag) & 1u; }
    int32_t getNumberOfAssignedUnits(int32_t i, int32_t) const override { return areas[size_t(i)].assigned; }
    bool isAttackMode(int32_t i, int32_t) const override { return areas[size_t(i)].attack; }
    int32_t setActiveArea(const std::string& name) override
    {
        // The name is recorded before the search, so failed lookups show up in the record too.
        selected.push_back(name);
        for (size_t i = 0; i < areas.size(); ++i)
            if (areas[i].name == name)
                return int32_t(i);
        return -1;
    }

    std::vector<Area> areas;
    std::vector<std::string> selected;
};

// Installs the view while it lives.
class InstalledView {
public:
    // The view is borrowed and must outlive this object. Destruction installs null, not the view
    // that was there before, so nested instances do not restore the outer one.
    explicit InstalledView(tovi::tw::IStrategicAreaView* view) { tovi::tw::AI::setStrategicAreaView(view); }
    ~InstalledView() { tovi::tw::AI::setStrategicAreaView(nullptr); }
};

} // namespace halvo::test

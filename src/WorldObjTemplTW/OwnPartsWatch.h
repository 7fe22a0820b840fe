/*
 * Keeps the parts lists a position hands out (its positions and weapons,
 * collected from its own hierarchy) free of freed objects: a console delete
 * of one child, a script or an effect may free a part while its vehicle or
 * soldier lives on. One per position, registered with the object manager's
 * death notice for the position's life:
 *
 *     m_partsWatch.watch();                          // in init
 *     m_partsWatch.notePosition(part->getId(), id);  // as m_positions gets an entry
 */
#pragma once

#include <cstdint>
#include <map>

#include "Engine/World/IObjectManager.h"
#include "Engine/World/IPlayerControlObject.h"

namespace tovi::kov2::world {

class OwnPartsWatch final : public IObjectDeathListener {
public:
    OwnPartsWatch(PositionMap& positions, WeaponList& weapons) : m_positions(positions), m_weapons(weapons) {}
    ~OwnPartsWatch();
    OwnPartsWatch(const OwnPartsWatch&) = delete;
    OwnPartsWatch& operator=(const OwnPartsWatch&) = delete;

    // Hears of deaths from the current object manager on (no-op without one or when already listening).
    void watch();
    // The object with this id is the position entry pcoId.
    void notePosition(uint32_t objectId, int32_t pcoId) { m_positionIds[objectId] = pcoId; }
    void forgetPositions() { m_positionIds.clear(); }

    void onObjectUnregistered(IObject* object, uint32_t id) override;
    void onObjectManagerGone(IObjectManager* manager) override;

private:
    PositionMap& m_positions;
    WeaponList& m_weapons;
    std::map<uint32_t, int32_t> m_positionIds;
    // The manager it listens to; a manager that goes says so (onObjectManagerGone), which clears this.
    IObjectManager* m_manager = nullptr;
};

} // namespace tovi::kov2::world

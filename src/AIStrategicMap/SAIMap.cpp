/*
 * Builds one side's strategic grid and situation tables as a fixed sequence of numbered stages.
 * update runs runStage until the pass ends or time is up, and m_stage and m_index carry the
 * position from one call to the next. The early stages empty the back buffer and collect object
 * handles; then addObject books each object into its cell and table, and addTypes spreads it over
 * the temperature tree by type. Later stages copy the tree into flat maps, smooth them, derive
 * ownership from the smoothed unit mix and let the owner fill in its values. The order matters,
 * since each stage reads what earlier ones completed, and the swap comes last.
 */
#include "AIStrategicMap/SAIMap.h"

#include <algorithm>
#include <cmath>

#include "AIUtils/AIEnums.h"
#include "AIUtils/TreeModifiers.h"
#include "Engine/Core/DebugMessage.h"
#include "Platform/PlatformTime.h"

namespace tovi::tw {

namespace {

constexpr const char* c_saiMapSource = "AIStrategicMap\\StrategicMap";
// Scales down the temperature of objects that do not count as units and of those belonging to
// neither side.
constexpr float c_otherFactor = 0.75f;
constexpr int32_t c_friendly = 0;
constexpr int32_t c_hostile = 1;
constexpr int32_t c_neutral = 2;

using C = ai::Conditional;

float& at(SituationTable& table, C entry) { return table[size_t(entry)]; }

bool hasType(const SAIMapObject& object, ai::InformationType type) { return (object.types >> type) & 1u; }

// Asks for the installed table on each call, so one installed later is picked up by the next map
// or reset; until then the static default-built table serves. Callers here copy the result.
const TreeModifiers& defaultModifiers()
{
    static const TreeModifiers fallback;
    const TreeModifiers* table = AI::getDefaultTreeModifiers();
    return table != nullptr ? *table : fallback;
}

// Makes the two buffers of a map, indexed 0 and 1 by m_front and its opposite.
template <class Map>
std::vector<Map> pair(int32_t xDim, int32_t yDim)
{
    std::vector<Map> maps;
    maps.emplace_back(xDim, yDim);
    maps.emplace_back(xDim, yDim);
    return maps;
}

} // namespace

namespace AI {

bool isValidSAIMapDimension(int32_t value, int32_t limit, const char* what)
{
    if (value >= 1 && value <= limit)
        return true;
    kov2::DebugMessage(kov2::DTWarning, c_saiMapSource, __LINE__)
        << "Error: " << what << " " << value << " is outside 1 to " << limit;
    return false;
}

} // namespace AI

// Dimensions below 1 are raised to 1, which keeps the cell size divisions from dividing by zero.
// The later initialisers read m_xDim and m_yDim, so these must stay declared ahead of the cell
// sizes and maps in the class.
SAIMap::SAIMap(int32_t side, int32_t xDim, int32_t yDim, float x0, float z0, float x1, float z1)
    : m_side(side), m_xDim(std::max(1, xDim)), m_yDim(std::max(1, yDim)), m_x0(x0), m_z0(z0), m_x1(x1), m_z1(z1),
      m_cellWidth((x1 - x0) / float(m_xDim)), m_cellDepth((z1 - z0) / float(m_yDim)),
      m_halfDiagonal(std::hypot(m_cellWidth * 0.5f, m_cellDepth * 0.5f)),
      m_unitMix(pair<ScalarMap>(m_xDim, m_yDim)), m_temperature(pair<ScalarMap>(m_xDim, m_yDim)),
      m_staticTemperature(pair<ScalarMap>(m_xDim, m_yDim)), m_friendlyForces(pair<ScalarMap>(m_xDim, m_yDim)),
      m_hostileForces(pair<ScalarMap>(m_xDim, m_yDim)), m_scratch(m_xDim, m_yDim),
      m_ownership(pair<IntMap>(m_xDim, m_yDim)), m_valueProduct(pair<ScalarMap>(m_xDim, m_yDim)),
      m_modifiers(defaultModifiers())
{
    // Both buffers need a valid start: readers may look at the front one before the first pass
    // ends, and the first pass reads its ownership. 1 is the value that leaves a product
    // unchanged.
    for (int b = 0; b < 2; ++b) {
        resetSituationTable(m_friendlyTable[b]);
        resetSituationTable(m_enemyTable[b]);
        m_treeCells[b].resize(size_t(m_xDim) * size_t(m_yDim));
        m_ownership[size_t(b)].fill(c_neutral);
        m_valueProduct[size_t(b)].fill(1.0f);
    }
}

void SAIMap::setModifierTable(const TreeModifiers* table)
{
    // A copy: the strategy that owns the table can be deleted by the
    // console (AI.kill) while the map lives on.
    m_modifiers = table != nullptr ? *table : defaultModifiers();
}

// Maps a position linearly onto the grid. On a level from 0 to 1024 with 32 cells, x = 100 gives
// 3.125 and so cell 3, while x = 1024 gives 32 and is refused: the far edge lies outside. A level
// of no width or depth yields infinity or not a number, which is refused too. The outputs mean
// something only when the result is true.
bool SAIMap::getCell(float x, float z, int32_t& mapX, int32_t& mapY) const
{
    const float fx = (x - m_x0) / (m_x1 - m_x0) * float(m_xDim);
    const float fy = (z - m_z0) / (m_z1 - m_z0) * float(m_yDim);
    // Outside the int range (or not a number) is outside the map.
    if (!(fx > -1.0f && fx < float(m_xDim)) || !(fy > -1.0f && fy < float(m_yDim)))
        return false;
    mapX = int32_t(fx);
    mapY = int32_t(fy);
    return mapX >= 0 && mapX < m_xDim && mapY >= 0 && mapY < m_yDim;
}

bool SAIMap::late(uint64_t deadline) const { return platform::performanceCounter() >= deadline; }

bool SAIMap::update(ISAIMapSource& source, ISAIMapOwner& owner, float budget)
{
    // The budget is in seconds and is turned into counter ticks; a negative one counts as 0, which
    // still lets the first step run.
    const double ticks = double(platform::performanceFrequency()) * double(std::max(0.0f, budget));
    const uint64_t deadline = platform::performanceCounter() + uint64_t(ticks);
    // The first step of a call always runs, and each stage makes at least
    // one row or item of progress a call: a side whose share is spent before
    // its turn still finishes its pass.
    bool first = true;
    for (;;) {
        if (!first && late(deadline))
            return false;
        first = false;
        // Remembered because runStage moves m_stage on, and back to 0 after the last stage.
        // Without it the end of a pass would go unseen and the loop would start another.
        const int32_t stage = m_stage;
        if (!runStage(source, owner, deadline))
            return false;
        if (stage == c_lastStage)
            return true;
    }
}

bool SAIMap::smoothStep(ScalarMap& from, ScalarMap& to, uint64_t deadline)
{
    return from.smooth(to, deadline, m_index);
}

// Runs the current stage until it ends (true, the next stage set) or the
// deadline stops it (false, the row or item kept); at least one row or item
// runs before the deadline is tested.
bool SAIMap::runStage(ISAIMapSource& source, ISAIMapOwner& owner, uint64_t deadline)
{
    // The back buffer. It stays the same through a pass because m_front changes only in the last
    // stage, so a resumed stage goes on writing where it stopped.
    const int32_t b = 1 - m_front;
    // Each stage has to end through this, directly or by way of rows: a leftover m_index would
    // make the following stage skip its first rows or items.
    const auto next = [this] {
        m_stage = m_stage == c_lastStage ? 0 : m_stage + 1;
        m_index = 0;
        return true;
    };
    // Per row of a long stage: false when the deadline stops it before row
    // m_index (never before the first row of a call).
    const auto rows = [&](auto&& work) {
        const int32_t start = m_index;
        for (; m_index < m_yDim; ++m_index) {
            if (m_index > start && late(deadline))
                return false;
            work(m_index);
        }
        return next();
    };
    switch (m_stage) {
    case 0:
        return next();
    case 1:
        if (!rows([&](int32_t y) {
                for (int32_t x = 0; x < m_xDim; ++x)
                    m_treeCells[b][cellIndex(x, y)].clear();
                m_unitMix[size_t(b)].fillRow(y, 0.0f);
            }))
            return false;
        // rows has already moved m_stage on by now, so the tables are reset in the same call that
        // clears the last row, and just once per pass.
        resetSituationTable(m_friendlyTable[b]);
        resetSituationTable(m_enemyTable[b]);
        return true;
    case 2:
        return rows([&](int32_t y) {
            m_friendlyForces[size_t(b)].fillRow(y, 0.0f);
            m_hostileForces[size_t(b)].fillRow(y, 0.0f);
        });
    case 3:
        // The list is taken once, in a single step, and then worked through over possibly many
        // frames. An object may be gone by the time stage 7 describes it, in which case nothing is
        // added.
        m_handles.clear();
        source.collectHandles(m_side, m_handles);
        return next();
    case 4:
        return next();
    case 5:
        // Sized and zeroed before the objects are booked; addObject marks a cell here when a unit
        // of the side stands in it, and the ownership stage reads the marks.
        m_friendlyPresence.assign(size_t(m_xDim) * size_t(m_yDim), 0);
        return next();
    case 6:
        m_hostilePresence.assign(size_t(m_xDim) * size_t(m_yDim), 0);
        return next();
    case 7: {
        const int32_t start = m_index;
        for (; m_index < int32_t(m_handles.size()); ++m_index) {
            if (m_index > start && late(deadline))
                return false;
            m_described.clear();
            source.describe(m_handles[size_t(m_index)], m_side, m_described);
            // The first entry decides for the whole handle: if it is gone, carries no temperature
            // or has value 0, its secondaries are dropped with it. A first entry of negative value
            // is still booked, while a secondary needs a value above 0.
            for (size_t i = 0; i < m_described.size(); ++i) {
                const SAIMapObject& object = m_described[i];
                const bool noTemperature = hasType(object, ai::ITNoTemperature);
                if (i == 0 && (!object.exists || noTemperature || object.value == 0.0f))
                    break; // neither it nor its secondaries
                if (i == 0 || (!noTemperature && object.value > 0.0f))
                    source.setTemperatureShare(object, addObject(object, owner, b));
            }
        }
        return next();
    }
    // Flattens the tree's sums into plain maps, because the smoothing stages work on those; the
    // tree cells keep their unsmoothed sums.
    case 8:
        m_handles.clear();
        return rows([&](int32_t y) {
            for (int32_t x = 0; x < m_xDim; ++x) {
                const TemperatureTreeCell& cell = m_treeCells[b][cellIndex(x, y)];
                m_temperature[size_t(b)](x, y) = cell.sum[ai::TTNTop];
                m_staticTemperature[size_t(b)](x, y) = cell.sum[ai::TTNStatic];
            }
        });
    // Odd stages smooth a map into the scratch map and the even stage after each smooths it back,
    // so every map is smoothed twice and ends up in place. The scratch map is shared, so the two
    // halves must stay adjacent. The stage number picks the map: 13 gives slot 2, the unit mix,
    // and 17 gives slot 4, the value product. Slot 3 is null and is not reached.
    case 9: case 11: case 13: case 17: case 19: case 21: {
        ScalarMap* maps[] = {&m_temperature[size_t(b)], &m_staticTemperature[size_t(b)], &m_unitMix[size_t(b)],
                             nullptr, &m_valueProduct[size_t(b)], &m_friendlyForces[size_t(b)],
                             &m_hostileForces[size_t(b)]};
        ScalarMap* map = maps[m_stage <= 13 ? (m_stage - 9) / 2 : (m_stage - 17) / 2 + 4];
        return smoothStep(*map, m_scratch, deadline) && next();
    }
    case 10: case 12: case 14: case 18: case 20: case 22: {
        ScalarMap* maps[] = {&m_temperature[size_t(b)], &m_staticTemperature[size_t(b)], &m_unitMix[size_t(b)],
                             nullptr, &m_valueProduct[size_t(b)], &m_friendlyForces[size_t(b)],
                             &m_hostileForces[size_t(b)]};
        ScalarMap* map = maps[m_stage <= 14 ? (m_stage - 10) / 2 : (m_stage - 18) / 2 + 4];
        return smoothStep(m_scratch, *map, deadline) && next();
    }
    // Must follow stage 14, since it needs the smoothed unit mix, through which units in
    // neighbouring cells can sway an empty one. The previous owner comes from the front buffer.
    case 15:
        return rows([&](int32_t y) {
            for (int32_t x = 0; x < m_xDim; ++x) {
                const size_t cell = cellIndex(x, y);
                m_ownership[size_t(b)](x, y) =
                    ownership(m_ownership[size_t(m_front)](x, y), m_friendlyPresence[cell] != 0,
                              m_hostilePresence[cell] != 0, m_unitMix[size_t(b)](x, y));
            }
        });
    case 16:
        return rows([&](int32_t y) {
            for (int32_t x = 0; x < m_xDim; ++x)
                m_valueProduct[size_t(b)](x, y) = m_treeCells[b][cellIndex(x, y)].product[ai::TTNTop];
        });
    // Runs once all objects are booked, so the owner sees finished sums, and before the swap, so
    // readers do not see tables without its values.
    case 23:
        owner.computeStrategicValues(m_friendlyTable[b], m_enemyTable[b]);
        return next();
    // Only here do readers move to the new buffer. Setting m_stage first lets any unexpected stage
    // number that lands in default wrap to 0 as well.
    case c_lastStage:
    default:
        m_friendlyPresence.clear();
        m_hostilePresence.clear();
        m_front = b;
        m_stage = c_lastStage;
        return next();
    }
}

// Makes ownership sticky. A held cell changes hands directly only when the mix favours the other
// side and the holder has no unit there: friendly, with just a hostile unit and a mix of -2, turns
// hostile, but stays friendly if a friendly unit is present. Without units it falls to neutral
// when the mix is weak or against the holder, even at -5. A neutral cell goes to the side the mix
// favours unless the other side has a unit in it.
int32_t SAIMap::ownership(int32_t old, bool f, bool h, float m) const
{
    switch (old) {
    case c_friendly:
        if (f || h)
            return m < 0.0f && !f ? c_hostile : c_friendly;
        return m < 0.001f ? c_neutral : c_friendly;
    case c_hostile:
        if (f || h)
            return m > 0.0f && !h ? c_friendly : c_hostile;
        return m > -0.001f ? c_neutral : c_hostile;
    case c_neutral:
        if (m > 0.0f)
            return h ? c_neutral : c_friendly;
        if (m < 0.0f)
            return f ? c_neutral : c_hostile;
        return c_neutral;
    default:
        return old;
    }
}

// Books one object and returns how much its cell's top temperature sum grew. A position off the
// map or a buffer other than 0 or 1 changes nothing and returns 0.
float SAIMap::addObject(const SAIMapObject& object, ISAIMapOwner& owner, int32_t b)
{
    int32_t mapX = 0;
    int32_t mapY = 0;
    if (b < 0 || b > 1 || !getCell(object.x, object.z, mapX, mapY))
        return 0.0f;
    bool own = owner.isOwnSide(object.side);
    const bool hostile = owner.isEnemySide(object.side);
    bool marked = false;
    float factor = object.hasUnit && object.unitCheck ? 1.0f : c_otherFactor;
    // An object of neither side is taken as friendly in a cell the side owned after the last pass,
    // otherwise as hostile. The front buffer is asked because the back one gets its ownership only
    // in stage 15. Such an object adds to the temperature tree alone, not to forces, presence,
    // unit mix or tables.
    if (!own && !hostile) {
        own = m_ownership[size_t(m_front)](mapX, mapY) == c_friendly;
        marked = true;
        factor = c_otherFactor;
    }
    float s[ai::c_battleStrengthCount] = {};
    float total = 0.0f;
    if (object.hasUnit) {
        for (int i = 0; i < ai::c_battleStrengthCount; ++i) {
            // A negative strength counts as 0, so it cannot cancel out another type's strength in
            // the total.
            s[i] = std::max(0.0f, object.battle[size_t(i)]);
            total += s[i];
        }
    }
    if (!(total >= 0.0f)) {
        kov2::DebugMessage(kov2::DTWarning, c_saiMapSource, __LINE__)
            << "Odd combatstrength " << total << " for object " << object.name;
        return 0.0f;
    }
    if (!marked) {
        const size_t cell = cellIndex(mapX, mapY);
        // Presence is kept only while a pass runs; outside one there is none to mark.
        std::vector<uint8_t>& presence = own ? m_friendlyPresence : m_hostilePresence;
        if (object.hasUnit && cell < presence.size())
            presence[cell] = 1;
        (own ? m_friendlyForces : m_hostileForces)[size_t(b)](mapX, mapY) += total;
        SituationTable& table = own ? m_friendlyTable[b] : m_enemyTable[b];
        // A product, unlike the sums around it: values 2 and 0.5 cancel out, and a single 0 would
        // hold it at 0 for the rest of the pass.
        at(table, C::Security) *= object.value;
        if (object.hasUnit) {
            at(table, C::AverageStrategicStrength) += (object.strategic[0] + object.strategic[1]) * 0.5f;
            at(table, C::AttackStrategicStrength) += object.strategic[0];
            at(table, C::DefenceStrategicStrength) += object.strategic[1];
        }
    }
    // Measured as a difference around addTypes, so an object with several types reports their
    // joint effect.
    const float before = m_treeCells[b][cellIndex(mapX, mapY)].sum[ai::TTNTop];
    addTypes(object, own, marked, factor, s, total, mapX, mapY, b);
    return m_treeCells[b][cellIndex(mapX, mapY)].sum[ai::TTNTop] - before;
}

// Books the object once for each type bit it has, so one with both air and ground bits adds its
// anti-air strength to the table twice. Types with a battle strength go into the tree through
// strengths, the others through plain with the object's basic temperature.
void SAIMap::addTypes(const SAIMapObject& object, bool own, bool marked, float factor, const float* s, float total,
                      int32_t mapX, int32_t mapY, int32_t b)
{
    TemperatureTreeCell& cell = m_treeCells[b][cellIndex(mapX, mapY)];
    SituationTable& table = own ? m_friendlyTable[b] : m_enemyTable[b];
    const float v = object.value;
    const float t = object.basicTemperature * factor;
    const float sign = own ? 1.0f : -1.0f;
    const bool record = !marked;
    const bool navalMobile = object.mobile && hasType(object, ai::ITNaval);
    auto strengths = [&](int32_t node) { cell.addStrengths(m_modifiers.getValues(), node, s, factor, v); };
    auto plain = [&](int32_t node) { cell.add(m_modifiers.getValues(), node, t, v); };
    // Only reports; the type is still booked, with all strengths at 0.
    auto needsUnit = [&](const char* text) {
        if (!object.hasUnit)
            kov2::DebugMessage(kov2::DTAssert, c_saiMapSource, __LINE__, "unit") << text;
    };
    // A fixed amount per object, whatever its strength: 1 for air, 2 for ground, 4 for naval,
    // negative for the hostile side. A friendly ground object and a hostile air one in a cell
    // leave 2 - 1 = 1, which leans the cell towards friendly in the ownership stage.
    auto mix = [&](float amount) {
        if (record)
            m_unitMix[size_t(b)](mapX, mapY) += sign * amount;
    };
    // Relies on the handled types lying between these two enum values; a type in the range without
    // a case is ignored.
    for (int32_t type = ai::ITProduction; type <= ai::ITTargetTemperature; ++type) {
        if (!hasType(object, ai::InformationType(type)))
            continue;
        switch (type) {
        case ai::ITProduction:
            needsUnit("ITProduction must have IPIUnit plugin");
            strengths(ai::TTNProduction);
            break;
        case ai::ITAmmunition:
            plain(ai::TTNSuppliesAmmunition);
            break;
        case ai::ITRepair:
            plain(ai::TTNSuppliesRepair);
            break;
        case ai::ITAir:
            needsUnit("ITAir must have IPIUnit plugin");
            strengths(own ? (object.mobile ? ai::TTNFriendAirMobile : ai::TTNFriendAirFixed)
                          : (object.mobile ? ai::TTNHostileAirMobile : ai::TTNHostileAirFixed));
            if (record) {
                at(table, C::Bomber) += s[ai::CSTHeavyArmour];
                at(table, C::Air) += total;
                at(table, C::AntiAir) += s[ai::CSTAir];
                at(table, C::AntiTank) += s[ai::CSTHeavyArmour];
            }
            mix(1.0f);
            break;
        case ai::ITGround:
            needsUnit("ITGround must have IPIUnit plugin");
            strengths(own ? (object.mobile ? ai::TTNFriendGroundMobile : ai::TTNFriendGroundFixed)
                          : (object.mobile ? ai::TTNHostileGroundMobile : ai::TTNHostileGroundFixed));
            if (record) {
                at(table, C::AntiAir) += s[ai::CSTAir];
                at(table, C::AntiTank) += s[ai::CSTHeavyArmour];
                // Heavy attack needs an object that is itself heavy armour, whereas the anti-tank
                // sum above takes heavy-armour strength from any ground object.
                if (object.strengthType == ai::CSTHeavyArmour)
                    at(table, C::HeavyAttack) += s[ai::CSTHeavyArmour];
                // The threshold is inclusive. While it is still at its initial 0, every mobile
                // ground object with a speed of 0 or more counts as fast.
                if (object.mobile && object.speed >= m_thresholdSpeed)
                    at(table, C::FastAttack) += total;
            }
            mix(2.0f);
            break;
        case ai::ITNaval:
            needsUnit("ITNaval must have IPIUnit plugin");
            strengths(own ? (object.mobile ? ai::TTNFriendNavalMobile : ai::TTNFriendNavalFixed)
                          : (object.mobile ? ai::TTNHostileNavalMobile : ai::TTNHostileNavalFixed));
            if (record) {
                if (object.strengthType == ai::CSTNavalArmour)
                    at(table, C::BattleShip) += s[ai::CSTNavalArmour];
                at(table, C::Naval) += total;
                at(table, C::AntiAir) += s[ai::CSTAir];
            }
            mix(4.0f);
            break;
        case ai::ITControlpoint:
            strengths(ai::TTNControlPoint);
            break;
        case ai::ITRadar:
            plain(ai::TTNRadar);
            break;
        case ai::ITAirfield:
            plain(ai::TTNAirfield);
            // Carriers and landing craft are counted by number, not strength: an airfield or
            // transport that is also naval and mobile adds 1.
            if (record && navalMobile)
                at(table, C::Carrier) += 1.0f;
            break;
        case ai::ITTransportation:
            if (record && navalMobile)
                at(table, C::LCVP) += 1.0f;
            break;
        case ai::ITArtillery:
            strengths(own ? ai::TTNFriendArtillery : ai::TTNHostileArtillery);
            if (record)
                at(table, C::Artillery) += total;
            break;
        case ai::ITEditors:
            plain(ai::TTNEditors);
            break;
        // Adds no temperature of its own; a soldier warms its cell only through its other type
        // bits.
        case ai::ITSoldier:
            if (record)
                at(table, C::Infantery) += total;
            break;
        case ai::ITTargetTemperature:
            plain(own ? ai::TTNFriendly : ai::TTNHostile);
            break;
        default:
            break;
        }
    }
}

} // namespace tovi::tw

/*
 * Taking cover: a bot under fire sums the danger around it by direction
 * (fire records, heard objects, seen enemies), takes the worst direction's
 * strongest source, looks for a cover object that puts itself between the
 * bot and that source, and grows urgent with the danger. The patterns move
 * the bot to the cover point while watching the source; the soldier's
 * pattern then takes the pose the danger cannot see.
 *
 *     aiSettings.setVehicleBehaviour Infantry TakeCover BBTakeCoverInfantry BBPTakeCoverInfantry 0 0 Steady Default
 *     aiSettings.setVehicleBehaviour Car TakeCover BBTakeCover BBPTakeCover 0 0 Steady Default
 *
 * A danger source holds an information handle (looked up at use) or a
 * copy of a fire record's position, never a pointer into the world.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "AIBotActionPlan/BotScript.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "AIKnowledge/BotMemoryRecords.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class Information;

// Where a danger comes from: an enemy (its record's current position) or a
// shot at the bot (the shooter's position then).
struct DangerSource {
    enum Kind : int32_t { None = 0, Object = 1, Record = 2 };
    Kind kind = None;
    uint32_t handle = 0;
    kov2::Vec3 position{0.0f, 0.0f, 0.0f};

    static DangerSource object(uint32_t handle) { return {Object, handle, {}}; }
    static DangerSource record(const FireRecord& r) { return {Record, 0, r.shooterPosition}; }
    bool isObject() const { return kind == Object; }
    // The object's position now, or the record's; false for none or an object gone.
    bool getPosition(kov2::Vec3& out) const;
    bool operator==(const DangerSource& o) const
    {
        return kind == o.kind && (kind == Object ? handle == o.handle
                                                 : kind == None || (position.x == o.position.x &&
                                                                    position.y == o.position.y &&
                                                                    position.z == o.position.z));
    }
    bool operator!=(const DangerSource& o) const { return !(*this == o); }
};

// Danger summed per sector around a bot, with each sector's greatest single
// danger and its source.
class DangerSectors {
public:
    // sumA and sumB go to the sums of sectors a and b (0..7); single competes
    // for the greatest danger of both; total gathers sumA's value once.
    void add(int32_t a, int32_t b, float sumA, float sumB, float single, const DangerSource& source);
    void addTotal(float value) { m_total += value; }
    float getTotal() const { return m_total; }
    // The sector with the strictly greatest sum, scanned from 0: the lower
    // of equal sums wins.
    int32_t choose() const;
    float getSum(int32_t sector) const { return m_sums[size_t(sector)]; }
    const DangerSource& getSource(int32_t sector) const { return m_sources[size_t(sector)]; }

private:
    std::array<float, 8> m_sums{};
    std::array<float, 8> m_greatest{};
    std::array<DangerSource, 8> m_sources{};
    float m_total = 0.0f;
};

namespace AI {

// The soldier's numbering of the two sectors of an offset (x, z): a
// diagonal sector 0..3 first, an axis sector 4..7 second.
void infantryCoverSectors(float x, float z, int32_t& first, int32_t& second);

} // namespace AI

// What the cover patterns keep per bot and the setters that initiate them.
class BBPTakeCoverBase : public BotBehaviourPattern {
public:
    struct Danger {
        uint32_t cover = 0xffffffffu;
        kov2::Vec3 coverPoint{0.0f, 0.0f, 0.0f};
        kov2::Vec3 dangerPosition{0.0f, 0.0f, 0.0f};
        uint32_t dangerObject = 0;
        bool isObject = false;
    };
    void setDangerPosition(int32_t bot, const kov2::Vec3& danger, const kov2::Vec3& coverPoint, uint32_t cover);
    // Withdraws the pattern when the object's record is gone.
    void setDangerObject(int32_t bot, uint32_t danger, const kov2::Vec3& coverPoint, uint32_t cover);
    const Danger& getDanger(int32_t bot);

protected:
    using BotBehaviourPattern::BotBehaviourPattern;
    // The running plan when it still fits the bot's danger; otherwise it is
    // destroyed (with the debugger reset) and null returned.
    BAPStatement* keepOrDrop(Bot* bot);
    // The danger's position now.
    kov2::Vec3 dangerPositionOf(int32_t bot);

private:
    std::vector<Danger> m_dangers;
};

// A plan condition: the bot walks the last leg of its path.
class BAPConPathEnd final : public BAPCondition {
public:
    HALVO_BAP_POOLED;
    bool test(Bot* bot) override;
    int32_t getType() const override { return 5; }
};

// What the ground and the soldier's behaviours share: per bot the cover
// chosen and the danger it hides from.
class BBTakeCoverBehaviour : public BotBehaviour {
public:
    void resetBot(int32_t bot) override;
    uint32_t getCover(int32_t bot) const;

protected:
    BBTakeCoverBehaviour(const char* className, int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                         std::vector<uint8_t> bits, const UrgencyCurve* curve, const float* modifiers);
    // The bot and his own record when a full update goes on; otherwise null,
    // with the urgency to answer (a partial update keeps a running plan's).
    Information* updatedSelf(int32_t botIndex, bool full, Bot*& bot, float& answer);
    float dropBot(int32_t bot);
    DangerSource& dangerOf(int32_t bot);

    std::vector<uint32_t> m_targets;
    std::vector<DangerSource> m_dangers;
};

// The behaviour of ground vehicles.
class BBTakeCover final : public BBTakeCoverBehaviour {
public:
    BBTakeCover(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
                const UrgencyCurve* curve, const float* modifiers);
    float computeUrgency(int32_t bot, bool full, float weight) override;

    // The urgency from the danger total T, the distance to the source (a
    // source nearer than 10 counts as 10), the radio level and the weight.
    static float urgencyFor(float total, float distance, float radioLevel, float weight);
};

class BBPTakeCover final : public BBPTakeCoverBase {
public:
    explicit BBPTakeCover(int32_t behaviourId) : BBPTakeCoverBase("BBPTakeCover", behaviourId) {}
    BAPStatement* createPlan(Bot* bot) override;
};

// The behaviour of soldiers on foot.
class BBTakeCoverInfantry final : public BBTakeCoverBehaviour {
public:
    BBTakeCoverInfantry(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern,
                        std::vector<uint8_t> bits, const UrgencyCurve* curve, const float* modifiers);
    float computeUrgency(int32_t bot, bool full, float weight) override;

    // A fire record's weight at now: fading to nothing over 3 s, doubled
    // for a direct hit.
    static float recordDanger(const FireRecord& record, int32_t cls, float now);
    // How much an enemy at distance d with a weapon of range Y (0: none
    // known) still threatens: nothing from Y on, fading towards it.
    static float rangeFactor(float d, float range);
    // The soldier's urgency once the danger is known: none when the danger
    // object cannot see the soldier; otherwise from the total T and the
    // distance to the danger. cover is -1 when no cover was found.
    float urgencyWithDanger(int32_t bot, const Information& self, const DangerSource& source, bool changed,
                            uint32_t cover, const kov2::Vec3& coverPoint, float total, float weight);
    // The best cover object around the bot against a danger at P and its
    // cover point; false for none, the point then untouched.
    static bool findCover(Bot* bot, const Information& self, const kov2::Vec3& danger, uint32_t dangerVehicle,
                          uint32_t& cover, kov2::Vec3& coverPoint);
};

class BBPTakeCoverInfantry final : public BBPTakeCoverBase {
public:
    explicit BBPTakeCoverInfantry(int32_t behaviourId) : BBPTakeCoverBase("BBPTakeCoverInfantry", behaviourId) {}
    BAPStatement* createPlan(Bot* bot) override;
};

} // namespace tovi::tw

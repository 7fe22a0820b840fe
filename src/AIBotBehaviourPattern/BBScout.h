/*
 * The scout behaviour: a bot looks around. The world around it is divided
 * into eight overlapping 90-degree sectors (four split by the diagonals,
 * four by the axes; every direction lies in one of each); each sector
 * scores by what the bot has lately been shot from, heard and lost sight
 * of, and by how long it has not looked there (the bot's direction timers,
 * which its sensing keeps). The most interesting sector becomes the direction its
 * pattern turns the view to:
 *
 *     aiSettings.setVehicleBehaviour Infantry Scout BBScout BBPScoutInfantery
 *
 * A bot already looking that way has urgency 0. BBPScout serves vehicles
 * (turning the vehicle where its view cannot turn alone), BBPScoutInfantery
 * soldiers (looking and changing pose).
 */
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "AIBotBehaviour/BotBehaviour.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class Bot;
class DummyInformation;
class Information;
struct HearingRecord;

namespace AI {
// The two sectors of an offset from the bot: by the diagonals (0 to 3) and
// by the axes (4 to 7).
void scoutSectorsOf(const kov2::Vec3& offset, int32_t& diagonal, int32_t& axial);
// The sector's centre in the bot's own frame.
kov2::Vec3 scoutSectorCentre(int32_t sector);
// Whether a view with the camera transform already looks along the world
// direction: ahead of it, off its side and up axes by less than 5 degrees.
bool isLookingAlong(const kov2::Mat4& camera, const kov2::Vec3& direction);
} // namespace AI

class BBScout : public BotBehaviour {
public:
    static constexpr int32_t c_sectorCount = 8;

    BBScout(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
            const UrgencyCurve* curve, const float* modifiers);
    // Takes the look targets out of the information table.
    ~BBScout() override;

    float computeUrgency(int32_t bot, bool full, float weight) override;
    void resetBot(int32_t bot) override;
    // The sector chosen last; -1 for none.
    int32_t getSector(int32_t bot) const;
    // The information handle of the point the bot looks at (the strongest
    // thing of its chosen sector); 0 before the bot's first update or
    // without an information table.
    uint32_t getLookTarget(int32_t bot) const;

protected:
    // Where the bot, its vehicle and its direction timers are read; a test
    // serves its own. The timers are those of the sector's quadrant.
    virtual Bot* botAt(int32_t bot) const;
    virtual const Information* vehicleOf(Bot* bot) const;
    virtual float quadTimer(Bot* bot, int32_t sector) const;
    virtual void resetQuadTimer(Bot* bot, int32_t sector);
    // The bot's heard objects (none for a bot without hearing) and another
    // object's strength against the bot's kind.
    virtual const std::list<HearingRecord>* heardBy(Bot* bot) const;
    virtual float strengthAgainst(const Information& other, int32_t kind) const;

private:
    struct PerBot {
        float interest = 100.0f;
        float lastUpdate = 0.0f;
        float lookTime = 0.0f;
        int32_t sector = -1;
        // Registered in the information table under lookTarget.
        std::unique_ptr<DummyInformation> lookTargetRecord;
        uint32_t lookTarget = 0;
    };
    // What a sector scores: the sum of what lies in it, and its strongest
    // thing, where the bot looks (held) and the factor it brings.
    struct SectorScore {
        float factor = 0.75f;
        float best = 0.0f;
        float score = 0.0f;
        bool held = false;
        kov2::Vec3 position{0.0f, 0.0f, 0.0f};
    };
    using Sectors = std::array<SectorScore, c_sectorCount>;

    PerBot& state(int32_t bot);
    float fullUpdate(int32_t bot, Bot* raw);
    void followLook(int32_t botIndex, Bot* bot, PerBot& me, float now);
    // Each sector's timer (by the weight of quiet), and what the bot was shot
    // from, heard and lost sight of in it.
    Sectors scoreSectors(Bot* bot, const Information& info, int32_t kind, bool airAware, float quietWeight,
                         float now) const;
    static void addToSectors(Sectors& sectors, const kov2::Vec3& botPosition, const kov2::Vec3& position, float w,
                             float strongFactor, const kov2::Vec3& lookAt);
    // Where to look for the chosen sector; limited: the held position's
    // direction is taken in the vehicle's frame.
    kov2::Vec3 lookDirection(Bot* bot, const Information& info, const SectorScore& sector, int32_t chosen,
                             bool limited) const;

    std::vector<PerBot> m_perBot;
};

class BBPScout : public BotBehaviourPattern {
public:
    explicit BBPScout(int32_t behaviourId) : BBPScout("BBPScout", behaviourId) {}

    // Stores the direction normalised and initiates the pattern for the bot.
    void setDirection(const kov2::Vec3& direction, int32_t bot);
    kov2::Vec3 getDirection(int32_t bot) const;

    BAPStatement* createPlan(Bot* bot) override;

protected:
    BBPScout(const char* name, int32_t behaviourId) : BotBehaviourPattern(name, behaviourId) {}
    // The plan's root under the scout wrapper; null on a failed allocation.
    virtual BAPStatement* buildRoot(Bot* bot, const kov2::Vec3& direction);
    void dropPlan(Bot* bot);

private:
    std::vector<kov2::Vec3> m_directions;
};

class BBPScoutInfantery final : public BBPScout {
public:
    explicit BBPScoutInfantery(int32_t behaviourId) : BBPScout("BBPScoutInfantery", behaviourId) {}

protected:
    BAPStatement* buildRoot(Bot* bot, const kov2::Vec3& direction) override;
};

} // namespace tovi::tw

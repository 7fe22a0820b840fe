/*
 * Turns what a bot remembers of shots, sounds and lost enemies into a direction to look and an
 * urgency for looking there. A full computeUrgency runs fullUpdate, which settles the previous
 * look, scores the sectors, picks one and hands its direction to the pattern through setDirection.
 * That call also initiates the pattern, and createPlan later reads the direction back to keep the
 * running plan or build a new one. Both classes hold per-bot state in vectors that grow on demand,
 * and the public calls that index them turn negative bot numbers away.
 */
#include "AIBotBehaviourPattern/BBScout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <set>
#include <utility>

#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIRadio.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/BotMemory.h"
#include "AI/IBotManager.h"
#include "AI/Information.h"
#include "AI/InformationManager.h"
#include "AIBotActionPlan/BAPActions.h"
#include "AIBotActionPlan/BAPCombiners.h"
#include "AIBotActionPlan/BAPConditions.h"
#include "AIBotActionPlan/BAPMovement.h"
#include "AIBotActionPlan/BAPWrappers.h"
#include "AIBotActionPlan/DummyInformation.h"
#include "AIBotBehaviourPattern/FireTargets.h"
#include "AIBotBehaviourPattern/PatternSupport.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "AIUtils/AIEnums.h"
#include "AIUtils/CheckPointer.h"
#include "AIUtils/Curves.h"
#include "AIUtils/InstallAtStart.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::Mat4;
using kov2::Vec3;
using pattern::controlsOf;
using pattern::equipmentOf;
using pattern::plugInOf;

namespace {

const char* const c_scoutSource = "AIBotBehaviourPattern\\BBScout";
// Degrees to radians: the 10 degree tolerance in scoutLook becomes about 0.175.
constexpr float c_degrees = 3.14159265f / 180.0f;
// Off-axis components below this (about 5 degrees) count as looking along.
constexpr float c_lookingAlong = 0.087f;

float scoutDot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Multiplies 1 + level over the calls, so silent calls leave the factor alone and several active
// ones compound: two at level 0.5 give 1.5 x 1.5 = 2.25. Without a radio the factor is a neutral
// 1.
float scoutRadioFactor(int32_t bot)
{
    const AIRadio* radio = AIRadio::getInstance();
    if (radio == nullptr)
        return 1.0f;
    // 17 is both the unit and the ship call; 18 has no name of its own.
    const int32_t calls[] = {ai::RMLocalCheckYourSix, ai::RMArmorSpotted, ai::RMInfantrySpotted, ai::RMUnitSpotted,
                             18, ai::RMSubmarineSpotted, ai::RMAirplaneSpotted, ai::RMScoutSpotted};
    float factor = 1.0f;
    for (int32_t call : calls)
        factor *= 1.0f + radio->getMessageLevel(call, bot);
    return factor;
}

// The bot's direction timer of each sector: the timers run diagonal
// sectors first, in a different order.
constexpr uint32_t c_quadOfSector[BBScout::c_sectorCount] = {0, 2, 1, 3, 4, 6, 5, 7};

} // namespace

namespace AI {

// Signs alone decide, so the length of v does not matter. An offset of (3, 0, 1) has x + z = 4 and
// x - z = 2, both positive, which gives diagonal 2 and axial 4. Zero counts as positive in each
// test, so a zero offset also lands in 2 and 4 and the caller needs no special case.
void scoutSectorsOf(const Vec3& v, int32_t& diagonal, int32_t& axial)
{
    constexpr float r = 0.70710678f;
    const bool c = (v.x + v.z) * r >= 0.0f;
    const bool e = (v.x - v.z) * r >= 0.0f;
    diagonal = c ? (e ? 2 : 0) : (e ? 1 : 3);
    if (v.z >= 0.0f)
        axial = v.x >= 0.0f ? 4 : 7;
    else
        axial = v.x >= 0.0f ? 6 : 5;
}

Vec3 scoutSectorCentre(int32_t sector)
{
    constexpr float r = 0.7071f;
    static const Vec3 centres[BBScout::c_sectorCount] = {
        Vec3(-1, 0, 0), Vec3(1, 0, 0),  Vec3(0, 0, 1),  Vec3(0, 0, -1),
        Vec3(-r, 0, r), Vec3(r, 0, -r), Vec3(r, 0, r), Vec3(-r, 0, -r)};
    // An index outside 0 to 7 yields straight ahead instead of reading past the table.
    return sector >= 0 && sector < BBScout::c_sectorCount ? centres[sector] : Vec3(0, 0, 1);
}

// The direction has to be of unit length, because the bound is the sine of the angle and a longer
// vector would fail it at smaller angles. A zero vector fails the last test, as its dot product is
// not above 0.
bool isLookingAlong(const Mat4& camera, const Vec3& direction)
{
    // The direction straight behind the camera has no side or up component
    // either: only one ahead of it is looked along.
    return std::fabs(scoutDot(direction, camera.getRow(0))) < c_lookingAlong &&
           std::fabs(scoutDot(direction, camera.getRow(1))) < c_lookingAlong &&
           scoutDot(direction, camera.getRow(2)) > 0.0f;
}

} // namespace AI

// ---- the behaviour ----

BBScout::BBScout(int32_t id, int32_t level, std::unique_ptr<BotBehaviourPattern> pattern, std::vector<uint8_t> bits,
                 const UrgencyCurve* curve, const float* modifiers)
    : BotBehaviour("BBScout", BIFull, id, level, std::move(pattern), std::move(bits), curve, modifiers)
{
}

// The records belong to m_perBot, which is destroyed after this body has run, so each one has to
// leave the table first or the table would point at freed memory. Handle 0 marks a bot that
// registered nothing.
BBScout::~BBScout()
{
    for (PerBot& me : m_perBot)
        // A table made anew since holds no record of ours.
        if (me.lookTarget != 0 && informationManager != nullptr &&
            informationManager->getInformation(me.lookTarget) == me.lookTargetRecord.get())
            informationManager->removeInformation(me.lookTarget);
}

// Expects a bot number of 0 or more. The returned reference lasts only until a call for a higher
// bot number makes the vector grow. The records themselves live on the heap, so the pointers given
// to the information table survive that growth.
BBScout::PerBot& BBScout::state(int32_t bot)
{
    if (size_t(bot) >= m_perBot.size())
        m_perBot.resize(size_t(bot) + 1);
    PerBot& me = m_perBot[size_t(bot)];
    // Tried again on each call while the record is missing, so a table that appears later, or an
    // allocation that failed once, is caught up with.
    if (me.lookTargetRecord == nullptr && informationManager != nullptr) {
        me.lookTargetRecord.reset(AI::checkPointer(new (std::nothrow) DummyInformation(Vec3(), 0, 0)));
        if (me.lookTargetRecord != nullptr)
            me.lookTarget = informationManager->addInformation(me.lookTargetRecord.get());
    }
    return me;
}

int32_t BBScout::getSector(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_perBot.size() ? m_perBot[size_t(bot)].sector : -1;
}

uint32_t BBScout::getLookTarget(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_perBot.size() ? m_perBot[size_t(bot)].lookTarget : 0;
}

// Withdraws the pattern and resets the urgencies, leaving the committed one just above 0. What
// m_perBot holds, such as the sector chosen last and the registered look target, stays in place.
void BBScout::resetBot(int32_t bot)
{
    if (bot < 0)
        return;
    if (getPattern() != nullptr)
        getPattern()->withdraw(bot);
    setUrgency(bot, 0.0f);
    setCommittedUrgency(bot, 0.0001f);
    setReselectable(bot, true);
}

// Only a full call examines the bot. A partial one repeats the stored urgency while the pattern is
// initiated, and otherwise answers 0.
float BBScout::computeUrgency(int32_t botIndex, bool full, float /*weight*/)
{
    if (botIndex < 0)
        return 0.0f;
    BotBehaviourPattern* pattern = getPattern();
    if (!full) {
        setReselectable(botIndex, false);
        if (pattern != nullptr && pattern->isInitiated(botIndex))
            return getUrgency(botIndex);
        // Has to read the old urgency before the next line clears it. The bot is thus marked
        // reselectable once when its urgency falls to 0; the next partial call finds 0 and takes
        // the mark away.
        setReselectable(botIndex, getUrgency(botIndex) != 0.0f);
        setUrgency(botIndex, 0.0f);
        return 0.0f;
    }
    Bot* bot = botAt(botIndex);
    const float urgency = bot != nullptr ? fullUpdate(botIndex, bot) : 0.0f;
    setUrgency(botIndex, urgency);
    return urgency;
}

Bot* BBScout::botAt(int32_t bot) const
{
    IBotManager* manager = IBotManager::getInstance();
    return manager != nullptr ? manager->getBotOrNull(uint32_t(bot)) : nullptr;
}

const Information* BBScout::vehicleOf(Bot* bot) const { return equipmentOf(bot); }

// The sector has to be 0 to 7, as it indexes the table unchecked. A bot that is not a BotMain has
// no timers and gets 0, so quiet time adds nothing to its scores.
float BBScout::quadTimer(Bot* bot, int32_t sector) const
{
    auto* main = dynamic_cast<BotMain*>(bot);
    return main != nullptr ? main->getDirectionTimer(c_quadOfSector[size_t(sector)]) : 0.0f;
}

void BBScout::resetQuadTimer(Bot* bot, int32_t sector)
{
    if (auto* main = dynamic_cast<BotMain*>(bot))
        main->resetDirectionTimer(c_quadOfSector[size_t(sector)]);
}

// The pointer leads to the bot's own list, not to a copy, so it is good only as long as the bot
// is.
const std::list<HearingRecord>* BBScout::heardBy(Bot* bot) const
{
    auto* main = dynamic_cast<BotMain*>(bot);
    return main != nullptr ? &main->getHeard() : nullptr;
}

float BBScout::strengthAgainst(const Information& other, int32_t kind) const
{
    return AI::battleStrengthAgainst(other, kind);
}

// Adds w to both sectors of the position; the strongest thing of a sector
// becomes where the bot looks (lookAt, which may differ from where it was
// heard).
void BBScout::addToSectors(Sectors& sectors, const Vec3& botPosition,
                           const Vec3& position, float w, float strongFactor, const Vec3& lookAt)
{
    // Height is dropped, so something on a hill falls into the same sectors as something at its
    // foot. Each thing lands in one diagonal and one axial sector and so adds its weight twice to
    // the sum of all scores.
    int32_t pair[2];
    AI::scoutSectorsOf(Vec3(position.x - botPosition.x, 0.0f, position.z - botPosition.z), pair[0], pair[1]);
    for (int32_t s : pair) {
        SectorScore& sector = sectors[size_t(s)];
        sector.score += w;
        // Since best starts at 0, a thing without weight never makes the sector held, and of equal
        // weights the first one stays. A weight of 0.4 followed by 2 leaves score 2.4, best 2 and
        // the position of the second.
        if (w > sector.best) {
            // A factor of 0 means no opinion: the sector keeps its 0.75 or whatever an earlier
            // thing had set.
            if (strongFactor > 0.0f)
                sector.factor = strongFactor;
            sector.best = w;
            sector.held = true;
            sector.position = lookAt;
        }
    }
}

// The look's bookkeeping: a look the bot reports done (its sense entry
// drops the scout weight to 0 once the view reached the direction) after
// more than 5 s restarts its sector's timer and the interest.
void BBScout::followLook(int32_t botIndex, Bot* bot, PerBot& me, float now)
{
    // The mark still carries the answer of the previous update, because fullUpdate rewrites it
    // only after this call. A newly chosen sector therefore starts its look time afresh, while an
    // unchanged one adds to it: steps of 2, 2 and 1.5 s make 5.5 s, enough to pass the 5 s test.
    if (isReselectable(botIndex))
        me.lookTime = now - me.lastUpdate;
    else
        me.lookTime += now - me.lastUpdate;
    me.lastUpdate = now;

    auto* main = dynamic_cast<BotMain*>(bot);
    const bool lookDone = main != nullptr && main->getScoutWeight() == 0.0f;
    if (lookDone && me.sector >= 0 && me.lookTime > 5.0f) {
        resetQuadTimer(bot, me.sector);
        me.interest = 0.0f;
        me.lookTime = 0.0f;
    } else if (main != nullptr) {
        // A scout weight of 1 leaves the interest as it was, and 0 clears it.
        me.interest *= main->getScoutWeight();
    }
    if (lookDone) {
        // Set back to 1 after the weight has been used above, or the same finished look would be
        // counted again on the next update.
        main->setScoutWeight(1.0f);
        me.lookTime = 0.0f;
    }
}

BBScout::Sectors BBScout::scoreSectors(Bot* bot, const Information& info, int32_t kind, bool airAware,
                                       float quietWeight, float now) const
{
    Sectors sectors{};
    // Quiet time is the base on which the events are added: a timer of 20 at weight 0.01 starts
    // its sector at 0.2.
    for (int32_t s = 0; s < c_sectorCount; ++s)
        sectors[size_t(s)].score = quadTimer(bot, s) * quietWeight;
    const Vec3 here = info.getPosition();
    std::map<int32_t, const FireRecord*> newest;
    for (const FireRecord& record : bot->getFireRecords()) {
        // The floor of 0.1 lets even a fully faded shot pull a little towards its sector for as
        // long as the record is kept.
        const float w = std::max(0.1f, FireMemory::decayed(record, size_t(kind), now));
        addToSectors(sectors, here, record.shooterPosition, w, 0.0f, record.shooterPosition);
        // Keeps the latest record of each attacker for the last loop. The pointers lead into the
        // bot's own records, which must not change before then. Records without an attacker create
        // an empty entry, which that loop skips.
        const FireRecord*& last = newest[record.attacker];
        if (record.attacker >= 0 && (last == nullptr || record.time > last->time))
            last = &record;
    }
    // An enemy the bot remembers, as the scout counts it: a unit, and an
    // aircraft only when the bot can fight one.
    auto unitOf = [&](uint32_t handle) -> const Information* {
        const Information* other = informationManager != nullptr ? informationManager->getInformation(handle) : nullptr;
        if (other == nullptr || other->getPlugIn(IPIIndexUnit) == nullptr)
            return nullptr;
        if (!airAware && (other->getTypes() & (1 << ai::ITAir)) != 0)
            return nullptr;
        return other;
    };
    if (const std::list<HearingRecord>* heard = heardBy(bot)) {
        for (const HearingRecord& record : *heard) {
            const Information* other = unitOf(record.handle);
            if (other == nullptr)
                continue;
            float w = strengthAgainst(*other, kind);
            // A sound not heard again counts by how long it has been quiet.
            if (!record.heard)
                w = (now - record.time) * w * (1.0f / 30.0f);
            addToSectors(sectors, here, record.position, w, 0.0f, other->getPosition());
        }
    }
    std::set<uint32_t> lostFromSight;
    if (auto* main = dynamic_cast<BotMain*>(bot)) {
        for (uint32_t handle : main->getSightMemory().getEnemies()) {
            const SightEntry* entry = main->getSightMemory().find(handle);
            const Information* other = unitOf(handle);
            if (entry == nullptr || !entry->record.outOfSight || other == nullptr ||
                (other->getTypes() & (1 << ai::ITUnit)) == 0)
                continue;
            const Vec3 there = other->getPosition();
            const Vec3 d(there.x - here.x, there.y - here.y, there.z - here.z);
            // Distance weakens the pull and time out of sight strengthens it. Strength 3 at
            // distance 100, gone for 4 s, gives 3 / 2 x 4 = 6.
            const float w = strengthAgainst(*other, kind) / (std::sqrt(scoutDot(d, d)) * 0.01f + 1.0f) *
                            (now - entry->outOfSightTime);
            addToSectors(sectors, here, there, w, 0.0f, there);
            lostFromSight.insert(handle);
        }
    }
    // An attacker already counted as lost from sight is not counted twice.
    for (const auto& [attacker, record] : newest)
        if (attacker >= 0 && record != nullptr && lostFromSight.count(uint32_t(attacker)) == 0)
            addToSectors(sectors, here, record->shooterPosition, 10.0f * FireMemory::decayed(*record, size_t(kind), now),
                         1.0f, record->shooterPosition);
    return sectors;
}

namespace {

// A sector of the top score: of several, the one chosen last, else one at random.
int32_t chooseSector(const std::array<float, BBScout::c_sectorCount>& scores, float top, int32_t current)
{
    // Exact comparison works because top is the largest of these same values, so at least one
    // sector matches and front() has something to return.
    std::vector<int32_t> tied;
    for (int32_t s = 0; s < BBScout::c_sectorCount; ++s)
        if (scores[size_t(s)] == top)
            tied.push_back(s);
    // Staying with the current sector stops the view from jumping about while several score the
    // same, for instance when they all score 0. A current of -1 matches none.
    if (std::find(tied.begin(), tied.end(), current) != tied.end())
        return current;
    // The cap on the index covers a random number so close to 1 that the product rounds up to the
    // size.
    if (tied.size() > 1)
        return tied[std::min(tied.size() - 1, size_t(kov2::sharedRandom.nextFloat() * float(tied.size())))];
    return tied.front();
}

} // namespace

// The result is not normalised; fullUpdate and setDirection each do that for themselves.
Vec3 BBScout::lookDirection(Bot* bot, const Information& info, const SectorScore& sector, int32_t chosen,
                            bool limited) const
{
    const Mat4 frame = info.getTransform();
    if (!sector.held) {
        // Nothing in the sector: its centre, turned at random the less the
        // longer the sector has gone unseen.
        const float timer = quadTimer(bot, chosen);
        // A timer of 0 gives the full spread of 1, 15 gives 0.5, and from 25 on it stays at 1/6,
        // so some variation is left however long the sector went unseen.
        const float spread = 1.0f - std::min(timer, 25.0f) / 30.0f;
        Mat4 turn;
        turn.setRotationY((2.0f * kov2::sharedRandom.nextFloat() - 1.0f) * spread * 22.5f);
        return frame.transformVector(turn.transformVector(AI::scoutSectorCentre(chosen)));
    }
    const Vec3 here = info.getPosition();
    const Vec3 direction(sector.position.x - here.x, sector.position.y - here.y, sector.position.z - here.z);
    return limited ? frame.transformVector(direction) : direction;
}

// Settles the last look, scores the sectors and prepares the next one. Three outcomes give urgency
// 0: no vehicle, a view that already points the right way, and a direction the vehicle cannot turn
// to.
float BBScout::fullUpdate(int32_t botIndex, Bot* bot)
{
    if (bot->getBotType() != Bot::BotMain)
        DebugMessage(kov2::DTAssert, c_scoutSource, __LINE__, "bot->getBotType() == Bot::BotMain")
            << "Bot has not BotMain implementation";
    const Information* info = vehicleOf(bot);
    if (info == nullptr) {
        DebugMessage(kov2::DTAssert, c_scoutSource, __LINE__, "botInfo") << "Bot has no vehicle";
        return 0.0f;
    }
    PerBot& me = state(botIndex);
    const float now = AI::aiTimeNow();
    const auto* mobile = plugInOf<AIObjectMobile>(info, PKMobile);
    const bool turnsFreely = mobile != nullptr && mobile->getTemplate() != nullptr && mobile->getTemplate()->m_isTurnable;
    const auto* physical = plugInOf<AIObjectPhysical>(info, PKPhysical);
    int32_t kind = physical != nullptr && physical->getTemplate() != nullptr ? physical->getTemplate()->getStrType() : 0;
    // The kind picks an entry of each record's threat values, so an unknown type is treated as
    // type 0.
    if (kind < 0 || kind >= ai::CSTNumberOfTypes)
        kind = 0;
    const auto* control = plugInOf<AIObjectControlInfo>(info, PKControlInfo);
    // A view that cannot turn that way on its own.
    auto outOfLimits = [&](const Vec3& direction) {
        return !turnsFreely && control != nullptr && !control->isDirectionInLimits(direction);
    };

    // A bot busy fighting cares little for the quiet sectors.
    float quietWeight = 0.01f;
    if (const auto* wrapper = dynamic_cast<const BAPInfoWrapper*>(bot->getPlan())) {
        if (wrapper->getInfoKind() == BAPInfoWrapper::Target)
            quietWeight = 0.0f;
        else if (wrapper->getInfoKind() == BAPInfoWrapper::Cover)
            quietWeight = 0.005f;
    }
    const auto* armament = plugInOf<AIObjectArmament>(info, PKArmament);
    // Something that is not an aircraft takes notice of aircraft only when it is a unit with an
    // anti-aircraft armament.
    const bool antiAircraft = plugInOf<AIObjectUnit>(info, PKUnit) != nullptr && armament != nullptr &&
                              armament->getTemplate() != nullptr && armament->getTemplate()->m_isAntiAircraft;
    const bool airAware = (info->getTypes() & (1 << ai::ITAir)) != 0 || antiAircraft;
    // Comes before the scoring because it may restart the timer of the last sector, which the
    // scores then read, and because it needs me.sector and the reselectable mark as the previous
    // update left them.
    followLook(botIndex, bot, me, now);

    const Sectors sectors = scoreSectors(bot, *info, kind, airAware, quietWeight, now);
    std::array<float, c_sectorCount> scores{};
    float total = 0.0f;
    float top = -1.0f;
    for (size_t s = 0; s < scores.size(); ++s) {
        scores[s] = sectors[s].score;
        total += scores[s];
        top = std::max(top, scores[s]);
    }
    const int32_t chosen = chooseSector(scores, top, me.sector);
    const SectorScore& sector = sectors[size_t(chosen)];
    // For an empty sector the look target keeps the place it had, as there is no position to give
    // it.
    if (sector.held && me.lookTargetRecord != nullptr)
        me.lookTargetRecord->setPosition(sector.position);
    const Vec3 direction =
        lookDirection(bot, *info, sector, chosen, sector.held && outOfLimits(sector.position - info->getPosition()));

    // Filled with the vehicle's own transform first, before the bot is asked for its view.
    Mat4 camera = info->getTransform();
    bot->getViewTransform(camera);
    const float length = std::sqrt(scoutDot(direction, direction));
    const Vec3 unit = length > 0.0f ? Vec3(direction.x / length, direction.y / length, direction.z / length) : direction;
    if (AI::isLookingAlong(camera, unit)) {
        // Already looking there counts as a look: the sector's timer
        // restarts, or it stays the oldest and the bot never looks elsewhere.
        resetQuadTimer(bot, chosen);
        // With no sector remembered, the next choice counts as new and makes the bot reselectable.
        me.sector = -1;
        setReselectable(botIndex, true);
        return 0.0f;
    }
    // Compared before me.sector is overwritten on the next line; the other way round no change
    // would show.
    setReselectable(botIndex, chosen != me.sector);
    me.sector = chosen;
    if (outOfLimits(direction))
        return 0.0f;
    if (auto* scout = dynamic_cast<BBPScout*>(getPattern()))
        scout->setDirection(direction, botIndex);
    // The total covers all sectors, not just the chosen one, so much going on around the bot makes
    // looking more urgent. With total 4, interest 0, factor 1 and no radio calls the curve is
    // asked for 0.4.
    return AI::curveLookup((total * 0.1f + me.interest * 0.2f) * sector.factor * scoutRadioFactor(botIndex));
}

// ---- the patterns ----

void BBPScout::setDirection(const Vec3& direction, int32_t bot)
{
    if (bot < 0)
        return;
    if (size_t(bot) >= m_directions.size())
        m_directions.resize(size_t(bot) + 1, Vec3(0.0f, 0.0f, 1.0f));
    // Unit length matters to createPlan, which compares directions by their dot product. A zero
    // direction becomes straight ahead instead of a division by 0.
    const float length = std::sqrt(scoutDot(direction, direction));
    m_directions[size_t(bot)] =
        length > 0.0f ? Vec3(direction.x / length, direction.y / length, direction.z / length) : Vec3(0, 0, 1);
    initiate(bot);
}

Vec3 BBPScout::getDirection(int32_t bot) const
{
    return bot >= 0 && size_t(bot) < m_directions.size() ? m_directions[size_t(bot)] : Vec3(0.0f, 0.0f, 1.0f);
}

void BBPScout::dropPlan(Bot* bot) { pattern::dropOwnedPlan(bot, this); }

namespace {

// The look into the direction, its check and the mark that the bot scouted.
BAPCombinerParallel* scoutLook(Bot* bot, const Vec3& direction, uint64_t lookMask, BAPStatement* extra)
{
    auto* group = AI::checkPointer(new BAPCombinerParallel(bot));
    auto* look =
        AI::checkPointer(new BAPALookAtPosition(direction, 0.0f, AI::checkPointer(new BAPConFalse), lookMask, bot));
    if (group == nullptr || look == nullptr) {
        delete group;
        delete look;
        delete extra;
        return nullptr;
    }
    group->add(AI::checkPointer(new BAPICScout(bot)));
    group->add(look);
    group->add(AI::checkPointer(new BAPASense(AI::checkPointer(new BAPCConLookDeviation(look, 10.0f * c_degrees, true)),
                                              AI::checkPointer(new BAPConFalse), bot)));
    if (extra != nullptr)
        group->add(extra);
    return group;
}

uint64_t lookMaskOf(const Information* info)
{
    const AITemplateControlInfo* controls = controlsOf(info);
    // The step through uint32_t keeps a mask with its top bit set from spreading that bit over the
    // upper half of the 64-bit value.
    return controls != nullptr ? uint64_t(uint32_t(controls->getLookControls())) : 0;
}

} // namespace

BAPStatement* BBPScout::buildRoot(Bot* bot, const Vec3& direction)
{
    const Information* info = equipmentOf(bot);
    BAPCombinerParallel* look = scoutLook(bot, direction, lookMaskOf(info), nullptr);
    auto* root = AI::checkPointer(new BAPCombinerParallel(bot));
    if (!AI::allMade(look, root))
        return nullptr;
    root->add(AI::checkPointer(new BAPAResetControls(true, false, false, bot)));
    root->add(look);
    return root;
}

BAPStatement* BBPScoutInfantery::buildRoot(Bot* bot, const Vec3& direction)
{
    const Information* info = equipmentOf(bot);
    // May be null after a failed allocation; scoutLook then builds the look without a change of
    // pose.
    auto* pose = AI::checkPointer(new BAPASoldierPose(1, AI::checkPointer(new BAPConTrue),
                                                     AI::checkPointer(new BAPConTrue), bot));
    if (pose != nullptr) {
        pose->setFarPose(3);
        // A whole number drawn anew for each plan, so soldiers do not share one threshold: a
        // random 0.5 gives 5.5, cut to 5.
        pose->setThreshold(std::trunc(1.0f + 9.0f * kov2::sharedRandom.nextFloat()));
        pose->setNearPose(2);
        pose->setLimit(0.0f);
        pose->setPeriod(5.0f);
    }
    BAPCombinerParallel* look = scoutLook(bot, direction, lookMaskOf(info), pose);
    auto* root = AI::checkPointer(new BAPCombinerSerial(bot));
    if (!AI::allMade(look, root))
        return nullptr;
    root->add(AI::checkPointer(new BAPAResetControls(true, false, true, bot)));
    root->add(look);
    return root;
}

BAPStatement* BBPScout::createPlan(Bot* bot)
{
    if (bot == nullptr)
        return nullptr;
    if (!isInitiated(bot->getBotNumber())) {
        dropPlan(bot);
        return nullptr;
    }
    if (bot->getBotType() != Bot::BotMain)
        DebugMessage(kov2::DTAssert, c_scoutSource, __LINE__, "bot->getBotType() == Bot::BotMain")
            << "Bot has not BotMain implementation";
    // Happens on each call for an initiated bot, also when the running plan is kept below.
    if (auto* main = dynamic_cast<BotMain*>(bot))
        main->resetControls(true, false, true);
    const Vec3 direction = getDirection(bot->getBotNumber());
    // The running look is kept while it still looks nearly the same way.
    BAPStatement* running = bot->getPlan();
    auto* wrapper = dynamic_cast<BAPInfoWrapper*>(running);
    // Both vectors are of unit length, so 0.95 allows about 18 degrees of drift before the look is
    // built anew. The creator check keeps another behaviour's direction plan from being taken for
    // this one.
    if (bot->isPlanValid() && wrapper != nullptr && running->getCreatorId() == int32_t(getBehaviourId()) &&
        wrapper->getInfoKind() == BAPInfoWrapper::Direction && scoutDot(wrapper->getVector(), direction) > 0.95f)
        return running;
    dropPlan(bot);
    BAPStatement* root = buildRoot(bot, direction);
    if (root == nullptr)
        return nullptr;
    auto* plan = AI::checkPointer(new BAPInfoWrapper(BAPInfoWrapper::Direction, direction, root, bot));
    if (plan == nullptr) {
        // The wrapper would have owned the root; without it the root has to be freed here.
        delete root;
        return nullptr;
    }
    // The creator id is what the test above reads on the next call; without it each call would
    // drop the plan and start over.
    plan->setCreatorId(getBehaviourId());
    plan->setOwner(this);
    return plan;
}

namespace {

// The strings are the names used in the settings, so they have to stay the same even if a class is
// renamed.
const AI::InstallAtStart s_installScout([] {
    AI::installBehaviourClass<BBScout>("BBScout");
    AI::installPatternClass<BBPScout>("BBPScout");
    AI::installPatternClass<BBPScoutInfantery>("BBPScoutInfantery");
});

} // namespace

} // namespace tovi::tw

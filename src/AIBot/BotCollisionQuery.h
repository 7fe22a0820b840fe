/*
 * A bot's collision query: its behaviours ask whether a point is clear of
 * the collision target, the AI collision handler answers later. One query
 * runs at a time: a new one is accepted only once the last was answered and
 * its result taken (pending cleared by an answer about the target itself or
 * by a new target).
 *
 *     bool accepted = false;
 *     BotCollisionQuery::Result& area = query.request(accepted, id, point, now);
 *     ...                              // the handler: onResult(id, point, now)
 *
 * The handler's own per-bot record (its vectors A and C, point B and value)
 * reaches the query through ICollisionRecordSource; without one the query
 * copies nothing. A bot looks the handler up at each use (attachLookup):
 * the AI may make a new handler while the bot lives.
 */
#pragma once

#include <cstdint>

#include "Engine/Math/Vector.h"

namespace tovi::tw {

struct HandlerCollisionRecord {
    kov2::Vec3 vectorA;
    kov2::Vec3 pointB;
    kov2::Vec3 vectorC;
    float value = 0.0f;
};

class ICollisionRecordSource {
public:
    virtual ~ICollisionRecordSource() = default;
    // The handler's record of the bot; false when it holds none.
    virtual bool getRecord(int32_t botIndex, HandlerCollisionRecord& record) = 0;
    virtual void clearRecord(int32_t botIndex) = 0;
};

class BotCollisionQuery {
public:
    struct Result {
        int32_t queryId = 0;
        bool idle = true;
        bool answered = true;
        bool active = false;
        kov2::Vec3 queryPoint;
        kov2::Vec3 resultPoint;
        kov2::Vec3 zero;
        float time = -1.0f;
        bool pending = false;
        bool fromHandler = false;
        HandlerCollisionRecord handler;
        // A turret entry's last aim: the unit direction and the aimed-at point.
        kov2::Vec3 aimDirection;
        kov2::Vec3 aimPoint;
    };

    using SourceLookup = ICollisionRecordSource* (*)();

    BotCollisionQuery(int32_t botIndex, ICollisionRecordSource* source) : m_botIndex(botIndex), m_source(source) {}
    // The bot's roster index and the handler's records (null for none).
    void attach(int32_t botIndex, ICollisionRecordSource* source)
    {
        m_botIndex = botIndex;
        m_source = source;
        m_lookup = nullptr;
    }
    // The same with the records found by lookup at each use.
    void attachLookup(int32_t botIndex, SourceLookup lookup)
    {
        m_botIndex = botIndex;
        m_source = nullptr;
        m_lookup = lookup;
    }
    int32_t getBotIndex() const { return m_botIndex; }

    // Starts a query when the last one is answered and taken; accepted says whether it did.
    Result& request(bool& accepted, int32_t id, const kov2::Vec3& point, float now);
    void onResult(int32_t id, const kov2::Vec3& point, float now);
    // An answer about the target itself (by its game object's id, -1 for
    // none) closes the query; any other is a result.
    void onAnswer(int32_t id, int32_t objectId, const kov2::Vec3& point, float now);
    void cancel(int32_t id);
    // A new target (its game object's id, -1 for none) starts a fresh record.
    void setTarget(uint32_t handle, int32_t objectId, float now);
    uint32_t getTarget() const { return m_target; }
    float getTargetTime() const { return m_targetTime; }
    float getLastQueryTime() const { return m_lastQueryTime; }
    // Keeps a turret entry's aim, but only while the record watches (its
    // active flag: set by a new target, cleared by a refused query).
    void recordAim(const kov2::Vec3& direction, const kov2::Vec3& point);
    // Copies a handler record the bot's plan step finds into the result.
    void takeHandlerRecord();
    const Result& getResult() const { return m_result; }
    // The aim correction learned from where the bot's shots went: a pending
    // result moves it (and is taken); without one it fades by 1 % a call
    // once the last query is more than 10 s old.
    kov2::Vec3 updateAimCorrection(float now);
    const kov2::Vec3& getAimCorrection() const { return m_aimCorrection; }

private:
    ICollisionRecordSource* source() const { return m_lookup != nullptr ? m_lookup() : m_source; }

    int32_t m_botIndex;
    ICollisionRecordSource* m_source;
    SourceLookup m_lookup = nullptr;
    Result m_result;
    // An id, not the object: the target may die while the bot still holds it.
    int32_t m_targetObjectId = -1;
    uint32_t m_target = uint32_t(-1);
    float m_targetTime = 0.0f;
    float m_lastQueryTime = -1.0e9f;
    kov2::Vec3 m_aimCorrection{0.0f, 0.0f, 0.0f};
};

} // namespace tovi::tw

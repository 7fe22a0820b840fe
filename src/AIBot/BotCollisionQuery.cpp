/*
 * Tracks one collision query at a time for a bot and learns an aim correction from the results.
 * request opens a query, onAnswer or onResult closes it, and updateAimCorrection takes the result,
 * which lets the next request through. The answered and pending flags carry this order, and
 * setTarget resets both.
 */
#include "AIBot/BotCollisionQuery.h"

#include <cmath>

namespace tovi::tw {

BotCollisionQuery::Result& BotCollisionQuery::request(bool& accepted, int32_t id, const kov2::Vec3& point, float now)
{
    // Set even when the request is refused, so continued asking also holds off the fade in
    // updateAimCorrection.
    m_lastQueryTime = now;
    accepted = m_result.answered && !m_result.pending;
    if (accepted) {
        m_result.queryId = id;
        m_result.answered = false;
        m_result.active = true;
        m_result.time = -1.0f;
        m_result.queryPoint = point;
    }
    else {
        // A refusal leaves the running query's id, point and flags alone, but recordAim stores
        // nothing until a request is accepted or a new target is set.
        m_result.active = false;
    }
    return m_result;
}

void BotCollisionQuery::onResult(int32_t id, const kov2::Vec3& point, float now)
{
    // An answer to an earlier query must not overwrite the current one.
    if (id != m_result.queryId)
        return;
    m_result.resultPoint = point;
    m_result.time = now;
    m_result.idle = false;
    m_result.answered = true;
    m_result.pending = true;
    ICollisionRecordSource* records = source();
    // The record is copied first and then cleared at the source, so takeHandlerRecord does not
    // pick the same one up again.
    m_result.fromHandler = records != nullptr && records->getRecord(m_botIndex, m_result.handler);
    if (records != nullptr)
        records->clearRecord(m_botIndex);
}

void BotCollisionQuery::onAnswer(int32_t id, int32_t objectId, const kov2::Vec3& point, float now)
{
    if (objectId != m_targetObjectId) {
        onResult(id, point, now);
        return;
    }
    m_result.idle = true;
    m_result.answered = true;
    m_result.pending = false;
}

void BotCollisionQuery::cancel(int32_t id)
{
    ICollisionRecordSource* records = source();
    if (id == m_result.queryId && records != nullptr)
        records->clearRecord(m_botIndex);
}

void BotCollisionQuery::setTarget(uint32_t handle, int32_t objectId, float now)
{
    // Setting the same target again keeps the running query and its result.
    if (handle == m_target)
        return;
    m_target = handle;
    m_targetTime = now;
    m_result.idle = true;
    // Together with pending false below, this lets the next request through even if the previous
    // query was never answered.
    m_result.answered = true;
    m_result.active = true;
    m_result.time = -1.0f;
    m_result.zero = kov2::Vec3();
    m_targetObjectId = objectId;
    m_result.pending = false;
    if (ICollisionRecordSource* records = source())
        records->clearRecord(m_botIndex);
}

void BotCollisionQuery::recordAim(const kov2::Vec3& direction, const kov2::Vec3& point)
{
    if (!m_result.active)
        return;
    m_result.aimDirection = direction;
    m_result.aimPoint = point;
}

void BotCollisionQuery::takeHandlerRecord()
{
    ICollisionRecordSource* records = source();
    if (records == nullptr || !records->getRecord(m_botIndex, m_result.handler))
        return;
    m_result.answered = true;
    m_result.pending = true;
    m_result.fromHandler = true;
    records->clearRecord(m_botIndex);
}

kov2::Vec3 BotCollisionQuery::updateAimCorrection(float now)
{
    using kov2::Vec3;
    if (!m_result.pending) {
        // Each call keeps 99 %, so 2.0 becomes 1.98; the fade depends on how often this is called,
        // not on elapsed time.
        if (now - m_lastQueryTime > 10.0f)
            m_aimCorrection = m_aimCorrection * 0.99f;
        return m_aimCorrection;
    }
    const Vec3& origin = m_result.queryPoint;
    const Vec3 aimed = m_result.handler.pointB - origin;
    const Vec3 hit = m_result.handler.vectorC - origin;
    if (m_result.fromHandler) {
        // The miss of the line from the query point through B, measured at C's range.
        const float aimedFlat = std::sqrt(aimed.x * aimed.x + aimed.z * aimed.z);
        const float hitFlat = std::sqrt(hit.x * hit.x + hit.z * hit.z);
        const float aimedLength = aimed.length();
        const float cosine =
            aimedFlat > 0.0f && hitFlat > 0.0f ? (aimed.x * hit.x + aimed.z * hit.z) / (aimedFlat * hitFlat) : 0.0f;
        // A shot along no line or at a right angle to it teaches nothing (no division by 0).
        if (aimedLength > 0.0f && cosine > 0.0f) {
            // With the origin at 0, B (100, 0, 0) and C (80, 0, 60), the cosine is 0.8 and the
            // range 100 / 0.8 = 125. The miss is C - (125, 0, 0) = (-45, 0, 60), and 0.8 of it,
            // (-36, 0, 48), is added.
            const float range = hit.length() / cosine;
            const Vec3 miss = m_result.handler.vectorC - (origin + aimed * (range / aimedLength));
            m_aimCorrection = m_aimCorrection + miss * 0.8f;
        }
    } else {
        const float dx = m_result.handler.vectorA.x - m_result.handler.vectorC.x;
        const float dz = m_result.handler.vectorA.z - m_result.handler.vectorC.z;
        // Only the height is raised, by a tenth of the horizontal distance from A to C: offsets of
        // 30 and 40 give 50, so y grows by 5.
        m_aimCorrection.y += 0.1f * std::sqrt(dx * dx + dz * dz);
    }
    // Marks the result as taken; otherwise the next call would add the same miss again and request
    // would keep refusing.
    m_result.pending = false;
    return m_aimCorrection;
}

} // namespace tovi::tw

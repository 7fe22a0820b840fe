#include "AIBot/BotCollisionQuery.h"

namespace tovi::tw {

BotCollisionQuery::Result& BotCollisionQuery::request(bool& accepted, int32_t id, const kov2::Vec3& point, float now)
{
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
        m_result.active = false;
    }
    return m_result;
}

void BotCollisionQuery::onResult(int32_t id, const kov2::Vec3& point, float now)
{
    if (id != m_result.queryId)
        return;
    m_result.resultPoint = point;
    m_result.time = now;
    m_result.idle = false;
    m_result.answered = true;
    m_result.pending = true;
    ICollisionRecordSource* records = source();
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
    if (handle == m_target)
        return;
    m_target = handle;
    m_targetTime = now;
    m_result.idle = true;
    m_result.answered = true;
    m_result.active = true;
    m_result.time = -1.0f;
    m_result.zero = kov2::Vec3();
    m_targetObjectId = objectId;
    m_result.pending = false;
    if (ICollisionRecordSource* records = source())
        records->clearRecord(m_botIndex);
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

} // namespace tovi::tw

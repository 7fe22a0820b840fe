/*
 * Runs the queued transfers of each job one at a time on its asynchronous stream. start() begins
 * the first transfer, and poll(), called from start() and from the streamer's update(), collects a
 * finished result and begins the next. m_current carries the state between them: it is the index
 * of the running transfer, or -1 when none is running. The streamer keeps plain pointers to its
 * jobs, so a job must be removed from it before its last reference goes.
 */
#include "Engine/IoFile/AsyncMultiStreamer.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2 {

namespace io {
IAsyncMultiStreamer* asyncMultiStreamer = nullptr;
}

namespace {
const char* const c_asyncMultiStreamerSource = "Engine\\IoFile\\AsyncMultiStreamer";
}

MultiStream::MultiStream(IAsyncStream* stream) : m_stream(RefPtr<IAsyncStream>::share(stream)) {}

MultiStream::~MultiStream()
{
    for (Transfer& transfer : m_transfers)
        if (transfer.request != nullptr)
            transfer.request->release();
}

int32_t MultiStream::addRead(void* buffer, uint32_t offset, uint32_t size)
{
    // The list is closed once the job has started, so indices handed out stay valid and the end of
    // the job is fixed.
    if (m_started)
        return -1;
    Transfer transfer;
    // Only the pointer is stored, so the caller's buffer must stay valid until the transfer has
    // ended.
    transfer.buffer = buffer;
    transfer.offset = offset;
    transfer.size = size;
    transfer.isRead = true;
    m_transfers.push_back(transfer);
    return getCount() - 1;
}

int32_t MultiStream::addWrite(const void* buffer, uint32_t offset, uint32_t size)
{
    if (m_started)
        return -1;
    Transfer transfer;
    // Kept as the job's one buffer pointer; a write only reads through it.
    transfer.buffer = const_cast<void*>(buffer);
    transfer.offset = offset;
    transfer.size = size;
    transfer.isRead = false;
    m_transfers.push_back(transfer);
    DebugMessage(DTDebug, c_asyncMultiStreamerSource, __LINE__) << "Write added (offset " << offset << ", size " << size;
    return getCount() - 1;
}

bool MultiStream::start()
{
    if (m_transfers.empty())
        return false;
    // Set even if the first transfer can't begin. m_current is then -1, so isDone() reports true
    // although nothing was moved; results tell the difference.
    m_started = true;
    // Polling at once collects transfers that are already complete, without waiting for the next
    // update().
    if (begin(0))
        poll();
    return true;
}

bool MultiStream::isTransferDone(int32_t index)
{
    // A transfer has no request until begin() reaches it, so this test also covers jobs not yet
    // started.
    if (!validIndex(index) || m_transfers[index].request == nullptr)
        return false;
    return m_transfers[index].request->isDone();
}

// 0 can mean a bad index, a transfer still pending or one that moved nothing; isTransferDone()
// helps to tell them apart.
int32_t MultiStream::getResult(int32_t index) { return validIndex(index) ? m_transfers[index].result : 0; }

bool MultiStream::begin(int32_t index)
{
    Transfer& transfer = m_transfers[index];
    IAsyncRequest* request = nullptr;
    if (m_stream) {
        if (transfer.isRead) {
            request = m_stream->beginRead(transfer.buffer, transfer.offset, transfer.size);
        } else {
            DebugMessage(DTDebug, c_asyncMultiStreamerSource, __LINE__)
                << "Starting async write (offset " << transfer.offset << ", size " << transfer.size << ")";
            request = m_stream->beginWrite(transfer.buffer, transfer.offset, transfer.size);
        }
    }
    // Drops the request left by an earlier run of the same job, if there is one, before its slot
    // is reused.
    if (transfer.request != nullptr)
        transfer.request->release();
    transfer.request = request;
    if (request == nullptr) {
        // Leaving -1 here ends the job, because poll() does nothing without a current transfer.
        m_current = -1;
        return false;
    }
    m_current = index;
    return true;
}

void MultiStream::poll()
{
    // Transfers that complete at once are chained here in a loop rather than
    // by begin and poll calling each other, so long jobs need no deep stack.
    while (m_current != -1) {
        Transfer& transfer = m_transfers[m_current];
        if (!transfer.request->isDone())
            return;
        if (transfer.isRead) {
            // The end call comes before the next begin, so a result is stored by the time its
            // successor runs. The request itself is kept for isTransferDone() and released later.
            transfer.result = static_cast<int32_t>(m_stream->endRead(transfer.request));
        } else {
            DebugMessage(DTDebug, c_asyncMultiStreamerSource, __LINE__) << "Write numero " << m_current << " was completed!";
            transfer.result = static_cast<int32_t>(m_stream->endWrite(transfer.request));
        }
        int32_t next = m_current + 1;
        if (next >= getCount()) {
            m_current = -1;
            return;
        }
        if (!begin(next))
            return;
    }
}

IMultiStream* AsyncMultiStreamer::createMultiStream(IAsyncStream* stream)
{
    MultiStream* job = new MultiStream(stream);
    // The list adds no reference: the one from new goes to the caller, who both removes the job
    // and releases it.
    m_jobs.push_back(job);
    return job;
}

int32_t AsyncMultiStreamer::removeMultiStream(IMultiStream* job)
{
    // The list holds MultiStream pointers, so each is converted to the interface type before it is
    // compared. A job not in the list is ignored.
    auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                           [job](MultiStream* j) { return static_cast<IMultiStream*>(j) == job; });
    if (it != m_jobs.end())
        m_jobs.erase(it);
    return 0;
}

void AsyncMultiStreamer::update()
{
    for (size_t i = 0; i < m_jobs.size(); ++i)
        m_jobs[i]->poll();
}

} // namespace tovi::kov2

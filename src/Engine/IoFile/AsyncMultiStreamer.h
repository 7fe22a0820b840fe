/*
 * Queued transfers on one asynchronous stream. A caller makes a job (a
 * multi-stream) for its stream through the singleton io::asyncMultiStreamer,
 * adds reads and writes at absolute offsets, starts it, and later asks
 * whether it is done and what each transfer returned:
 *
 *     IMultiStream* job = io::asyncMultiStreamer->createMultiStream(stream);
 *     job->addRead(header, 0, 64);
 *     job->addRead(pixels, 64, size);
 *     job->start();
 *     ... each frame: io::asyncMultiStreamer->update();
 *     if (job->isDone()) { job->getResult(1); ...
 *         io::asyncMultiStreamer->removeMultiStream(job); job->release(); }
 *
 * Transfers run one after the other in the order added; the next begins as
 * soon as the one before reports done. A transfer that cannot be begun ends
 * the job early (later transfers keep the result 0). Main thread only.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IStream.h"

namespace tovi::kov2 {

class IMultiStream : public IAsyncRequest {
public:
    static constexpr uint32_t c_iid = 0x919274fd;
    using ParentInterface = IAsyncRequest;

    // False for a job without transfers; otherwise begins the first one.
    virtual bool start() = 0;
    // The transfer's index, or -1 once the job was started.
    virtual int32_t addRead(void* buffer, uint32_t offset, uint32_t size) = 0;
    virtual int32_t addWrite(const void* buffer, uint32_t offset, uint32_t size) = 0;
    virtual int32_t getCount() = 0;
    // Whether the transfer's request reports done; false before it began.
    virtual bool isTransferDone(int32_t index) = 0;
    // Bytes the transfer moved, as its end call reported; 0 before.
    virtual int32_t getResult(int32_t index) = 0;

protected:
    ~IMultiStream() = default;
};

class IAsyncMultiStreamer : public IBase {
public:
    static constexpr uint32_t c_iid = 0x050f1a00;

    // A new job on the stream; the caller owns the returned reference.
    virtual IMultiStream* createMultiStream(IAsyncStream* stream) = 0;
    // Forgets the job (does not release it); always 0.
    virtual int32_t removeMultiStream(IMultiStream* job) = 0;
    // Advances every job whose current transfer has finished.
    virtual void update() = 0;

protected:
    ~IAsyncMultiStreamer() = default;
};

namespace io {
// The singleton "AsyncMultiStreamer".
extern IAsyncMultiStreamer* asyncMultiStreamer;
} // namespace io

class MultiStream final : public RefCounted<IMultiStream> {
public:
    explicit MultiStream(IAsyncStream* stream);
    ~MultiStream() override;

    bool isDone() override { return m_started && m_current == -1; }
    // A job is polled, never waited on.
    bool wait(uint32_t) override { return false; }
    bool start() override;
    int32_t addRead(void* buffer, uint32_t offset, uint32_t size) override;
    int32_t addWrite(const void* buffer, uint32_t offset, uint32_t size) override;
    int32_t getCount() override { return static_cast<int32_t>(m_transfers.size()); }
    bool isTransferDone(int32_t index) override;
    int32_t getResult(int32_t index) override;

    // Ends the current transfer when it is done and begins the next.
    void poll();

private:
    struct Transfer {
        IAsyncRequest* request = nullptr;
        void* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t size = 0;
        int32_t result = 0;
        bool isRead = true;
    };

    bool begin(int32_t index);
    bool validIndex(int32_t index) const { return index >= 0 && index < getCountConst(); }
    int32_t getCountConst() const { return static_cast<int32_t>(m_transfers.size()); }

    std::vector<Transfer> m_transfers;
    RefPtr<IAsyncStream> m_stream;
    bool m_started = false;
    int32_t m_current = -1;
};

class AsyncMultiStreamer final : public RefCounted<IAsyncMultiStreamer> {
public:
    static constexpr uint32_t c_classId = 0xab8d45fc;
    static constexpr const char* c_className = "tovi.kov2.io.AsyncMultiStreamer.Standard";

    IMultiStream* createMultiStream(IAsyncStream* stream) override;
    int32_t removeMultiStream(IMultiStream* job) override;
    void update() override;

    size_t getJobCount() const { return m_jobs.size(); }

private:
    std::vector<MultiStream*> m_jobs; // not counted references
};

} // namespace tovi::kov2

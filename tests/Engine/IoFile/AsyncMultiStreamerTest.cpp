// The multi-stream writer: queued transfers on memory streams, which finish
// at once, and on a stream whose requests finish when the test says so.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/AsyncMultiStreamer.h"
#include "Engine/IoFile/MemStream.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;

namespace {

// Completion is a plain flag that the test sets. wait ignores its timeout and just reports the
// flag, so nothing in these tests blocks.
class HeldRequest final : public RefCounted<IAsyncRequest> {
public:
    bool isDone() override { return done; }
    bool wait(uint32_t) override { return done; }
    bool done = false;
};

// Requests stay open until release(); a write at offset 999 cannot begin.
class SlowStream final : public RefCounted<IAsyncStream> {
public:
    uint32_t read(void*, uint32_t) override { return 0; }
    uint32_t write(const void*, uint32_t) override { return 0; }
    bool skip(uint32_t) override { return false; }
    uint32_t getBytesLeft() override { return 0; }
    IStream* clone() override { return nullptr; }
    bool canRead() override { return true; }
    bool canWrite() override { return true; }
    IAsyncRequest* beginRead(void*, uint32_t, uint32_t count) override { return make(count); }
    // The byte count comes from the map entry that make recorded, so a finished request reports
    // the full size asked for. No data is moved and the caller's buffer is not touched.
    uint32_t endRead(IAsyncRequest* request) override { return sizes[static_cast<HeldRequest*>(request)]; }
    IAsyncRequest* beginWrite(const void*, uint32_t offset, uint32_t count) override
    {
        // The refused write is not recorded, so requests counts only the transfers that really
        // began.
        return offset == 999 ? nullptr : make(count);
    }
    uint32_t endWrite(IAsyncRequest* request) override { return sizes[static_cast<HeldRequest*>(request)]; }

    HeldRequest* make(uint32_t count)
    {
        HeldRequest* request = new HeldRequest();
        requests.push_back(request);
        sizes[request] = count;
        // The extra reference keeps the pointer valid for finishAll and as a key in sizes after
        // the job has dropped its own. The destructor gives it back.
        request->addRef(); // one for the job, one kept here
        return request;
    }
    // Only requests made so far are marked. A transfer that begins later starts with done false
    // and needs another call.
    void finishAll()
    {
        for (HeldRequest* r : requests)
            r->done = true;
    }
    ~SlowStream() override
    {
        for (HeldRequest* r : requests)
            r->release();
    }
    std::vector<HeldRequest*> requests;
    std::map<HeldRequest*, uint32_t> sizes;
};

} // namespace

// Requests on a memory stream are complete as soon as they begin, so start runs through the whole
// queue before it returns and update is not needed.
TEST(AsyncMultiStreamer, MemoryStreamJobsFinishInStart)
{
    RefPtr<AsyncMultiStreamer> streamer(new AsyncMultiStreamer());
    RefPtr<MemStream> memory(new MemStream());
    memory->write("0123456789abcdef", 16);
    IAsyncStream* async = queryInterfaceAs<IAsyncStream>(static_cast<IMemStream*>(memory.get()));
    IMultiStream* job = streamer->createMultiStream(async);
    EXPECT_EQ(streamer->getJobCount(), 1u);
    char a[4], b[6], c[2];
    // The add calls return the transfer's index in the queue, which getResult and isTransferDone
    // take later.
    EXPECT_EQ(job->addRead(a, 0, 4), 0);
    EXPECT_EQ(job->addRead(b, 4, 6), 1);
    // Offset 14 plus 2 bytes ends exactly at the stream's 16 bytes, so the result is a full 2.
    EXPECT_EQ(job->addRead(c, 14, 2), 2);
    EXPECT_FALSE(job->isDone());
    EXPECT_TRUE(job->start());
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(job->getResult(0), 4);
    EXPECT_EQ(job->getResult(1), 6);
    EXPECT_EQ(job->getResult(2), 2);
    EXPECT_TRUE(job->isTransferDone(2));
    EXPECT_EQ(std::string(b, 6), "456789");
    // The queue is closed once the job has started: a late add returns -1 and the count stays at
    // 3.
    EXPECT_EQ(job->addRead(a, 0, 1), -1);
    EXPECT_EQ(job->getCount(), 3);
    // wait answers false even for a finished job, so completion has to be read from isDone.
    EXPECT_FALSE(job->wait(1000));
    EXPECT_EQ(job->queryInterface(IAsyncRequest::c_iid), job->queryInterface(IMultiStream::c_iid));
    EXPECT_EQ(streamer->removeMultiStream(job), 0);
    EXPECT_EQ(streamer->getJobCount(), 0u);
    // Removing the job from the streamer does not give back the caller's reference, so each job is
    // removed first and then released.
    job->release();

    // A job without transfers refuses to start and does not count as done either, so code that
    // polls isDone must check what start returned.
    IMultiStream* empty = streamer->createMultiStream(async);
    EXPECT_FALSE(empty->start());
    EXPECT_FALSE(empty->isDone());
    streamer->removeMultiStream(empty);
    empty->release();
}

// Follows one job step by step: start begins transfer 0 only, and an update that finds the running
// request finished stores its result and begins the next transfer in the same call.
TEST(AsyncMultiStreamer, TransfersRunOneAtATimeThroughUpdate)
{
    halvo::test::MessageCapture capture;
    RefPtr<AsyncMultiStreamer> streamer(new AsyncMultiStreamer());
    RefPtr<SlowStream> stream(new SlowStream());
    IMultiStream* job = streamer->createMultiStream(stream.get());
    char buffer[8];
    job->addRead(buffer, 0, 8);
    job->addWrite(buffer, 100, 5);
    job->addWrite(buffer, 999, 3); // cannot begin: the job ends there
    job->addRead(buffer, 0, 2);
    EXPECT_TRUE(capture.contains(DTDebug, "Write added (offset 100, size 5"));
    EXPECT_TRUE(job->start());
    EXPECT_FALSE(job->isDone());
    EXPECT_EQ(stream->requests.size(), 1u);
    EXPECT_FALSE(job->isTransferDone(1));
    // The request is still held open, so this update must neither store a result nor begin the
    // write queued behind it.
    streamer->update();
    EXPECT_EQ(stream->requests.size(), 1u); // still running
    stream->finishAll();
    streamer->update();
    EXPECT_EQ(job->getResult(0), 8);
    EXPECT_TRUE(capture.contains(DTDebug, "Starting async write (offset 100, size 5)"));
    EXPECT_EQ(stream->requests.size(), 2u);
    stream->finishAll();
    // This update collects the 5 bytes of transfer 1, then tries the write at 999, gets no request
    // and ends the job. The read at index 3 could have begun, but it is dropped and its result
    // stays 0.
    streamer->update();
    EXPECT_TRUE(capture.contains(DTDebug, "Write numero 1 was completed!"));
    EXPECT_EQ(job->getResult(1), 5);
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(job->getResult(2), 0);
    EXPECT_EQ(job->getResult(3), 0);
    streamer->removeMultiStream(job);
    job->release();
}

TEST(AsyncMultiStreamer, FirstTransferThatCannotBeginEndsTheJob)
{
    RefPtr<AsyncMultiStreamer> streamer(new AsyncMultiStreamer());
    RefPtr<SlowStream> stream(new SlowStream());
    IMultiStream* job = streamer->createMultiStream(stream.get());
    char buffer[4] = {};
    job->addWrite(buffer, 999, 4);
    job->addRead(buffer, 0, 4);
    // A true answer means that the queue was accepted, not that bytes moved. Here the job is done
    // at once with results of 0, so callers have to check getResult for each transfer.
    EXPECT_TRUE(job->start());
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(job->getResult(0), 0);
    EXPECT_EQ(job->getResult(1), 0);
    streamer->removeMultiStream(job);
    job->release();
}

// All 100000 transfers complete inside start. If each completion began the next one through a
// nested call, the stack would grow with the length of the chain.
TEST(AsyncMultiStreamer, LongChainsOfImmediateTransfers)
{
    RefPtr<AsyncMultiStreamer> streamer(new AsyncMultiStreamer());
    RefPtr<MemStream> memory(new MemStream());
    std::vector<char> data(100000, 'x');
    memory->write(data.data(), static_cast<uint32_t>(data.size()));
    IMultiStream* job = streamer->createMultiStream(queryInterfaceAs<IAsyncStream>(static_cast<IMemStream*>(memory.get())));
    std::vector<char> out(100000);
    // Each transfer copies one byte to its own place, so a skipped one would leave a zero in out
    // and fail the comparison.
    for (uint32_t i = 0; i < 100000; ++i)
        job->addRead(out.data() + i, i, 1);
    EXPECT_TRUE(job->start());
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(out, data);
    streamer->removeMultiStream(job);
    job->release();
}

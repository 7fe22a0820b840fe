#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/MemStream.h"
#include "support/TestSupport.h"
#include "IoFileTestSupport.h"

using namespace tovi::kov2;

namespace {

std::vector<uint8_t> iota(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(i);
    return v;
}

} // namespace

TEST(MemStream, NewStreamIsEmpty)
{
    RefPtr<MemStream> s(new MemStream);
    uint8_t byte = 0;
    EXPECT_EQ(s->getSize(), 0u);
    EXPECT_EQ(s->getPosition(), 0u);
    EXPECT_EQ(s->getBuffer(), nullptr);
    EXPECT_EQ(s->read(&byte, 1), 0u);
    EXPECT_FALSE(s->skip(1));
    EXPECT_EQ(s->clone(), nullptr);
}

TEST(MemStream, GrowthFollowsDoublingRule)
{
    RefPtr<MemStream> s(new MemStream);
    auto data = iota(45);
    EXPECT_EQ(s->write(data.data(), 10), 10u);
    EXPECT_EQ(s->getCapacity(), 20u);
    EXPECT_EQ(s->write(data.data(), 30), 30u);
    EXPECT_EQ(s->getCapacity(), 80u);
    EXPECT_EQ(s->write(data.data(), 45), 45u);
    EXPECT_EQ(s->getCapacity(), 160u);
    EXPECT_EQ(s->getSize(), 85u);
    EXPECT_EQ(std::memcmp(s->getBuffer() + 40, data.data(), 45), 0);

    // clear keeps the allocation; a write afterwards reuses it.
    uint8_t* buffer = s->getBuffer();
    s->clear();
    EXPECT_EQ(s->write(data.data(), 5), 5u);
    EXPECT_EQ(s->getBuffer(), buffer);
    EXPECT_EQ(s->getCapacity(), 160u);
}

TEST(MemStream, MaxSizeRefusesWholeWrite)
{
    RefPtr<MemStream> s(new MemStream);
    auto data = iota(10);
    s->setMaxSize(16);
    ASSERT_EQ(s->write(data.data(), 10), 10u);
    EXPECT_EQ(s->write(data.data(), 10), 0u);
    EXPECT_EQ(s->getSize(), 10u);
    EXPECT_EQ(s->getPosition(), 10u);
    EXPECT_EQ(s->write(data.data(), 6), 6u);
    EXPECT_EQ(s->getSize(), 16u);
}

TEST(MemStream, SeekRule)
{
    struct Case {
        uint32_t start;
        int origin;
        int32_t offset;
        bool ok;
        uint32_t end;
    };
    const Case cases[] = {
        {5, 2, 0, true, 10}, {5, 2, -3, true, 7}, {5, 2, 1, false, 5},  {5, 0, 11, false, 5},
        {5, 0, 10, true, 10}, {6, 1, -4, true, 2}, {3, 1, -4, false, 3}, {5, 3, 0, false, 5},
        {5, 2, -11, false, 5},
    };
    RefPtr<MemStream> s(new MemStream);
    auto data = iota(10);
    s->write(data.data(), 10);
    for (const Case& c : cases) {
        ASSERT_TRUE(s->seek(0, int32_t(c.start)));
        EXPECT_EQ(s->seek(c.origin, c.offset), c.ok) << c.origin << " " << c.offset;
        EXPECT_EQ(s->getPosition(), c.end) << c.origin << " " << c.offset;
    }
}

TEST(MemStream, SetSizeSkipAndRead)
{
    RefPtr<MemStream> s(new MemStream);
    auto data = iota(10);
    s->write(data.data(), 10);
    s->seek(0, 7);
    s->setSize(4);
    EXPECT_EQ(s->getSize(), 4u);
    EXPECT_EQ(s->getPosition(), 4u);
    s->setSize(300);
    EXPECT_EQ(std::memcmp(s->getBuffer(), data.data(), 4), 0);

    s->setSize(10);
    s->seek(0, 8);
    EXPECT_TRUE(s->skip(100)); // cut short at the end, still true
    EXPECT_EQ(s->getPosition(), 10u);
    EXPECT_FALSE(s->skip(1));

    s->seek(0, 6);
    uint8_t out[8] = {};
    EXPECT_EQ(s->read(out, 8), 4u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[3], 9);
}

TEST(MemStream, AsyncTableSharesObjectAndCompletesAtOnce)
{
    RefPtr<MemStream> s(new MemStream);
    auto data = iota(10);
    s->write(data.data(), 10);
    auto* async = queryInterfaceAs<IAsyncStream>(static_cast<IMemStream*>(s.get()));
    ASSERT_NE(async, nullptr);
    EXPECT_EQ(queryInterfaceAs<IMemStream>(async), static_cast<IMemStream*>(s.get()));
    EXPECT_EQ(queryInterfaceAs<IStream>(async), static_cast<IStream*>(static_cast<IMemStream*>(s.get())));

    async->addRef(); // one count for both tables
    EXPECT_EQ(s->release(), 1);

    uint8_t out[4] = {};
    IAsyncRequest* r = async->beginRead(out, 3, 4);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isDone());
    EXPECT_TRUE(r->wait(0));
    EXPECT_EQ(async->endRead(r), 4u);
    r->release();
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(s->getPosition(), 10u);

    const uint8_t patch[2] = {0xAA, 0xBB};
    r = async->beginWrite(patch, 8, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(async->endWrite(r), 2u);
    r->release();
    EXPECT_EQ(s->getBuffer()[9], 0xBB);
    EXPECT_EQ(s->getSize(), 10u);
}

TEST(MemStream, OffsetTransfersOutsideSizeAreRefused)
{
    halvo::test::MessageCapture capture;
    RefPtr<MemStream> s(new MemStream);
    auto data = iota(10);
    s->write(data.data(), 10);
    auto* async = queryInterfaceAs<IAsyncStream>(static_cast<IMemStream*>(s.get()));
    uint8_t out[16] = {};
    EXPECT_EQ(async->beginRead(out, 8, 3), nullptr);
    EXPECT_EQ(async->beginRead(out, 0xFFFFFFF0u, 0x20), nullptr); // offset + count wraps
    EXPECT_EQ(async->beginWrite(out, 10, 1), nullptr);
    EXPECT_EQ(async->beginRead(nullptr, 0, 1), nullptr);
    EXPECT_EQ(async->endRead(nullptr), 0u);
    EXPECT_EQ(s->getSize(), 10u);
    int asserts = 0;
    for (const auto& m : capture.messages())
        asserts += m.type == DTAssert;
    EXPECT_EQ(asserts, 5);
}

TEST(MemStream, CreatedThroughRegistry)
{
    halvo::test::registerIoFileClasses();
    InterfacePtr<IMemStream> s;
    ASSERT_TRUE(s.createInstance(MemStream::c_classId));
    EXPECT_EQ(s->getSize(), 0u);
    EXPECT_EQ(classManager->createInstance(MemStream::c_classId, IMemStream::c_iid, s.get()), nullptr);
}

/*
 * Pins down the memory layout of MemTexture, its locks with and without format conversion, and the
 * averages of ScaleFilterSimple. The tests write texels through getData or a lock, run one
 * operation and compare raw bytes, so they depend on the levels lying one after another without
 * gaps. Refusals are checked by return value and, for several of them, by the message that
 * MessageCapture collected.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/RendTexture/MemTexture.h"
#include "Engine/RendTexture/ScaleFilterSimple.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::rend;
using halvo::test::MessageCapture;

TEST(MemTexture, CreateLaysOutTheWholeChainInOneBlock)
{
    RefPtr<MemTexture> texture(new MemTexture());
    EXPECT_EQ(texture->getFormat(), TF_RGB_888);
    EXPECT_EQ(texture->getData(), nullptr);
    ASSERT_TRUE(texture->create(256, 256, 9, TF_ARGB_8888));
    // 4 bytes times the 87381 texels of the levels from 256 x 256 down to 1 x 1.
    EXPECT_EQ(texture->getSize(), 349524u);
    EXPECT_EQ(texture->getMipLevels(), 9);
    EXPECT_EQ(texture->getBitsPerPixel(), 32u);
    TextureLock lock;
    ASSERT_TRUE(texture->lock(nullptr, TF_ARGB_8888, 8, lock, TLWrite));
    // Level 8 is the single last texel, so it starts 4 bytes before the end: 349524 - 4. Level 1
    // starts after the 256 * 256 * 4 bytes of level 0, and its rows of 128 texels take 512 bytes.
    EXPECT_EQ(static_cast<uint8_t*>(lock.data) - texture->getData(), 349520);
    EXPECT_EQ(lock.pitch, 4);
    ASSERT_TRUE(texture->lock(nullptr, TF_ARGB_8888, 1, lock, TLWrite));
    EXPECT_EQ(static_cast<uint8_t*>(lock.data) - texture->getData(), 262144);
    EXPECT_EQ(lock.pitch, 512);
    // Nine levels are numbered 0 to 8. A refused lock also clears lock.data, while unlock of the
    // same missing level still returns true.
    EXPECT_FALSE(texture->lock(nullptr, TF_ARGB_8888, 9, lock, TLWrite));
    EXPECT_EQ(lock.data, nullptr);
    EXPECT_TRUE(texture->unlock(9));
    // 0 levels: the whole chain of the longer side.
    ASSERT_TRUE(texture->create(8, 2, 0, TF_L_8));
    EXPECT_EQ(texture->getMipLevels(), 4);
    // The levels are 8 x 2, 4 x 1, 2 x 1 and 1 x 1: the shorter side stays at 1 while the longer
    // one goes on halving.
    EXPECT_EQ(texture->getSize(), 16u + 4u + 2u + 1u);
}

// An allocation that cannot be had is reported and the create fails,
// leaving an empty texture.
TEST(MemTexture, FailedAllocationIsReportedAndCreateFails)
{
    RefPtr<MemTexture> texture(new MemTexture());
    // A good texture first, so that the checks below show the failed create giving up the old
    // texels and size too.
    ASSERT_TRUE(texture->create(4, 4, 1, TF_ARGB_8888));
    MessageCapture capture;
    // 65536 * 65536 * 4 is 2 to the power 34. In 32 bits the product would wrap to 0, so the size
    // in the message shows that it is worked out in a wider type.
    EXPECT_FALSE(texture->create(65536, 65536, 1, TF_ARGB_8888));
    ASSERT_EQ(capture.texts(DTError).size(), 1u);
    EXPECT_NE(capture.texts(DTError)[0].find("Unable to allocate 17179869184 bytes"), std::string::npos);
    EXPECT_EQ(texture->getData(), nullptr);
    EXPECT_EQ(texture->getWidth(), 0u);
    TextureLock lock;
    EXPECT_FALSE(texture->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));

    RefPtr<MemTexture3D> volume(new MemTexture3D());
    EXPECT_FALSE(volume->create(4096, 4096, 4096, 1, TF_ARGB_8888));
    // A side of 0 is refused as well, although it would need no memory.
    EXPECT_FALSE(texture->create(0, 4, 1, TF_ARGB_8888));
}

// Locked in another format, a level is handed out converted and written
// back at unlock; a read-only lock writes nothing back.
TEST(MemTexture, LockInAnotherFormatConvertsBothWays)
{
    RefPtr<MemTexture> texture(new MemTexture());
    ASSERT_TRUE(texture->create(2, 2, 1, TF_ARGB_8888));
    TextureLock lock;
    ASSERT_TRUE(texture->lock(nullptr, TF_RGB_888, 0, lock, TLWrite));
    // Two texels of 3 bytes: the pitch is that of the converted copy, not the 8 bytes of the
    // texture's own rows.
    EXPECT_EQ(lock.pitch, 6);
    const uint8_t rgb[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::memcpy(lock.data, rgb, sizeof(rgb));
    EXPECT_TRUE(texture->unlock(0));
    // RGB 888 has no alpha, so the way back fills in 255.
    const std::vector<uint8_t> argb = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255};
    EXPECT_EQ(std::vector<uint8_t>(texture->getData(), texture->getData() + 16), argb);

    ASSERT_TRUE(texture->lock(nullptr, TF_RGB_888, 0, lock, TLRead));
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(lock.data), static_cast<uint8_t*>(lock.data) + 12),
              std::vector<uint8_t>(rgb, rgb + 12));
    // Changes the converted copy alone. A read lock drops that copy at unlock, so the texture's
    // first byte stays 1.
    static_cast<uint8_t*>(lock.data)[0] = 99;
    EXPECT_TRUE(texture->unlock(0));
    EXPECT_EQ(texture->getData()[0], 1);

    // No rule takes ARGB 4444 back to ARGB 8888 at unlock: refused at lock.
    MessageCapture capture;
    EXPECT_FALSE(texture->lock(nullptr, TF_ARGB_4444, 0, lock, TLWrite));

    RefPtr<MemTexture3D> volume(new MemTexture3D());
    ASSERT_TRUE(volume->create(4, 4, 2, 1, TF_ARGB_8888));
    ASSERT_TRUE(volume->lock(nullptr, TF_ARGB_8888, 0, lock, TLWrite));
    // A row is 4 texels of 4 bytes, a slice 4 such rows.
    EXPECT_EQ(lock.pitch, 16);
    EXPECT_EQ(lock.slicePitch, 64);
    // Drops what the refused ARGB 4444 lock may have reported, so the list compared next holds the
    // volume's message alone.
    capture.clear();
    EXPECT_FALSE(volume->lock(nullptr, TF_RGB_888, 0, lock, TLWrite));
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"MemTexture3D doesn't implement format conversion yet"});
}

TEST(ScaleFilterSimple, EveryLevelIsTheBoxAverageOfLevelZero)
{
    RefPtr<ScaleFilterSimple> filter(new ScaleFilterSimple());
    RefPtr<MemTexture> strip(new MemTexture());
    ASSERT_TRUE(strip->create(4, 1, 3, TF_L_8));
    const uint8_t texels[4] = {10, 21, 100, 201};
    std::memcpy(strip->getData(), texels, 4);
    // Pairs give 31 / 2 = 15 and 301 / 2 = 150, all four 332 / 4 = 83. Averaging level 1 instead
    // would give 165 / 2 = 82, so the 83 proves that level 2 is made from level 0.
    ASSERT_TRUE(filter->generateMipmaps(strip.get()));
    // Level 1 averages pairs (rounded down), level 2 all four.
    EXPECT_EQ(std::vector<uint8_t>(strip->getData() + 4, strip->getData() + 7), (std::vector<uint8_t>{15, 150, 83}));

    RefPtr<MemTexture> square(new MemTexture());
    ASSERT_TRUE(square->create(2, 2, 2, TF_ARGB_8888));
    const uint8_t quad[16] = {0, 10, 20, 255, 4, 10, 20, 255, 8, 10, 21, 0, 13, 10, 20, 0};
    std::memcpy(square->getData(), quad, 16);
    ASSERT_TRUE(filter->generateMipmaps(square.get()));
    // Channels are averaged apart and rounded down: 25 / 4 = 6, 81 / 4 = 20 and, for alpha, 510 /
    // 4 = 127.
    EXPECT_EQ(std::vector<uint8_t>(square->getData() + 16, square->getData() + 20),
              (std::vector<uint8_t>{6, 10, 20, 127}));

    // scale: level 0 of one texture into level 1 of another.
    RefPtr<MemTexture> target(new MemTexture());
    ASSERT_TRUE(target->create(4, 1, 2, TF_L_8));
    ASSERT_TRUE(filter->scale(strip.get(), 0, target.get(), 1));
    // Level 1 of the target starts after the 4 bytes of its level 0, which was not filled.
    EXPECT_EQ(std::vector<uint8_t>(target->getData() + 4, target->getData() + 6), (std::vector<uint8_t>{15, 150}));

    MessageCapture capture;
    RefPtr<MemTexture> wide(new MemTexture());
    ASSERT_TRUE(wide->create(4, 4, 3, TF_RGB_565));
    EXPECT_FALSE(filter->generateMipmaps(wide.get()));
    EXPECT_EQ(capture.texts(DTDebug), std::vector<std::string>{"Unsupported texture format RGB 565"});
    capture.clear();
    EXPECT_FALSE(filter->generateMipmaps(nullptr));
    // The null texture makes exactly one message, which carries the text of the failed condition.
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].expression, "texture != 0");
}

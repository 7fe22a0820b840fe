// The listing kit's containers, hash, generator and installation id; the
// ciphers; the answer limiter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ListingFixture.h"
#include "Matchmaking/AnswerLimiter.h"
#include "Matchmaking/ListingCipher.h"
#include "Matchmaking/ListingKit.h"
#include "Platform/PlatformRegistry.h"
#include "support/FakeClock.h"

using namespace tovi::matchmaking;
using namespace listingtest;

namespace {

// Checks the listing kit, the ciphers and the answer limiter against results worked out by hand.
// The containers get a free callback that does nothing but count, so the running total shows which
// operations let go of an element through it and which did not. The ciphers are held to known
// text, answer lengths and a round trip, the limiter to the number of answers granted while a fake
// clock stands still or moves. The count is a global shared by the container tests, so each sets
// it to zero first.
int g_freed = 0;
void countFree(void*) { ++g_freed; }

struct Pair {
    int key;
    int value;
};
int hashPair(const void* element, int buckets) { return static_cast<const Pair*>(element)->key % buckets; }
// Looks at the key alone, so that Pair{5, 0} can serve as a probe for Pair{5, 555}. Keys here run
// from 0 to 19, so the subtraction cannot overflow.
int comparePair(const void* a, const void* b)
{
    return static_cast<const Pair*>(a)->key - static_cast<const Pair*>(b)->key;
}
int orderInts(const void* a, const void* b, void*) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); }
int compareInts(const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); }

} // namespace

TEST(ListingKit, ArraysGrowByTheirFirstCapacityAndFreeWhatLeaves)
{
    g_freed = 0;
    KitArray* array = arrayNew(sizeof(int), 0, &countFree);
    std::vector<int> capacities;
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(arrayAppend(array, &i));
        capacities.push_back(arrayCapacity(array));
    }
    // Asked for capacity 0, the array starts with room for 8 and adds 8 when full: the 9th element
    // makes it 16, the 17th makes it 24.
    EXPECT_EQ(capacities[7], 8);
    EXPECT_EQ(capacities[8], 16);
    EXPECT_EQ(capacities[16], 24);
    const int front = -1;
    ASSERT_TRUE(arrayInsertAt(array, &front, 0));
    EXPECT_EQ(*static_cast<int*>(arrayAt(array, 0)), -1);
    EXPECT_EQ(*static_cast<int*>(arrayAt(array, 24)), 23);
    EXPECT_FALSE(arrayInsertAt(array, &front, 99));

    // Detaching takes out -1 without the callback. Removing then frees 0 and replacing frees 1,
    // which leaves 2 to 23 and 100: 23 elements.
    arrayDetachAt(array, 0);
    EXPECT_EQ(g_freed, 0);
    arrayRemoveAt(array, 0);
    EXPECT_EQ(g_freed, 1);
    const int replacement = 100;
    arrayReplaceAt(array, &replacement, 0);
    EXPECT_EQ(g_freed, 2);
    EXPECT_EQ(arrayCount(array), 23);

    arraySort(array, &orderInts, nullptr);
    EXPECT_EQ(*static_cast<int*>(arrayAt(array, 0)), 2);
    EXPECT_EQ(*static_cast<int*>(arrayAt(array, 22)), 100);
    const int wanted = 17;
    // In the sorted array 17 stands at 17 - 2 = 15, so a search that begins at 16 misses it.
    EXPECT_EQ(arraySearch(array, &wanted, &compareInts, 0, true), 15);
    EXPECT_EQ(arraySearch(array, &wanted, &compareInts, 16, false), -1);
    const int missing = 1;
    EXPECT_EQ(arraySearch(array, &missing, &compareInts, 0, true), -1);

    // The 23 elements still held are freed with the array: 2 + 23 = 25.
    arrayFree(array);
    EXPECT_EQ(g_freed, 25);
}

TEST(ListingKit, EnteringAnEqualElementReplacesItAndFreesTheOld)
{
    g_freed = 0;
    // Twenty keys must share 7 buckets: 5, 12 and 19 all fall into bucket 5, so a lookup has to
    // compare keys within a bucket.
    KitHashTable* table = tableNew(sizeof(Pair), 7, 2, &hashPair, &comparePair, &countFree);
    for (int key = 0; key < 20; ++key) {
        Pair pair{key, key * 10};
        tableEnter(table, &pair);
    }
    EXPECT_EQ(tableCount(table), 20);
    Pair newer{5, 555};
    tableEnter(table, &newer);
    EXPECT_EQ(tableCount(table), 20);
    EXPECT_EQ(g_freed, 1);
    Pair probe{5, 0};
    ASSERT_NE(tableFind(table, &probe), nullptr);
    EXPECT_EQ(static_cast<Pair*>(tableFind(table, &probe))->value, 555);
    EXPECT_TRUE(tableRemove(table, &probe));
    EXPECT_FALSE(tableRemove(table, &probe));
    EXPECT_EQ(tableFind(table, &probe), nullptr);
    EXPECT_FALSE(tableIsEmpty(table));
    // The replacement freed one element, the removal another, and the 19 left go here: 21.
    tableFree(table);
    EXPECT_EQ(g_freed, 21);
}

TEST(ListingKit, TheStringHashIgnoresLetterCase)
{
    EXPECT_EQ(stringHash("Ping", 500), stringHash("ping", 500));
    EXPECT_EQ(stringHash("", 500), 0);
    EXPECT_NE(stringHash("ping", 500), stringHash("pong", 500));
    // h = h * -1664117991 + c in 32 bits: "a" is 97, "ab" is 97 * -1664117991 + 98.
    EXPECT_EQ(stringHash("ab", 0x7fffffff), int((uint32_t(97) * uint32_t(-1664117991) + 98) % 0x7fffffffu));
}

TEST(ListingKit, TheGeneratorIsTheMinimalStandard)
{
    // A multiplicative generator stuck at 0 would give 0 forever, so seed 0 runs from state 1
    // although the call returns 0.
    EXPECT_EQ(randomSeed(0), 0);
    EXPECT_EQ(randomState(), 1);
    randomSeed(1);
    int32_t value = 0;
    for (int i = 0; i < 10000; ++i)
        value = randomNext();
    // The well-known check value for multiplier 16807: the 10000th number after seed 1.
    EXPECT_EQ(value, 1043618065);
    EXPECT_EQ(randomSeed(0x80000005u), 5);
    EXPECT_EQ(randomRange(3, 3), 3);
    for (int i = 0; i < 100; ++i) {
        const int32_t drawn = randomRange(62, 0);
        EXPECT_GE(drawn, 0);
        EXPECT_LT(drawn, 62);
    }
}

TEST(ListingKit, AnInstallationIdOfTheWrongLengthIsReplaced)
{
    halvo::test::TempDir dir;
    halvo::test::ScopedEnvironment data("XDG_DATA_HOME", dir.path() + "/data");
    // Four groups of four and three dashes make 19 characters; this has 18. The dashes belong to
    // the stored form, the returned id has 16 characters.
    ASSERT_TRUE(tovi::platform::writeRegistryValue("Crypt", "abcd-efgh-ijkl-mno"));
    const std::string id = uniqueInstallId();
    EXPECT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find('-'), std::string::npos);
    std::string stored;
    ASSERT_TRUE(tovi::platform::readRegistryValue("Crypt", 64, stored));
    ASSERT_EQ(stored.size(), 19u);
    EXPECT_EQ(stored[4], '-');
    EXPECT_EQ(stored[9], '-');
    EXPECT_EQ(stored[14], '-');
    // A stored id of the right length stays.
    EXPECT_EQ(uniqueInstallId(), id);
    ASSERT_TRUE(tovi::platform::writeRegistryValue("Crypt", "0123-4567-89ab-cdef"));
    EXPECT_EQ(uniqueInstallId(), "0123456789abcdef");
}

TEST(ListingCipher, Base64WithoutFill)
{
    const uint8_t data[] = {'M', 'a', 'n', 'y'};
    EXPECT_EQ(base64NoFill(data, 3), "TWFu");
    EXPECT_EQ(base64NoFill(data, 1), "TQ");
    EXPECT_EQ(base64NoFill(data, 2), "TWE");
    EXPECT_EQ(base64NoFill(data, 4), "TWFueQ");
    EXPECT_EQ(listValidationAnswer("Xq7Zp2", listingSecretKey()).size(), 8u);
    EXPECT_NE(listValidationAnswer("Xq7Zp2", listingSecretKey()), listValidationAnswer("Xq7Zp3", listingSecretKey()));
    // 128 bytes are 1024 bits; at 6 bits a character that is 170.7, rounded up to 171.
    EXPECT_EQ(queryValidationAnswer(std::string(128, 'c'), "key").size(), 171u);
}

// The decoder gives back what the encoder took, however the bytes arrive.
TEST(ListingCipher, AMasterListDecodesInAnyPieces)
{
    std::vector<uint8_t> plain;
    for (int i = 0; i < 300; ++i)
        plain.push_back(uint8_t(i * 7));
    const std::vector<uint8_t> wire = encodeMasterList({1, 2, 3, 4, 5, 6, 7, 8}, "secret", plain);
    ASSERT_EQ(wire.size(), 1 + 8 + plain.size());
    EXPECT_NE(std::vector<uint8_t>(wire.begin() + 9, wire.end()), plain);
    for (size_t piece : {size_t(1), size_t(5), size_t(64), size_t(1000)}) {
        ListDecoder decoder;
        std::vector<uint8_t> buffer, decoded;
        for (size_t at = 0; at < wire.size(); at += piece) {
            const size_t before = buffer.size();
            buffer.insert(buffer.end(), wire.begin() + long(at), wire.begin() + long(std::min(wire.size(), at + piece)));
            if (!decoder.isStarted()) {
                size_t used = 0;
                // Until the length byte and the 8 header bytes are there, start refuses and the
                // buffer keeps growing. In pieces of 5 it succeeds at 10 bytes: 9 are used, and
                // the one left is already list data.
                if (!decoder.start(buffer.data(), buffer.size(), "secret", used))
                    continue;
                buffer.erase(buffer.begin(), buffer.begin() + long(used));
                decoder.apply(buffer.data(), buffer.size());
            } else {
                // The cipher's state moves on with each byte, so just the new bytes are decoded; a
                // second pass over older ones would garble them.
                decoder.apply(buffer.data() + before, buffer.size() - before);
            }
        }
        EXPECT_EQ(buffer, plain) << "pieces of " << piece;
    }
}

TEST(AnswerLimiter, FourASecondPerSourceAfterABurstOfEightAndAHundredInAll)
{
    halvo::test::FakeClock clock;
    AnswerLimiter limiter;
    int answered = 0;
    for (int i = 0; i < 20; ++i)
        answered += limiter.allow(c_loopback) ? 1 : 0;
    EXPECT_EQ(answered, 8);
    clock.advance(1000);
    answered = 0;
    for (int i = 0; i < 20; ++i)
        answered += limiter.allow(c_loopback) ? 1 : 0;
    EXPECT_EQ(answered, 4);

    clock.advance(10000);
    limiter.reset();
    answered = 0;
    // Each source asks once, so its own burst of 8 cannot refuse it and the total alone stops the
    // count at 100.
    for (uint32_t source = 1; source <= 300; ++source)
        answered += limiter.allow(0x0a000000 + source) ? 1 : 0;
    EXPECT_EQ(answered, 100);
    clock.advance(500);
    answered = 0;
    for (uint32_t source = 301; source <= 600; ++source)
        answered += limiter.allow(0x0a000000 + source) ? 1 : 0;
    EXPECT_EQ(answered, 50);
}

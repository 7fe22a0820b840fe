#include "Matchmaking/ListingKit.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <numeric>
#include <vector>

#include "Engine/IoNetwork/SocketLayer.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/PlatformTime.h"

namespace tovi::matchmaking {

struct KitArray {
    int elementSize = 0;
    int count = 0;
    int capacity = 0;
    int growStep = 0;
    KitFreeFn freeElement = nullptr;
    std::vector<uint8_t> storage;

    uint8_t* at(int index) { return storage.data() + size_t(index) * size_t(elementSize); }
    const uint8_t* at(int index) const { return storage.data() + size_t(index) * size_t(elementSize); }
};

struct KitHashTable {
    int elementSize = 0;
    std::vector<KitArray*> buckets;
    KitHashFn hash = nullptr;
    KitCompareFn compare = nullptr;
    KitFreeFn freeElement = nullptr;

    KitArray* bucketOf(const void* element)
    {
        int index = hash(element, int(buckets.size()));
        // A hash outside the table would reach past it; fold it back in.
        int size = int(buckets.size());
        index = ((index % size) + size) % size;
        return buckets[size_t(index)];
    }
};

namespace {

constexpr int c_defaultCapacity = 8;
constexpr int32_t c_randomModulus = 0x7fffffff;
constexpr int32_t c_randomMultiplier = 16807;
constexpr const char* c_idAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t c_idLength = 19;
constexpr const char* c_idRegistryValue = "Crypt";

int32_t g_randomState = 1;

void runFree(KitArray* array, int index)
{
    if (array->freeElement != nullptr)
        array->freeElement(array->at(index));
}

} // namespace

KitArray* arrayNew(int elementSize, int firstCapacity, KitFreeFn freeElement)
{
    if (elementSize <= 0)
        return nullptr;
    auto* array = new (std::nothrow) KitArray();
    if (array == nullptr)
        return nullptr;
    array->elementSize = elementSize;
    array->capacity = firstCapacity > 0 ? firstCapacity : c_defaultCapacity;
    array->growStep = array->capacity;
    array->freeElement = freeElement;
    array->storage.resize(size_t(array->capacity) * size_t(elementSize));
    return array;
}

void arrayFree(KitArray* array)
{
    if (array == nullptr)
        return;
    for (int i = 0; i < array->count; ++i)
        runFree(array, i);
    delete array;
}

int arrayCount(const KitArray* array) { return array != nullptr ? array->count : 0; }

int arrayCapacity(const KitArray* array) { return array != nullptr ? array->capacity : 0; }

void* arrayAt(KitArray* array, int index) { return array->at(index); }

const void* arrayAt(const KitArray* array, int index) { return array->at(index); }

bool arrayInsertAt(KitArray* array, const void* element, int index)
{
    if (index < 0 || index > array->count)
        return false;
    if (array->count == array->capacity) {
        array->capacity += array->growStep;
        array->storage.resize(size_t(array->capacity) * size_t(array->elementSize));
    }
    const size_t size = size_t(array->elementSize);
    std::memmove(array->at(index + 1), array->at(index), size * size_t(array->count - index));
    std::memcpy(array->at(index), element, size);
    ++array->count;
    return true;
}

bool arrayAppend(KitArray* array, const void* element) { return arrayInsertAt(array, element, array->count); }

void arrayDetachAt(KitArray* array, int index)
{
    if (index < 0 || index >= array->count)
        return;
    std::memmove(array->at(index), array->at(index + 1),
                 size_t(array->elementSize) * size_t(array->count - index - 1));
    --array->count;
}

void arrayRemoveAt(KitArray* array, int index)
{
    if (index < 0 || index >= array->count)
        return;
    runFree(array, index);
    arrayDetachAt(array, index);
}

void arrayReplaceAt(KitArray* array, const void* element, int index)
{
    if (index < 0 || index >= array->count)
        return;
    runFree(array, index);
    std::memcpy(array->at(index), element, size_t(array->elementSize));
}

void arraySort(KitArray* array, KitOrderFn order, void* context)
{
    // Sorts positions, then moves the bytes once: elements are plain bytes to the kit.
    std::vector<int> positions(size_t(array->count));
    std::iota(positions.begin(), positions.end(), 0);
    std::sort(positions.begin(), positions.end(),
              [&](int a, int b) { return order(array->at(a), array->at(b), context) < 0; });
    std::vector<uint8_t> sorted(array->storage.size());
    const size_t size = size_t(array->elementSize);
    for (size_t i = 0; i < positions.size(); ++i)
        std::memcpy(sorted.data() + i * size, array->at(positions[i]), size);
    array->storage.swap(sorted);
}

int arraySearch(const KitArray* array, const void* key, KitCompareFn compare, int start, bool sorted)
{
    if (start < 0)
        start = 0;
    if (!sorted) {
        for (int i = start; i < array->count; ++i)
            if (compare(key, array->at(i)) == 0)
                return i;
        return -1;
    }
    int low = start, high = array->count - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int result = compare(key, array->at(middle));
        if (result == 0)
            return middle;
        if (result < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return -1;
}

void arrayForEach(KitArray* array, KitForEachFn function, void* data)
{
    for (int i = 0; i < array->count; ++i)
        function(array->at(i), data);
}

void arrayForEachBackwards(KitArray* array, KitForEachFn function, void* data)
{
    for (int i = array->count - 1; i >= 0; --i)
        function(array->at(i), data);
}

void arrayRemoveAll(KitArray* array)
{
    for (int i = array->count - 1; i >= 0; --i)
        arrayRemoveAt(array, i);
}

KitHashTable* tableNew(int elementSize, int buckets, int firstBucketCapacity, KitHashFn hash, KitCompareFn compare,
                       KitFreeFn freeElement)
{
    if (buckets <= 0 || hash == nullptr || compare == nullptr)
        return nullptr;
    auto* table = new (std::nothrow) KitHashTable();
    if (table == nullptr)
        return nullptr;
    table->elementSize = elementSize;
    table->hash = hash;
    table->compare = compare;
    table->freeElement = freeElement;
    for (int i = 0; i < buckets; ++i) {
        KitArray* bucket = arrayNew(elementSize, firstBucketCapacity, freeElement);
        if (bucket == nullptr) {
            tableFree(table);
            return nullptr;
        }
        table->buckets.push_back(bucket);
    }
    return table;
}

void tableFree(KitHashTable* table)
{
    if (table == nullptr)
        return;
    for (KitArray* bucket : table->buckets)
        arrayFree(bucket);
    delete table;
}

int tableCount(const KitHashTable* table)
{
    int count = 0;
    for (const KitArray* bucket : table->buckets)
        count += bucket->count;
    return count;
}

bool tableIsEmpty(const KitHashTable* table) { return tableCount(table) == 0; }

void tableEnter(KitHashTable* table, const void* element)
{
    KitArray* bucket = table->bucketOf(element);
    const int index = arraySearch(bucket, element, table->compare, 0, false);
    if (index >= 0)
        arrayReplaceAt(bucket, element, index);
    else
        arrayAppend(bucket, element);
}

bool tableRemove(KitHashTable* table, const void* element)
{
    KitArray* bucket = table->bucketOf(element);
    const int index = arraySearch(bucket, element, table->compare, 0, false);
    if (index < 0)
        return false;
    arrayRemoveAt(bucket, index);
    return true;
}

void* tableFind(KitHashTable* table, const void* element)
{
    KitArray* bucket = table->bucketOf(element);
    const int index = arraySearch(bucket, element, table->compare, 0, false);
    return index >= 0 ? arrayAt(bucket, index) : nullptr;
}

void tableForEach(KitHashTable* table, KitForEachFn function, void* data)
{
    for (KitArray* bucket : table->buckets)
        arrayForEach(bucket, function, data);
}

void tableForEachBackwards(KitHashTable* table, KitForEachFn function, void* data)
{
    for (KitArray* bucket : table->buckets)
        arrayForEachBackwards(bucket, function, data);
}

int stringHash(const char* text, int buckets)
{
    uint32_t h = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const char lower = (*c >= 'A' && *c <= 'Z') ? char(*c + ('a' - 'A')) : *c;
        h = h * uint32_t(-1664117991) + uint32_t(int32_t(lower));
    }
    return buckets > 0 ? int(h % uint32_t(buckets)) : 0;
}

char* copyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

void freeText(char* text) { delete[] text; }

void freeTextElement(void* element) { freeText(*static_cast<char**>(element)); }

int compareTextNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; };
        const int difference = int(uint8_t(fold(*a))) - int(uint8_t(fold(*b)));
        if (difference != 0 || *a == '\0')
            return difference;
    }
}

int32_t randomSeed(uint32_t value)
{
    g_randomState = int32_t(value & 0x7fffffffu);
    if (g_randomState == 0) {
        g_randomState = 1;
        return 0;
    }
    return g_randomState;
}

int32_t randomNext()
{
    g_randomState = int32_t((int64_t(g_randomState) * c_randomMultiplier) % c_randomModulus);
    // A state of 0 would stay 0; only a seed of the modulus itself leads there.
    if (g_randomState == 0)
        g_randomState = 1;
    return g_randomState;
}

int32_t randomRange(int32_t high, int32_t low)
{
    if (high <= low)
        return low;
    return low + randomNext() % (high - low);
}

int32_t randomState() { return g_randomState; }

bool kitSocketStartup() { return kov2::socketLayer != nullptr && kov2::socketLayer->startup(); }

void kitSocketCleanup()
{
    if (kov2::socketLayer != nullptr)
        kov2::socketLayer->cleanup();
}

bool kitSetNonBlocking(int socket)
{
    return kov2::socketLayer != nullptr && kov2::socketLayer->setNonBlocking(socket, true);
}

uint32_t kitTicks() { return platform::millisecondClock(); }

void kitSleep(uint32_t milliseconds) { platform::sleepMilliseconds(milliseconds); }

namespace {

std::string makeInstallId()
{
    const uint64_t counter = platform::performanceCounter();
    uint32_t seed = uint32_t(counter >> 32) ^ uint32_t(counter);
    seed ^= uint32_t(platform::wallClock()) ^ uint32_t(std::clock()) ^ kitTicks();
    seed &= 0x7fffffffu;
    randomSeed(seed == 0 ? 1 : seed);
    std::string id;
    for (size_t i = 0; i < c_idLength; ++i)
        id += (i == 4 || i == 9 || i == 14) ? '-' : c_idAlphabet[randomRange(62, 0)];
    return id;
}

} // namespace

const std::string& uniqueInstallId()
{
    static std::string s_id;
    std::string stored;
    if (!platform::readRegistryValue(c_idRegistryValue, 64, stored) || stored.size() != c_idLength) {
        stored = makeInstallId();
        platform::writeRegistryValue(c_idRegistryValue, stored);
    }
    stored.erase(std::remove(stored.begin(), stored.end(), '-'), stored.end());
    s_id = stored;
    return s_id;
}

} // namespace tovi::matchmaking

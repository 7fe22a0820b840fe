/*
 * The listing kit's building blocks, shared by the server list, the query
 * reporter and the second service's reporter: a growable array of
 * fixed-size elements copied in and out by value, a hash table of such
 * arrays, a case-insensitive string hash, a Park-Miller generator, a few
 * platform wrappers (socket start-up, ticks, sleep) and the installation id.
 * Plain records and functions; none is thread-safe, all run on the main
 * thread:
 *
 *     KitArray* names = arrayNew(sizeof(char*), 0, &freeTextElement);   // room for 8
 *     char* copy = copyText("hostname");
 *     arrayAppend(names, &copy);
 *     char* first = *static_cast<char**>(arrayAt(names, 0));
 *     arrayFree(names);                                                  // frees the copies too
 *
 * Elements must be trivially copyable (the kit moves them with memcpy);
 * texts are held as char* made by copyText and released by freeTextElement.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::matchmaking {

// Runs on an element that leaves an array (removed, replaced, freed).
using KitFreeFn = void (*)(void* element);
// 0 when equal; <0 / >0 for an order. The context is the caller's.
using KitCompareFn = int (*)(const void* a, const void* b);
using KitOrderFn = int (*)(const void* a, const void* b, void* context);
using KitForEachFn = void (*)(void* element, void* data);
// The element's bucket, 0 to buckets - 1.
using KitHashFn = int (*)(const void* element, int buckets);

struct KitArray;
struct KitHashTable;

KitArray* arrayNew(int elementSize, int firstCapacity, KitFreeFn freeElement);
void arrayFree(KitArray* array);
int arrayCount(const KitArray* array);
int arrayCapacity(const KitArray* array);
// The caller keeps the index in range.
void* arrayAt(KitArray* array, int index);
const void* arrayAt(const KitArray* array, int index);
// Grows by the growth step when full; false when the index is out of 0..count.
bool arrayInsertAt(KitArray* array, const void* element, int index);
bool arrayAppend(KitArray* array, const void* element);
void arrayRemoveAt(KitArray* array, int index);
// Takes the element out without running the free callback.
void arrayDetachAt(KitArray* array, int index);
void arrayReplaceAt(KitArray* array, const void* element, int index);
// Not stable. The order must be consistent (a total order).
void arraySort(KitArray* array, KitOrderFn order, void* context);
// The first element from start that compares equal to key, or -1; sorted:
// a binary search over the elements from start.
int arraySearch(const KitArray* array, const void* key, KitCompareFn compare, int start, bool sorted);
void arrayForEach(KitArray* array, KitForEachFn function, void* data);
void arrayForEachBackwards(KitArray* array, KitForEachFn function, void* data);
void arrayRemoveAll(KitArray* array);

KitHashTable* tableNew(int elementSize, int buckets, int firstBucketCapacity, KitHashFn hash, KitCompareFn compare,
                       KitFreeFn freeElement);
void tableFree(KitHashTable* table);
int tableCount(const KitHashTable* table);
bool tableIsEmpty(const KitHashTable* table);
// Replaces an equal element (freeing the old one) or appends.
void tableEnter(KitHashTable* table, const void* element);
bool tableRemove(KitHashTable* table, const void* element);
void* tableFind(KitHashTable* table, const void* element);
void tableForEach(KitHashTable* table, KitForEachFn function, void* data);
void tableForEachBackwards(KitHashTable* table, KitForEachFn function, void* data);

// h = h * -1664117991 + tolower(c) over the text; the bucket is h mod buckets.
int stringHash(const char* text, int buckets);
// A new copy (free it with freeText), or null for null.
char* copyText(const char* text);
void freeText(char* text);
// A free callback for arrays and tables of char* elements.
void freeTextElement(void* element);
// Case-insensitive ASCII comparison of two texts, as strcasecmp.
int compareTextNoCase(const char* a, const char* b);

// The process-wide Park-Miller generator (state x 16807 mod 2^31 - 1).
// randomSeed takes the value without its top bit; 0 sets the state to 1 and
// returns 0, any other value returns the new state.
int32_t randomSeed(uint32_t value);
int32_t randomNext();
// low + the next state mod (high - low); low when the range is empty.
int32_t randomRange(int32_t high, int32_t low);
int32_t randomState();

// The socket library's start and release (the socket layer's; false without one).
bool kitSocketStartup();
void kitSocketCleanup();
bool kitSetNonBlocking(int socket);
// Milliseconds of the platform clock (wrapping at 32 bits) and a sleep on it.
uint32_t kitTicks();
void kitSleep(uint32_t milliseconds);

// The installation id "Crypt" of the registry file: 19 characters, four
// groups of four from 0-9a-zA-Z joined by "-", made and stored when missing
// or not 19 long. Returned without its hyphens (16 characters).
const std::string& uniqueInstallId();

} // namespace tovi::matchmaking

/*
 * The AI's check of a script-given index against the table it addresses:
 * an index outside 0 to count - 1 is reported as the Warning
 * "Error: <what> <index> is outside the table" from the caller's source, and
 * the caller changes nothing.
 *
 *     if (!AI::isTableIndex(type, 6, c_source, "Combat strength type"))
 *         return false;
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovi::tw::AI {

bool isTableIndex(int64_t index, size_t count, const char* source, const char* what);

} // namespace tovi::tw::AI

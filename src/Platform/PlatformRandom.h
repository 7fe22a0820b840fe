/*
 * Random bytes from the operating system's cryptographic source, for values
 * a peer must not predict (login challenges).
 */
#pragma once

#include <cstddef>

namespace tovi::platform {

// Fills the whole buffer; false when the source could not deliver.
bool systemRandomBytes(void* buffer, size_t size);

} // namespace tovi::platform

#include "Engine/World/NameTable.h"

namespace tovi::kov2::world {

uint32_t hashName(std::string_view name)
{
    // Bytes widen as signed chars, so names in any byte encoding hash alike
    // on every build; lower-case ASCII letters fold to upper case.
    uint32_t h = 0;
    uint32_t a = 0x38462;
    uint32_t b = 0x9BA2;
    for (size_t i = 0; i < name.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i])));
        if (c >= 97 && c <= 122)
            c -= 32;
        uint32_t t1 = c << (((a & 7) - (b & 7) + 16) & 31);
        uint32_t t2 = h << (((b & 3) - (a & 3) + 15) & 31);
        a -= 0x76DCBACC;
        b += 0x57542289;
        h += ((t1 + t2) >> 14) | static_cast<uint32_t>(i);
    }
    return h + (h >> 16);
}

} // namespace tovi::kov2::world

// The buddy list's loader of "BuddyList.con" fed arbitrary text: only add
// lines count; whatever it keeps is written back as add lines that load
// again to the same names, and a second save restores the first order
// (each load puts every name at the front).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TWMenu/BuddyList.h"
#include "FuzzTarget.h"

using namespace tovi::tw;

namespace {

using halvo::fuzz::require;

std::vector<std::string> loaded(const std::string& text)
{
    BuddyList list(BuddyList::Players{}, [](const std::string&) {});
    list.load(text);
    return list.names();
}

} // namespace

HALVO_FUZZ_TARGET(buddy_list)(const uint8_t* data, size_t size)
{
    BuddyList list(BuddyList::Players{}, [](const std::string&) {});
    list.load(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string>& names = list.names();
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            require(names[i] != names[j], "a name is kept twice");
    const std::string saved = list.fileText();
    std::vector<std::string> again = loaded(saved);
    require(std::vector<std::string>(again.rbegin(), again.rend()) == names, "a saved name does not load back");
    BuddyList second(BuddyList::Players{}, [](const std::string&) {});
    second.load(saved);
    require(loaded(second.fileText()) == names, "a second save changes the order");
    return 0;
}

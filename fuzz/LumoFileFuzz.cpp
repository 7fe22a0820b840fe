// Menu files from arbitrary bytes (they come with mods): the input is the
// menu file "Fuzz", in the current form or the older headerless one, loaded
// through a System with every class of the framework registered. What
// loaded is updated, drawn, given input, saved again and shut down; loading
// must fail cleanly or give objects that all go again at shutdown.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "LumoInput.h"

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "lumo file fuzz: %s\n", what);
        std::abort();
    }
}

// Reads every registered data object's value and text, as menus do.
void readData(tovi::lumo::System& system, const tovi::lumo::NodeTree::Entry* folder)
{
    using namespace tovi::lumo;
    for (const NodeTree::Entry* entry = folder->getFirstChild(); entry != nullptr; entry = entry->getNext()) {
        if (entry->isFolder()) {
            readData(system, entry);
        } else if (Data* value = lumoCast<Data>(entry->getObject())) {
            value->getFloat(&system);
            value->getFloatAt(&system, 1);
            value->getCount(&system);
            char text[64];
            value->getString(&system, text, sizeof(text));
        }
    }
}

} // namespace

HALVO_FUZZ_TARGET(lumo_file)(const uint8_t* data, size_t size)
{
    using namespace tovi::lumo;
    int baseline = ClassDescriptor::totalInstanceCount();
    {
        halvo::fuzz::MemoryLumoSystem system({{"Fuzz", std::string(reinterpret_cast<const char*>(data), size)}});
        system.init();
        system.load("Fuzz", nullptr);
        system.pointerMove(10, 10);
        system.buttonPress(BTSelect, 1, 1);
        system.unicodePress('a', 2, 1);
        system.update(0.1f);
        system.buttonRelease(BTSelect, 1);
        system.unicodeRelease('a', 2);
        system.update(0.1f);
        system.draw();
        readData(system, system.getNodeTree()->root());
        system.saveAll();
        // What was saved loads again.
        if (system.files["Fuzz"] != std::string(reinterpret_cast<const char*>(data), size)) {
            halvo::fuzz::MemoryLumoSystem again(system.files);
            again.init();
            again.load("Fuzz", nullptr);
            again.shutdown();
        }
        system.shutdown();
    }
    require(ClassDescriptor::totalInstanceCount() == baseline, "objects outlived their System");
    return 0;
}

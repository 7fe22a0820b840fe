// A menu host bound for the program-wide entries of the menus (the
// console's rows, the HUD notices), as the application binds its own.
#pragma once

#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/TWMenu.h"
#include "support/RecordingMenuApplication.h"

namespace halvo::test {

struct BoundMenu {
    // The host's levels: its start lists "Levels/" of the working folder,
    // running each level's script against the bound host.
    tovi::tw::LevelManager& startedLevels()
    {
        menu.start();
        return *menu.levels();
    }

    RecordingApp app;
    tovi::tw::TWMenu menu{app};
    tovi::tw::MenuBinding binding{menu};
};

} // namespace halvo::test

/*
 * The console objects of the LOD module: "LodSelectorTemplate", with which
 * scripts define selector templates (the commands of one name reach the
 * active template's kind), "ObjectTemplate.lodSelector" for LOD object
 * templates and "Renderer.lodObjectDistanceLodFactor":
 *
 *     LodSelectorTemplate.create DistanceSelector Tree
 *     LodSelectorTemplate.addLodDistance 40
 *     LodSelectorTemplate.saveAll
 */
#pragma once

#include <string>

#include "Engine/Core/ConsoleMethod.h"
#include "Engine/Core/ConsoleTypes.h"
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"

namespace tovi::kov2 {

ConsoleMethodList& lodConsoleMethods();

namespace world {

// Writes every selector template as a script to the file; false when it cannot be opened.
bool saveAllLodSelectorTemplates(const std::string& fileName);
// The active template's own lines, empty when there are none.
std::string printActiveLodSelectorScript();

} // namespace world

// A template is read as its name (or a kind, which makes one) and written as its name.
template <>
struct ConsoleType<world::ILodSelectorTemplate*> {
    static const char* name() { return "ILodSelectorTemplate*"; }
    static bool parse(const std::string& text, world::ILodSelectorTemplate*& value);
    static void format(std::string& out, const world::ILodSelectorTemplate* value);
};

} // namespace tovi::kov2

// The console side of the geometry module: its command list and the text
// form of geometry template pointers (the template's name, "No geometry
// template" for none; read as a name the manager looks up).
#pragma once

#include <string>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Geom/IGeometryTemplate.h"

namespace tovi::kov2 {

class ConsoleMethodList;
ConsoleMethodList& geomConsoleMethods();

namespace geom {
// Opens the file through the file manager and writes every template into it.
bool saveAllGeometryTemplates(const std::string& fileName);
// The active template's console lines, or "".
std::string printGeometryTemplateScript();
} // namespace geom

template <>
struct ConsoleType<geom::IGeometryTemplate*> {
    static const char* name() { return "IGeometryTemplate*"; }
    static bool parse(const std::string& text, geom::IGeometryTemplate*& value);
    static void format(std::string& out, geom::IGeometryTemplate* value);
};

} // namespace tovi::kov2

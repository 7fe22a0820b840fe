// The GeometryTemplate commands of simple geometry templates and the
// Object.geometry commands of simple geometries. Each is available only
// while the active template, or the active object's geometry, is a simple
// geometry.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/GeomBase/GeomBaseConsole.h"
#include "Engine/GeomBase/SimpleGeom.h"
#include "Engine/Math/MathConsoleTypes.h"

namespace tovi::kov2::geom {

namespace {
namespace simpleGeomConsoleLocal {

// Binds console words to the getters and setters of two interfaces during static initialisation.
// Each binding carries a function that finds its target, so no geometry or template is stored
// here. Initialisation runs from top to bottom, so each scope object must stay above the commands
// that belong to it.
ConsoleMethodList& methods() { return geomBaseConsoleMethods(); }

ISimpleGeomTemplate* activeTemplate() { return activeTemplateAs<ISimpleGeomTemplate>(); }

ISimpleGeom* activeObjectGeometry() { return activeObjectGeometryAs<ISimpleGeom>(); }

using T = ISimpleGeomTemplate;
using G = ISimpleGeom;

ConsoleObjectScope s_templateScope("GeometryTemplate", c_fullAccess);
// Any word other than Box or Plane selects a sphere. Geometries already created keep their own
// type.
auto s_type = consoleInstanceProperty(methods(), "type", &activeTemplate, &T::getType, &T::setType);
auto s_color = consoleInstanceProperty(methods(), "color", &activeTemplate, &T::getColor, &T::setColor);
auto s_shader = consoleInstanceProperty(methods(), "shader", &activeTemplate, &T::getShaderName, &T::setShaderName);
// Unlike type, color and shader, a new value also reaches the geometries the template already has.
auto s_tesselation =
    consoleInstanceProperty(methods(), "tesselation", &activeTemplate, &T::getTessellation, &T::setTessellation);
auto s_reloadShader = consoleInstanceCommand(methods(), "reloadShader", &activeTemplate, &T::reloadShader);

ConsoleObjectScope s_objectScope("Object", c_fullAccess);
auto s_geometryType = consoleInstanceProperty(methods(), "geometry.type", &activeObjectGeometry, &G::getType, &G::setType);
auto s_geometryColor =
    consoleInstanceProperty(methods(), "geometry.color", &activeObjectGeometry, &G::getColor, &G::setColor);
// Setting the name loads the shader at once, whereas the template's setter only stores it.
auto s_geometryShader =
    consoleInstanceProperty(methods(), "geometry.shader", &activeObjectGeometry, &G::getShaderName, &G::setShaderName);
// Only the sphere block is rebuilt, so a plane keeps its earlier vertices and indexes.
auto s_geometryTesselation = consoleInstanceProperty(methods(), "geometry.tesselation", &activeObjectGeometry,
                                                     &G::getTessellation, &G::setTessellation);

} // namespace simpleGeomConsoleLocal
} // namespace

} // namespace tovi::kov2::geom

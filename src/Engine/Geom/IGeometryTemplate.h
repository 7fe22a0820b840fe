/*
 * Geometry templates: the named, shared descriptions of what objects show
 * (meshes, trees, terrains). The one manager, geom::geometryTemplateManager,
 * creates templates by class id, finds them by name and keeps the template
 * that console property commands act on:
 *
 *     IGeometryTemplate* t = geometryTemplateManager->getTemplate("Terrain");
 *     geom::IGeometryInstance* g = t != nullptr ? t->createGeometry() : nullptr;   // caller owns g
 *
 * A name made of a type, a colon and a file ("StandardMesh:tank") creates the
 * template of that type on first use and has it load the file.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::geom {

class IGeometryInstance;

class IGeometryTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 0x17701fff;

    virtual uint32_t getClassId() = 0;
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() = 0;
    // A new geometry with one reference for the caller, or null.
    virtual IGeometryInstance* createGeometry() = 0;

protected:
    ~IGeometryTemplate() = default;
};

// Templates that load a file named after the colon of a looked-up name.
class IFileTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 40008;

    virtual bool load(const std::string& file) = 0;

protected:
    ~IFileTemplate() = default;
};

class IGeometryTemplateManager : public IBase {
public:
    static constexpr uint32_t c_iid = 0x95ad62fc;

    // Stores the template under the name (replacing one there), names it and makes it active.
    virtual void addTemplate(IGeometryTemplate* geometryTemplate, const std::string& name) = 0;
    // Null when the name exists or the class makes no template; then no template is active.
    virtual IGeometryTemplate* createTemplate(uint32_t classId, const std::string& name) = 0;
    // By name (any letter case); "Type:file" names are created on demand.
    virtual IGeometryTemplate* getTemplate(const std::string& name) = 0;
    virtual void setActiveTemplate(IGeometryTemplate* geometryTemplate) = 0;
    virtual IGeometryTemplate* getActiveTemplate() = 0;
    virtual void deleteAll() = 0;
    // Templates found by name since their creation, in name order; valid until the next call.
    virtual const std::vector<IGeometryTemplate*>& getUsedTemplates() = 0;
    // The script that was running when the template was created, or "".
    virtual const std::string& getTemplateFileName(IGeometryTemplate* geometryTemplate) = 0;
    // Creates and keeps one geometry of every template; releaseAll lets them go.
    virtual void loadAll() = 0;
    virtual void releaseAll() = 0;

protected:
    ~IGeometryTemplateManager() = default;
};

extern IGeometryTemplateManager* geometryTemplateManager;

// Class identifiers of geometry templates are this prefix and the type name.
constexpr const char* c_geometryTemplateClassPrefix = "tovi.kov2.geom.GeometryTemplate.";

} // namespace tovi::kov2::geom

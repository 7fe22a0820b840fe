// The one geometry template manager ("GeometryTemplateManager" singleton):
// templates by name (ASCII letter case ignored, kept in that order), the
// script each was created from, the active template, and the geometries
// loadAll keeps.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::geom {

// Keeps geometry templates findable by name, tracks the active one, and offers a save to a stream
// through the ObjectSaver interface. The maps, the set and m_active hold plain pointers, so
// storing a template in them changes no reference count by itself. Code that destroys a template
// must therefore drop it from these members as well, or a later call would use a dead pointer.
class GeometryTemplateManager final : public RefCounted<IGeometryTemplateManager, world::ObjectSaver> {
public:
    static constexpr uint32_t c_classId = 0x72f091fd;
    static constexpr const char* c_classIdentifier = "tovi.kov2.geom.GeometryTemplateManager.Standard";

    GeometryTemplateManager() = default;

    void addTemplate(IGeometryTemplate* geometryTemplate, const std::string& name) override;
    IGeometryTemplate* createTemplate(uint32_t classId, const std::string& name) override;
    IGeometryTemplate* getTemplate(const std::string& name) override;
    void setActiveTemplate(IGeometryTemplate* geometryTemplate) override;
    IGeometryTemplate* getActiveTemplate() override { return m_active; }
    void deleteAll() override;
    const std::vector<IGeometryTemplate*>& getUsedTemplates() override;
    const std::string& getTemplateFileName(IGeometryTemplate* geometryTemplate) override;
    void loadAll() override;
    void releaseAll() override;

    bool save(IStream* stream) override;

protected:
    // Protected, so outside code can't delete the manager directly and goes through its reference
    // count.
    ~GeometryTemplateManager() override;

private:
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    void store(IGeometryTemplate* geometryTemplate, const std::string& name);

    std::map<std::string, IGeometryTemplate*, NameLess> m_templates;
    // Keyed by address: an entry left behind after its template dies could match a later template
    // allocated at the same place.
    std::map<IGeometryTemplate*, std::string> m_sources;
    std::set<IGeometryTemplate*> m_used;
    std::vector<IGeometryTemplate*> m_usedList;
    IGeometryTemplate* m_active = nullptr;
    std::vector<IBase*> m_preloaded;
};

} // namespace tovi::kov2::geom

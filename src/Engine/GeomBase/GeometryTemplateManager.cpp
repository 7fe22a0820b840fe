/*
 * Keeps geometry templates by name, together with the active one, the script each was created from
 * and which of them were asked for. The name table and the active pointer each hold a reference;
 * the script and usage records hold bare pointers and must be erased with the table entry.
 * Templates enter through addTemplate or createTemplate, or on demand when getTemplate meets an
 * unknown name that contains a colon.
 */
#include "Engine/GeomBase/GeometryTemplateManager.h"

#include <algorithm>
#include <cctype>

#include "Engine/Core/ClassManager.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/World/IGeometryInstance.h"

namespace tovi::kov2::geom {

// Neither of "Tank" and "tank" is less than the other, so an ordered map using this comparison
// treats them as one key. The casts matter because tolower is undefined for negative char values
// other than EOF.
bool GeometryTemplateManager::NameLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

GeometryTemplateManager::~GeometryTemplateManager()
{
    // Preloaded geometries go first, while the table still holds the templates that made them.
    releaseAll();
    deleteAll();
}

void GeometryTemplateManager::store(IGeometryTemplate* geometryTemplate, const std::string& name)
{
    auto it = m_templates.find(name);
    if (it != m_templates.end()) {
        IGeometryTemplate* old = it->second;
        m_templates.erase(it);
        // These records are keyed by address, so they go before the release; a later template at
        // the same address would otherwise inherit them.
        m_sources.erase(old);
        m_used.erase(old);
        old->release();
    }
    geometryTemplate->addRef();
    m_templates.emplace(name, geometryTemplate);
    geometryTemplate->setName(name);
    setActiveTemplate(geometryTemplate);
}

void GeometryTemplateManager::addTemplate(IGeometryTemplate* geometryTemplate, const std::string& name)
{
    if (geometryTemplate != nullptr)
        store(geometryTemplate, name);
}

// The returned pointer is borrowed: a caller that keeps it must add a reference. A taken name or a
// failed creation also clears the active template, so what follows cannot act on the previous one.
IGeometryTemplate* GeometryTemplateManager::createTemplate(uint32_t classId, const std::string& name)
{
    if (m_templates.count(name) != 0) {
        setActiveTemplate(nullptr);
        return nullptr;
    }
    auto* created = classManager != nullptr ? static_cast<IGeometryTemplate*>(classManager->createInstance(
                                                  classId, IGeometryTemplate::c_iid, nullptr))
                                            : nullptr;
    if (created == nullptr) {
        setActiveTemplate(nullptr);
        return nullptr;
    }
    store(created, name);
    // A template made here counts as unused until getTemplate asks for it.
    m_used.erase(created);
    std::string script = io::mainConsole != nullptr ? io::mainConsole->getCurrentScript() : "";
    if (!script.empty())
        m_sources[created] = script;
    // The table and the active pointer hold their own references now.
    created->release();
    return created;
}

IGeometryTemplate* GeometryTemplateManager::getTemplate(const std::string& name)
{
    auto it = m_templates.find(name);
    if (it != m_templates.end()) {
        m_used.insert(it->second);
        return it->second;
    }
    // A name such as "Kind:path" selects the class by the part before the first colon and loads
    // the rest as a file. The whole string stays the key, so the next request finds the template
    // in the table.
    size_t colon = name.find(':');
    if (colon == std::string::npos || classManager == nullptr)
        return nullptr;
    uint32_t classId = 0;
    if (!classManager->getClassId(c_geometryTemplateClassPrefix + name.substr(0, colon), classId))
        return nullptr;
    IGeometryTemplate* created = createTemplate(classId, name);
    auto* file = queryInterfaceAs<IFileTemplate>(created);
    if (file == nullptr || !file->load(name.substr(colon + 1)))
        return nullptr;
    m_used.insert(created);
    return created;
}

void GeometryTemplateManager::setActiveTemplate(IGeometryTemplate* geometryTemplate)
{
    // The new reference is taken before the old one is dropped, so setting the template that is
    // already active cannot destroy it.
    if (geometryTemplate != nullptr)
        geometryTemplate->addRef();
    IGeometryTemplate* old = m_active;
    m_active = geometryTemplate;
    if (old != nullptr)
        old->release();
}

void GeometryTemplateManager::deleteAll()
{
    setActiveTemplate(nullptr);
    // The table is emptied before the releases, so a template that calls back while being
    // destroyed finds no stale entries.
    auto templates = std::move(m_templates);
    m_templates.clear();
    m_sources.clear();
    m_used.clear();
    m_usedList.clear();
    for (auto& [name, geometryTemplate] : templates)
        geometryTemplate->release();
}

// The list follows the table's name order, not the order of use, and is rebuilt by each call,
// which overwrites what an earlier caller still refers to.
const std::vector<IGeometryTemplate*>& GeometryTemplateManager::getUsedTemplates()
{
    m_usedList.clear();
    for (auto& [name, geometryTemplate] : m_templates)
        if (m_used.count(geometryTemplate) != 0)
            m_usedList.push_back(geometryTemplate);
    return m_usedList;
}

const std::string& GeometryTemplateManager::getTemplateFileName(IGeometryTemplate* geometryTemplate)
{
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    auto it = m_sources.find(geometryTemplate);
    return it != m_sources.end() ? it->second : none;
}

// Holds one instance of each template until releaseAll; templates that return null are skipped,
// and a second call adds another set.
void GeometryTemplateManager::loadAll()
{
    for (auto& [name, geometryTemplate] : m_templates)
        if (IGeometryInstance* geometry = geometryTemplate->createGeometry())
            m_preloaded.push_back(geometry);
}

void GeometryTemplateManager::releaseAll()
{
    auto preloaded = std::move(m_preloaded);
    m_preloaded.clear();
    for (IBase* geometry : preloaded)
        geometry->release();
}

bool GeometryTemplateManager::save(IStream* stream)
{
    for (auto& [name, geometryTemplate] : m_templates) {
        std::string text = "rem\nrem *** " + geometryTemplate->getName() + " ***\nrem\n";
        auto* saver = queryInterfaceAs<world::ObjectSaver>(geometryTemplate);
        if (saver == nullptr)
            text += "rem Geometry template doesn't support saving to console!\n";
        // The heading is written before the saver runs, so each template's output follows its own
        // name.
        stream->write(text.data(), static_cast<uint32_t>(text.size()));
        if (saver != nullptr)
            saver->save(stream);
    }
    return true;
}

} // namespace tovi::kov2::geom

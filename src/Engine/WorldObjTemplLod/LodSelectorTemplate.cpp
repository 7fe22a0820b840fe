/*
 * Keeps the named selector templates, builds selectors from them and writes them out as console
 * script text. The manager finds or creates a template and makes it the active one; setters then
 * fill it, and createLodSelector hands it to a new selector that reads its thresholds and path.
 * Ownership is by reference count: the name map holds one reference for each entry and the active
 * pointer holds another of its own. Saving goes through the manager, which writes a banner for
 * each template and then lets the template append its own commands.
 */
#include "Engine/WorldObjTemplLod/LodSelectorTemplate.h"

#include <algorithm>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleTypes.h"
#include "Engine/IoFile/IStream.h"
#include "Engine/WorldObjTemplLod/LodSelector.h"

namespace tovi::kov2::world {

ILodSelectorTemplateManager* lodSelectorTemplateManager = nullptr;

namespace {

const char* const c_crlf = "\r\n";

// "<command> <value>" and the line end.
void appendLine(std::string& out, const char* command, float value, const char* end)
{
    out += command;
    out += ' ';
    formatConsoleFloat(out, value);
    out += end;
}

void appendThresholds(std::string& out, const char* command, const std::vector<float>& values)
{
    // Written in ascending order, one command per value, so replaying the lines through the add
    // command rebuilds the same array.
    for (float value : values)
        appendLine(out, command, value, c_crlf);
}

// The heading the two later kinds write before their create line.
std::string kindHeading(const char* kind, const std::string& name)
{
    // The text already holds the create line, so the callers append only the settings that follow
    // it.
    return "\n\nrem *** " + name + " ***\nLodSelectorTemplate.create " + kind + " " + name + "\n";
}

} // namespace

// ---- LodSelectorTemplateBase ----

int LodSelectorTemplateBase::release()
{
    int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

// Of the four kind ids only the template's own is answered, which lets a caller tell the kinds
// apart although they share one interface. No reference is added for the returned pointer.
IBase* LodSelectorTemplateBase::queryInterface(uint32_t iid)
{
    if (iid == IBase::c_iid || iid == 2 || iid == ILodSelectorTemplate::c_iid || iid == c_iidPath || iid == m_kindIid)
        return static_cast<ILodSelectorTemplate*>(this);
    // A separate cast is needed because the saver is a second base class, with its own address
    // inside the object.
    if (iid == ObjectSaver::c_iid)
        return static_cast<ObjectSaver*>(this);
    return nullptr;
}

void LodSelectorTemplateBase::insertThreshold(float value)
{
    // Inserting at the lower bound keeps the order that the selectors' binary search depends on:
    // adding 70 to [50, 100] gives [50, 70, 100], whatever order a script uses.
    m_thresholds.insert(std::lower_bound(m_thresholds.begin(), m_thresholds.end(), value), value);
}

float LodSelectorTemplateBase::threshold(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_thresholds.size())
        return 0.0f;
    return m_thresholds[static_cast<size_t>(index)];
}

// The new selector's initial reference passes to the caller, who has to release it. The member
// template is defined in this file, so the createLodSelector methods that instantiate it have to
// stay here too.
template <class T>
ILodSelector* LodSelectorTemplateBase::makeSelector()
{
    T* selector = new T();
    // Reached when the selector pool is missing or has no element left, since the selectors'
    // operator new returns null instead of throwing.
    if (selector == nullptr)
        return nullptr;
    selector->initFromTemplate(this);
    return selector;
}

bool LodSelectorTemplateBase::writeText(IStream* stream, const std::string& text)
{
    auto size = static_cast<uint32_t>(text.size());
    return stream->write(text.data(), size) == size;
}

// ---- The kinds ----

ILodSelector* DistanceSelectorTemplate::createLodSelector() { return makeSelector<DistanceLodSelector>(); }

bool DistanceSelectorTemplate::save(IStream* stream)
{
    std::string text = "LodSelectorTemplate.create DistanceSelector " + m_name + c_crlf;
    appendThresholds(text, "LodSelectorTemplate.addLodDistance", m_thresholds);
    return writeText(stream, text);
}

ILodSelector* CompareSelectorTemplate::createLodSelector() { return makeSelector<CompareLodSelector>(); }

bool CompareSelectorTemplate::save(IStream* stream)
{
    std::string text = "LodSelectorTemplate.create CompareSelector " + m_name + c_crlf;
    appendThresholds(text, "LodSelectorTemplate.addLodComparison", m_thresholds);
    return writeText(stream, text);
}

ILodSelector* DistCompareSelectorTemplate::createLodSelector() { return makeSelector<DistCompareLodSelector>(); }

bool DistCompareSelectorTemplate::save(IStream* stream)
{
    std::string text = kindHeading("DistCompareSelector", m_name);
    // Zero is the default limit, so leaving the line out restores the same state. For this kind
    // addLodDistance sets the limit and adds no threshold.
    if (m_distanceLimit != 0.0f)
        appendLine(text, "LodSelectorTemplate.addLodDistance", m_distanceLimit, c_crlf);
    appendThresholds(text, "LodSelectorTemplate.addLodComparison", m_thresholds);
    return writeText(stream, text);
}

ILodSelector* DistCompareSelector2Template::createLodSelector() { return makeSelector<DistCompare2LodSelector>(); }

bool DistCompareSelector2Template::save(IStream* stream)
{
    std::string text = kindHeading("DistCompareSelector2", m_name);
    if (m_hasDestroyedLod)
        text += "LodSelectorTemplate.hasDestroyedLod 1\n";
    appendThresholds(text, "LodSelectorTemplate.addLodDistance", m_thresholds);
    // This kind holds a single comparison outside the threshold array; it is written only when it
    // differs from the default of 0.
    if (m_comparison != 0.0f)
        appendLine(text, "LodSelectorTemplate.addLodComparison", m_comparison, "\n");
    return writeText(stream, text);
}

// ---- LodSelectorTemplateManager ----

LodSelectorTemplateManager::~LodSelectorTemplateManager() { deleteAllTemplates(); }

int LodSelectorTemplateManager::release()
{
    int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

IBase* LodSelectorTemplateManager::queryInterface(uint32_t iid)
{
    if (iid == IBase::c_iid || iid == ILodSelectorTemplateManager::c_iid)
        return static_cast<ILodSelectorTemplateManager*>(this);
    if (iid == ObjectSaver::c_iid)
        return static_cast<ObjectSaver*>(this);
    return nullptr;
}

// The map's reference is taken before a replaced template is released, so storing the same
// template again under its name cannot destroy it. On replacement the map key keeps its old
// spelling, while the template takes the new one.
void LodSelectorTemplateManager::addTemplate(ILodSelectorTemplate* selectorTemplate, const std::string& name)
{
    if (selectorTemplate == nullptr)
        return;
    selectorTemplate->addRef();
    auto [it, added] = m_templates.emplace(name, selectorTemplate);
    if (!added) {
        ILodSelectorTemplate* old = it->second;
        it->second = selectorTemplate;
        old->release();
    }
    selectorTemplate->setName(name);
    setActiveSelectorTemplate(selectorTemplate);
}

ILodSelectorTemplate* LodSelectorTemplateManager::createTemplate(uint32_t classId, const std::string& name)
{
    // A taken name also clears the active template, so that later calls meant for the new template
    // cannot alter the existing or a previously active one.
    if (m_templates.count(name) != 0) {
        setActiveSelectorTemplate(nullptr);
        return nullptr;
    }
    auto* created = classManager != nullptr ? static_cast<ILodSelectorTemplate*>(
                                                  classManager->createInstance(classId, ILodSelectorTemplate::c_iid, nullptr))
                                            : nullptr;
    if (created == nullptr) {
        setActiveSelectorTemplate(nullptr);
        return nullptr;
    }
    // No addRef here, unlike addTemplate: the entry takes over the reference the new instance came
    // with. The caller's pointer is therefore uncounted and must not be released.
    m_templates.emplace(name, created);
    created->setName(name);
    setActiveSelectorTemplate(created);
    return created;
}

// A lookup can create: asking for "DistanceSelector" when no template has that name finds the
// class behind the prefix, then stores and activates a new template called "DistanceSelector". The
// next call finds that one in the map.
ILodSelectorTemplate* LodSelectorTemplateManager::getTemplate(const std::string& name)
{
    auto it = m_templates.find(name);
    if (it != m_templates.end())
        return it->second;
    uint32_t classId = 0;
    if (classManager == nullptr || !classManager->getClassId(c_lodSelectorTemplateClassPrefix + name, classId))
        return nullptr;
    return createTemplate(classId, name);
}

// The new reference is taken before the old one is dropped. Setting the already active template
// again would otherwise destroy it if this were its last reference.
void LodSelectorTemplateManager::setActiveSelectorTemplate(ILodSelectorTemplate* selectorTemplate)
{
    if (selectorTemplate != nullptr)
        selectorTemplate->addRef();
    if (m_active != nullptr)
        m_active->release();
    m_active = selectorTemplate;
}

void LodSelectorTemplateManager::deleteAllTemplates()
{
    // Drops the active reference first, so the releases below can be the last ones.
    setActiveSelectorTemplate(nullptr);
    // The entries move to a local map before any release, so code that runs during a template's
    // destruction sees an empty manager and not half-released entries.
    auto templates = std::move(m_templates);
    m_templates.clear();
    for (auto& [name, selectorTemplate] : templates)
        selectorTemplate->release();
}

bool LodSelectorTemplateManager::save(IStream* stream)
{
    for (auto& entry : m_templates) {
        ILodSelectorTemplate* selectorTemplate = entry.second;
        // Asked through queryInterface because the stored interface has no save; a template
        // without one still gets its banner, plus a remark that it cannot be saved.
        auto* saver = static_cast<ObjectSaver*>(selectorTemplate->queryInterface(ObjectSaver::c_iid));
        std::string banner = "rem\r\nrem *** " + selectorTemplate->getName() + " ***\r\nrem\r\n";
        if (saver == nullptr)
            banner += "rem LodSelector template doesn't support saving to console!\r\n";
        auto size = static_cast<uint32_t>(banner.size());
        stream->write(banner.data(), size);
        if (saver != nullptr)
            saver->save(stream);
    }
    return true;
}

} // namespace tovi::kov2::world

/*
 * Level-of-detail objects: a bundle whose child entries are the levels
 * (entry 0 = level 0) and which shows exactly one of them. Every
 * getFirstChild asks the object's selector for the current level afresh, so
 * the drawer, the cullers and every other walker of the object tree see
 * only that child, with no code of their own. The template (class name
 * "LodObject") names a selector template; the object makes its own selector
 * from it:
 *
 *     ObjectTemplate.create LodObject TreeLod
 *     ObjectTemplate.addTemplate TreeHigh
 *     ObjectTemplate.addTemplate TreeLow
 *     ObjectTemplate.lodSelector TreeDistances
 *
 * The level children are kept in an array, not in the sibling chain; each
 * level child's next sibling stays null.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/BundleTemplate.h"
#include "Engine/WorldObject/ILodObject.h"

namespace tovi::kov2::world {

class ILodObjectTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 50401;

    virtual void setLodSelector(const std::string& name) = 0;
    virtual const std::string& getLodSelector() = 0;
    virtual int32_t getChildEntryCount() = 0;
    // The input id of child entry i, -1 when unset or out of range.
    virtual int32_t getChildEntryInputId(int32_t index) = 0;
    // The template name of child entry i (level i), empty out of range.
    virtual std::string getChildEntryName(int32_t index) = 0;

protected:
    ~ILodObjectTemplate() = default;
};

class LodObjectTemplate final : public BundleTemplate, public ILodObjectTemplate {
public:
    static constexpr uint32_t c_classId = c_templateClassLodObject;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.LodObject";
    static constexpr const char* c_className = "LodObject";

    LodObjectTemplate() = default;

    int addRef() override { return BundleTemplate::addRef(); }
    int release() override { return BundleTemplate::release(); }
    // No bundle child list (50021): code that asks for it treats this as no bundle.
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // The object, then its level children, then its selector; null without object memory.
    IObject* createObject() override;
    // The bundle's lines, then "ObjectTemplate.lodSelector <name>".
    bool save(IStream* stream) override;
    // The children come after the object is complete (createObject).
    void addBundleChildren(Bundle*) override {}

    void setLodSelector(const std::string& name) override { m_lodSelector = name; }
    const std::string& getLodSelector() override { return m_lodSelector; }
    int32_t getChildEntryCount() override { return getTemplateCount(); }
    int32_t getChildEntryInputId(int32_t index) override;
    std::string getChildEntryName(int32_t index) override { return getTemplateName(index); }

private:
    ~LodObjectTemplate() override = default;

    std::string m_lodSelector;
};

class LodObject final : public Bundle, public ILodObject {
public:
    static constexpr uint32_t c_classId = 38054;

    explicit LodObject(LodObjectTemplate* objectTemplate);

    int addRef() override { return Bundle::addRef(); }
    int release() override { return Bundle::release(); }
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }

    // The child of the selector's current level (level 0 while forceFirstLodLevel is set).
    IObject* getFirstChild() override;
    void addChild(IObject* child) override;
    void removeChild(IObject* child) override;
    void destroy() override;
    void clearCachedRoot() override;
    void setTeam(uint8_t team) override;
    void setFlagsOnChildren(uint32_t set, uint32_t clear) override;

    ILodSelector* getLodSelector() override { return m_selector; }
    std::vector<IObject*>& getLodChildren() override { return m_lodChildren; }
    void initLodFromTemplate(IObjectTemplate* objectTemplate) override;
    bool setLodSelector(const std::string& name) override;

private:
    ~LodObject() override;

    LodObjectTemplate* lodTemplate() const { return static_cast<LodObjectTemplate*>(m_template); }
    // Both ends of the hierarchy change: the collision chains are rebuilt.
    void markResponsesDirty(IObject* child);

    std::vector<IObject*> m_lodChildren;
    ILodSelector* m_selector = nullptr;
};
static_assert(fitsObjectPool<LodObject>, "LodObject is larger than an object pool element");

} // namespace tovi::kov2::world

/*
 * The template of bundles (class 38001, class name "Bundle"): a SimpleObject
 * template with an ordered list of child entries, each naming a child
 * template and giving the child's matrix relative to the bundle. A bundle
 * built from it gets one child per entry (Bundle.h); rotational bundles,
 * cameras and the free camera derive from it.
 *
 * The list is also reached through BundleChildList (50021). Scripts fill it
 * with ObjectTemplate commands that act on the entry of the current child
 * index, which addTemplate sets and which all bundle templates share:
 *
 *     int32_t wheel = bundleTemplate->addTemplate("Wheel");
 *     bundleTemplate->setChildPosition(Vec3(1, 0, 2), wheel);
 *     bundleTemplate->setChildRandomGeometries(3, wheel);   // Wheel1 .. Wheel3
 *
 * Index arguments outside the list are ignored by setters and give neutral
 * results (empty name, 0/0/0, identity) from getters.
 *
 * A template never contains itself: addTemplate refuses (Warning, returns
 * -1) a child that is the template or holds it somewhere below, and building
 * leaves out, with a Warning, a child whose template is already being built
 * above it and everything nested deeper than c_maxBuildDepth.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math/Mat4.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"

namespace tovi::kov2::world {

class Bundle;

class BundleChildList : public IBase {
public:
    static constexpr uint32_t c_iid = 50021;

    // Appends an entry with the identity matrix, makes it current and returns
    // its index; -1 (nothing added) when the entry would close a loop.
    virtual int32_t addTemplate(const std::string& name) = 0;
    virtual void removeTemplate(int32_t index) = 0;
    virtual int32_t getTemplateCount() = 0;
    virtual void setChildMatrix(const Mat4& matrix, int32_t index) = 0;
    virtual std::string getTemplateName(int32_t index) = 0;
    virtual const Mat4& getChildMatrix(int32_t index) = 0;

protected:
    ~BundleChildList() = default;
};

// One child of a bundle: the child's template, how many numbered variants it
// has, and its matrix relative to the bundle. Derived templates may keep more
// per child in an entry class of their own (createChildEntry).
struct BundleChildEntry {
    virtual ~BundleChildEntry() = default;

    std::string templateName;
    // Reported by level-of-detail templates; nothing here changes it.
    int32_t inputId = -1;
    // Above 0: the child template is the name followed by 1 .. n.
    int32_t randomGeometries = -1;
    Mat4 matrix = Mat4::identity();
};

class BundleTemplate : public SimpleObjectTemplate, public BundleChildList {
public:
    static constexpr uint32_t c_classId = 38001;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.ObjectTemplate.Bundle";
    static constexpr const char* c_className = "Bundle";
    // Bundles inside bundles: deep enough for any real object.
    static constexpr size_t c_maxBuildDepth = 64;

    BundleTemplate() = default;

    int addRef() override { return SimpleObjectTemplate::addRef(); }
    int release() override { return SimpleObjectTemplate::release(); }
    // The template's answers and BundleChildList.
    IBase* queryInterface(uint32_t iid) override;
    uint32_t getClassId() override { return c_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override;
    // A new Bundle from the object pool; null without the pool.
    IObject* createObject() override;
    // The SimpleObject lines, then the entries between two "rem" lines.
    bool save(IStream* stream) override;

    int32_t addTemplate(const std::string& name) override;
    void removeTemplate(int32_t index) override;
    int32_t getTemplateCount() override { return static_cast<int32_t>(m_children.size()); }
    void setChildMatrix(const Mat4& matrix, int32_t index) override;
    std::string getTemplateName(int32_t index) override;
    const Mat4& getChildMatrix(int32_t index) override;

    // Creates, places and initialises the bundle's children, one per entry.
    virtual void addBundleChildren(Bundle* bundle);
    // The lines that add the entry again; false when the stream refuses them.
    virtual bool saveChildEntry(const BundleChildEntry& entry, IStream* stream);

    void setChildRandomGeometries(int32_t count, int32_t index);
    void setChildPosition(const Vec3& position, int32_t index);
    // Yaw, pitch and roll in degrees; the position stays.
    void setChildRotation(const Vec3& yawPitchRoll, int32_t index);
    Vec3 getChildPosition(int32_t index);
    Vec3 getChildRotation(int32_t index);
    // One line per entry: the index, a blank and the template name.
    std::string listChildren();
    void clearChildren() { m_children.clear(); }
    bool isValidIndex(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(m_children.size()); }
    const BundleChildEntry* getChildEntry(int32_t index) const;

    // Shared by all bundle templates: the entry the ObjectTemplate commands
    // act on when no index is given, and the counter that cycles the
    // numbered variants of children with random geometries.
    static int32_t& currentChildIndex();
    static int32_t& randomGeometryCounter();

    bool m_explodePartAtDestroy = false;

protected:
    ~BundleTemplate() override = default;

    // A new entry of the class this template keeps, with the defaults.
    virtual std::unique_ptr<BundleChildEntry> createChildEntry() const { return std::make_unique<BundleChildEntry>(); }
    BundleChildEntry* getWritableChildEntry(int32_t index)
    {
        return isValidIndex(index) ? m_children[static_cast<size_t>(index)].get() : nullptr;
    }

private:
    // Whether the named template is this one or holds it through its entries.
    bool isReachableFrom(const std::string& name);

    std::vector<std::unique_ptr<BundleChildEntry>> m_children;
};

// The rest matrix of a bundle's child: its entry's matrix in the parent's
// template; the identity without a parent, a parent template or a bundle.
const Mat4& getChildRelativeMatrix(IObject* object);

} // namespace tovi::kov2::world

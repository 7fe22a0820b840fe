/*
 * LOD selector templates: named recipes from which every LodObject makes its
 * own selector (LodSelector.h). Scripts define them through the console
 * object "LodSelectorTemplate" (LodConsole.h); the one
 * LodSelectorTemplateManager keeps them by name, ignoring letter case, and
 * writes them all back as such a script:
 *
 *     ILodSelectorTemplate* t = manager->createTemplate(DistanceSelectorTemplate::c_classId, "Tree");
 *     t->addLodDistance(40);   // thresholds stay ascending
 *     ILodSelector* selector = t->createLodSelector();
 *
 * Four kinds: DistanceSelector (camera distances), CompareSelector (a value
 * the game sets), DistCompareSelector (that value, while the camera is near)
 * and DistCompareSelector2 (distances and a destroyed level). All kinds share
 * one operation table; the kind's interface id says which operations apply,
 * the others do nothing and read 0.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/World/IObject.h"
#include "Engine/WorldObject/ILodObject.h"

namespace tovi::kov2::world {

constexpr const char* c_lodSelectorTemplateClassPrefix = "tovi.kov2.world.LodSelectorTemplate.";

class ILodSelectorTemplate : public IBase {
public:
    static constexpr uint32_t c_iid = 50403;
    // The path operations; every template answers it.
    static constexpr uint32_t c_iidPath = 50407;

    virtual uint32_t getClassId() = 0;
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() = 0;
    // A selector from the selector pool with one reference for the caller; null without memory.
    virtual ILodSelector* createLodSelector() = 0;
    // Which object the selectors measure, as "/"-separated steps from the LOD object.
    virtual void setPath(const std::string& path) = 0;
    virtual const std::string& getPath() = 0;
    // Inserts a distance, or sets the distance limit of DistCompareSelector.
    virtual void addLodDistance(float distance) = 0;
    virtual float getLodDistance(int32_t index) = 0;
    // Inserts a comparison, or sets the single comparison of DistCompareSelector2.
    virtual void addLodComparison(float comparison) = 0;
    virtual float getLodComparison(int32_t index) = 0;
    // Thresholds + 1; the destroyed level is not counted.
    virtual int32_t getLodLevelCount() = 0;
    virtual void setHasDestroyedLod(bool on) = 0;
    virtual bool hasDestroyedLod() = 0;
    // DistCompareSelector's limit, unsquared; 0 for the other kinds.
    virtual float getDistanceLimit() = 0;

protected:
    virtual ~ILodSelectorTemplate() = default;
};

// The kind interface ids (one table, see above).
constexpr uint32_t c_iidDistanceSelectorTemplate = 50405;
constexpr uint32_t c_iidCompareSelectorTemplate = 50408;
constexpr uint32_t c_iidDistCompareSelectorTemplate = 50409;
constexpr uint32_t c_iidDistCompareSelector2Template = 50410;

// What the four kinds share: name, ascending thresholds and path.
class LodSelectorTemplateBase : public ILodSelectorTemplate, public ObjectSaver {
public:
    int addRef() override { return ++m_refCount; }
    int release() override;
    IBase* queryInterface(uint32_t iid) override;

    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() override { return m_name; }
    void setPath(const std::string& path) override { m_path = path; }
    const std::string& getPath() override { return m_path; }
    void addLodDistance(float) override {}
    float getLodDistance(int32_t) override { return 0.0f; }
    void addLodComparison(float) override {}
    float getLodComparison(int32_t) override { return 0.0f; }
    int32_t getLodLevelCount() override { return static_cast<int32_t>(m_thresholds.size()) + 1; }
    void setHasDestroyedLod(bool) override {}
    bool hasDestroyedLod() override { return false; }
    float getDistanceLimit() override { return 0.0f; }

    const std::vector<float>& getThresholds() const { return m_thresholds; }

protected:
    explicit LodSelectorTemplateBase(uint32_t kindIid) : m_kindIid(kindIid) {}
    ~LodSelectorTemplateBase() override = default;

    // Keeps the array ascending; equal values stay side by side.
    void insertThreshold(float value);
    // Entry i, 0 outside the array.
    float threshold(int32_t index) const;
    // Builds the selector of type T in pool memory and lets it copy this template.
    template <class T>
    ILodSelector* makeSelector();
    // The text with one write; whether the stream took all of it.
    static bool writeText(IStream* stream, const std::string& text);

    std::string m_name;
    std::vector<float> m_thresholds;
    std::string m_path;

private:
    int32_t m_refCount = 1;
    uint32_t m_kindIid;
};

class DistanceSelectorTemplate final : public LodSelectorTemplateBase {
public:
    static constexpr uint32_t c_classId = 38058;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.LodSelectorTemplate.DistanceSelector";

    DistanceSelectorTemplate() : LodSelectorTemplateBase(c_iidDistanceSelectorTemplate) {}
    uint32_t getClassId() override { return c_classId; }
    ILodSelector* createLodSelector() override;
    void addLodDistance(float distance) override { insertThreshold(distance); }
    float getLodDistance(int32_t index) override { return threshold(index); }
    bool save(IStream* stream) override;
};

class CompareSelectorTemplate final : public LodSelectorTemplateBase {
public:
    static constexpr uint32_t c_classId = 38060;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.LodSelectorTemplate.CompareSelector";

    CompareSelectorTemplate() : LodSelectorTemplateBase(c_iidCompareSelectorTemplate) {}
    uint32_t getClassId() override { return c_classId; }
    ILodSelector* createLodSelector() override;
    void addLodComparison(float comparison) override { insertThreshold(comparison); }
    float getLodComparison(int32_t index) override { return threshold(index); }
    bool save(IStream* stream) override;
};

class DistCompareSelectorTemplate final : public LodSelectorTemplateBase {
public:
    static constexpr uint32_t c_classId = 38061;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.LodSelectorTemplate.DistCompareSelector";

    DistCompareSelectorTemplate() : LodSelectorTemplateBase(c_iidDistCompareSelectorTemplate) {}
    uint32_t getClassId() override { return c_classId; }
    ILodSelector* createLodSelector() override;
    void addLodComparison(float comparison) override { insertThreshold(comparison); }
    void addLodDistance(float distance) override { m_distanceLimit = distance; }
    float getLodComparison(int32_t index) override { return threshold(index); }
    float getDistanceLimit() override { return m_distanceLimit; }
    bool save(IStream* stream) override;

private:
    float m_distanceLimit = 0.0f;
};

class DistCompareSelector2Template final : public LodSelectorTemplateBase {
public:
    static constexpr uint32_t c_classId = 38064;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.LodSelectorTemplate.DistCompareSelector2";

    DistCompareSelector2Template() : LodSelectorTemplateBase(c_iidDistCompareSelector2Template) {}
    uint32_t getClassId() override { return c_classId; }
    ILodSelector* createLodSelector() override;
    void addLodComparison(float comparison) override { m_comparison = comparison; }
    void addLodDistance(float distance) override { insertThreshold(distance); }
    float getLodDistance(int32_t index) override { return threshold(index); }
    float getLodComparison(int32_t) override { return m_comparison; }
    void setHasDestroyedLod(bool on) override { m_hasDestroyedLod = on; }
    bool hasDestroyedLod() override { return m_hasDestroyedLod; }
    bool save(IStream* stream) override;

private:
    float m_comparison = 0.0f;
    bool m_hasDestroyedLod = false;
};

class ILodSelectorTemplateManager : public IBase {
public:
    static constexpr uint32_t c_iid = 50404;

    // Stores the template under the name (replacing one of that name), names it and makes it active.
    virtual void addTemplate(ILodSelectorTemplate* selectorTemplate, const std::string& name) = 0;
    // A new active template; null, and no template active, when the name is taken or the class unknown.
    virtual ILodSelectorTemplate* createTemplate(uint32_t classId, const std::string& name) = 0;
    // The template of the name; else, when the name is a kind, a new template of that kind.
    virtual ILodSelectorTemplate* getTemplate(const std::string& name) = 0;
    virtual void setActiveSelectorTemplate(ILodSelectorTemplate* selectorTemplate) = 0;
    // Uncounted; null when none.
    virtual ILodSelectorTemplate* getActiveSelectorTemplate() = 0;
    virtual void deleteAllTemplates() = 0;

protected:
    virtual ~ILodSelectorTemplateManager() = default;
};

class LodSelectorTemplateManager final : public ILodSelectorTemplateManager, public ObjectSaver {
public:
    static constexpr uint32_t c_classId = 38056;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.LodObjectTemplateManager.Standard";

    LodSelectorTemplateManager() = default;

    int addRef() override { return ++m_refCount; }
    int release() override;
    IBase* queryInterface(uint32_t iid) override;

    void addTemplate(ILodSelectorTemplate* selectorTemplate, const std::string& name) override;
    ILodSelectorTemplate* createTemplate(uint32_t classId, const std::string& name) override;
    ILodSelectorTemplate* getTemplate(const std::string& name) override;
    void setActiveSelectorTemplate(ILodSelectorTemplate* selectorTemplate) override;
    ILodSelectorTemplate* getActiveSelectorTemplate() override { return m_active; }
    void deleteAllTemplates() override;
    // Every template as the console script that makes it again; always true.
    bool save(IStream* stream) override;

private:
    ~LodSelectorTemplateManager() override;

    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const { return lessNoCase(a, b); }
    };

    int32_t m_refCount = 1;
    std::map<std::string, ILodSelectorTemplate*, NoCaseLess> m_templates;
    ILodSelectorTemplate* m_active = nullptr;
};

// The manager singleton "LodSelectorTemplateManager"; null until the engine creates it.
extern ILodSelectorTemplateManager* lodSelectorTemplateManager;

} // namespace tovi::kov2::world

/*
 * LOD selectors: the per-object level choosers that selector templates make
 * (LodSelectorTemplate.h). A selector copies what it needs from its template
 * when made, lives in lodSelectorPool and goes back there at its last
 * release. getLodLevel walks the template's path from the LOD object to the
 * measured object ("..", "sibling", "child" or a child's template name), then
 * picks the level from an ascending threshold array with a lower bound:
 *
 *     distances [50, 100], camera 70 away  ->  level 1
 *
 * Distances are compared squared, scaled by lodObjectDistanceLodFactor and
 * by the squared field of view of the current render view (ILodObject.h).
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/MemoryPool.h"
#include "Engine/WorldObject/ILodObject.h"

namespace tovi::kov2::world {

class ILodSelectorTemplate;

// The selectors' memory; null until the LOD module's init.
extern IMemoryPool* lodSelectorPool;
// Creates the pool once (1024 elements of the largest selector, at least 100 bytes).
void createLodSelectorPool();

// Ascending thresholds kept inside the selector while they are few, so that
// a level costs no further memory access.
class LodThresholds {
public:
    void push_back(float value);
    size_t size() const { return m_size; }
    float operator[](size_t i) const { return data()[i]; }
    const float* begin() const { return data(); }
    const float* end() const { return data() + m_size; }

private:
    static constexpr size_t c_inline = 6;

    const float* data() const { return m_size <= c_inline ? m_inline : m_overflow.data(); }

    float m_inline[c_inline] = {};
    size_t m_size = 0;
    std::vector<float> m_overflow;
};

// Index of the first entry not less than x; the entry count when all are less.
int32_t lowerBoundLevel(const LodThresholds& ascending, float x);

class LodSelector : public ILodSelector {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    int addRef() override { return ++m_refCount; }
    int release() override;
    IBase* queryInterface(uint32_t iid) override;

    int32_t getLodLevel(IObject* object) override;
    void setCompareValue(float) override {}
    float getCompareValue() override { return 0.0f; }
    void setDestroyed(bool) override {}
    bool isDestroyed() override { return false; }

    // Copies the template's thresholds and path.
    virtual void initFromTemplate(ILodSelectorTemplate* selectorTemplate) = 0;
    // Splits the template's path at "/" into steps.
    void parsePath(ILodSelectorTemplate* selectorTemplate);

    enum PathStep : int32_t { PSParent = 0, PSFirstChild = 1, PSNextSibling = 2, PSNamedChild = 3 };
    const std::vector<int32_t>& getPathSteps() const { return m_steps; }
    const std::vector<std::string>& getStepNames() const { return m_stepNames; }

protected:
    LodSelector() = default;
    virtual ~LodSelector() = default;

    // The squared camera distance of the object, scaled; with the radius term
    // the object's bounding sphere is taken off.
    static float distanceMeasure(IObject* object, bool withRadius);

    LodThresholds m_thresholds;

private:
    // The object the path leads to from the start; null when a step finds none.
    IObject* followPath(IObject* start);

    std::vector<int32_t> m_steps;
    std::vector<std::string> m_stepNames;
    int32_t m_refCount = 1;
    // Only a path that goes down can come back through this selector's own
    // object; the guard is kept for those.
    bool m_goesDown = false;
    bool m_evaluating = false;
    bool m_warnedRecursion = false;
};

class DistanceLodSelector final : public LodSelector {
public:
    uint32_t getClassId() override { return c_classIdDistanceLodSelector; }
    int32_t selectLevel(IObject* object) override;
    void initFromTemplate(ILodSelectorTemplate* selectorTemplate) override;
};

// The selectors that compare a value the object's code sets.
class ValueLodSelector : public LodSelector {
public:
    void setCompareValue(float value) override { m_value = value; }
    float getCompareValue() override { return m_value; }

protected:
    float m_value = 0.0f;
};

class CompareLodSelector final : public ValueLodSelector {
public:
    uint32_t getClassId() override { return c_classIdCompareLodSelector; }
    int32_t selectLevel(IObject* object) override;
    void initFromTemplate(ILodSelectorTemplate* selectorTemplate) override;
};

class DistCompareLodSelector final : public ValueLodSelector {
public:
    uint32_t getClassId() override { return c_classIdDistCompareLodSelector; }
    int32_t selectLevel(IObject* object) override;
    void initFromTemplate(ILodSelectorTemplate* selectorTemplate) override;

private:
    float m_distanceLimit = 0.0f;
};

class DistCompare2LodSelector final : public LodSelector {
public:
    uint32_t getClassId() override { return c_classIdDistCompare2LodSelector; }
    int32_t selectLevel(IObject* object) override;
    void initFromTemplate(ILodSelectorTemplate* selectorTemplate) override;
    void setDestroyed(bool destroyed) override { m_destroyed = destroyed; }
    bool isDestroyed() override { return m_destroyed; }

private:
    bool m_destroyed = false;
    bool m_hasDestroyedLod = false;
};

} // namespace tovi::kov2::world

/*
 * The material table and the damage matrix, reached through
 * world::materialManager (interface 50350). The game's material system
 * creates it at start-up with createMaterialManager.
 *
 * Every object template names a material by number. A material carries the
 * surface values of the physics (friction, elasticity, resistance), a damage
 * value, and the defence and attack groups that pick its cell of the damage
 * matrix; a cell holds a damage modifier and effect templates keyed by a
 * value between 0 and 1. Scripts fill the table a command at a time through
 * the console object "MaterialManager", with a current material, attack
 * group and defence group as cursor:
 *
 *     float mu = world::materialManager->getMaterialFriction(contactMaterial);
 *
 * Lookups by id fall back to material 0, then to fixed values.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

// Group and cursor value meaning none.
constexpr uint32_t c_materialNone = 0xFFFFFFFFu;

struct Material {
    int32_t defenceGroup = -1;
    int32_t attackGroup = -1;
    float damage = 0.0f;
    float friction = 1.0f;
    float elasticity = 0.0f;
    float resistance = 0.01f;
};

// One cell of the damage matrix; it holds a reference to each effect template.
struct MaterialCell {
    MaterialCell() = default;
    MaterialCell(const MaterialCell&) = delete;
    MaterialCell& operator=(const MaterialCell&) = delete;
    ~MaterialCell()
    {
        for (auto& entry : effectTemplates)
            entry.second->release();
    }

    float damageMod = 1.0f;
    std::map<float, IObjectTemplate*> effectTemplates;
};

class IMaterialManager : public IBase {
public:
    static constexpr uint32_t c_iid = 50350;

    // Creates the material with the new-material values when absent; makes it current.
    virtual void selectMaterial(uint32_t id) = 0;
    virtual uint32_t getCurrentMaterialId() = 0;
    virtual Material* getCurrentMaterial() = 0;
    virtual Material* findMaterial(uint32_t id) = 0;
    virtual void setSecondDefault(float value) = 0;
    virtual float getSecondDefault() = 0;
    // The modifier of a pair of groups without a cell.
    virtual void setDefaultDamageMod(float value) = 0;
    virtual float getDefaultDamageMod() = 0;
    virtual void setCurrentAttGroup(uint32_t group) = 0;
    virtual uint32_t getCurrentAttGroup() = 0;
    virtual void setCurrentDefGroup(uint32_t group) = 0;
    virtual uint32_t getCurrentDefGroup() = 0;
    // The cell of the current groups, created when absent; null while either group is none.
    virtual MaterialCell* getCurrentCell() = 0;
    virtual MaterialCell* getOrCreateCell(uint32_t attackGroup, uint32_t defenceGroup) = 0;
    virtual MaterialCell* findCurrentCell() = 0;
    virtual MaterialCell* findCell(uint32_t attackGroup, uint32_t defenceGroup) = 0;
    virtual float getDamageMod(uint32_t attackerMaterial, uint32_t targetMaterial) = 0;
    // The cell's effect for the value: the smallest key not below it, else the largest.
    virtual IObjectTemplate* getEffectTemplate(uint32_t attackerMaterial, uint32_t targetMaterial, float value) = 0;
    virtual float getMaterialDamage(uint32_t id) = 0;
    virtual float getMaterialFriction(uint32_t id) = 0;
    virtual float getMaterialElasticity(uint32_t id) = 0;
    virtual float getMaterialResistance(uint32_t id) = 0;
    // The current attack group's cell against the defence group, with an effect under key 1.
    virtual void setCellWithEffect(uint32_t defenceGroup, float damageMod, const std::string& templateName) = 0;
    virtual void setCell(uint32_t defenceGroup, float damageMod) = 0;
    virtual void unused() = 0;
    // Writes the table as console lines to "Logs/materialList.con".
    virtual void dumpMaterialList() = 0;
    virtual ~IMaterialManager() = default;
};

// The program's material manager; null until createMaterialManager.
extern IMaterialManager* materialManager;

// Replaces the material manager with a new object of the class (null when
// the class is not registered); returns it.
IMaterialManager* createMaterialManager(uint32_t classId);

} // namespace tovi::kov2::world

/*
 * The material manager (class 50351): the table of materials and the
 * damage matrix between attack and defence groups, filled by console
 * scripts and written back as one by dumpMaterialList.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/World/IMaterialManager.h"

namespace tovi::kov2::world {

class MaterialManager : public RefCounted<IMaterialManager> {
public:
    static constexpr uint32_t c_classId = c_classIdMaterialManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.MaterialManager";
    static constexpr const char* c_dumpFileName = "Logs/materialList.con";

    MaterialManager() = default;

    void selectMaterial(uint32_t id) override;
    uint32_t getCurrentMaterialId() override { return m_currentMaterial; }
    Material* getCurrentMaterial() override { return findMaterial(m_currentMaterial); }
    Material* findMaterial(uint32_t id) override;
    void setSecondDefault(float value) override { m_secondDefault = value; }
    float getSecondDefault() override { return m_secondDefault; }
    void setDefaultDamageMod(float value) override { m_defaultDamageMod = value; }
    float getDefaultDamageMod() override { return m_defaultDamageMod; }
    void setCurrentAttGroup(uint32_t group) override { m_currentAttGroup = group; }
    uint32_t getCurrentAttGroup() override { return m_currentAttGroup; }
    void setCurrentDefGroup(uint32_t group) override { m_currentDefGroup = group; }
    uint32_t getCurrentDefGroup() override { return m_currentDefGroup; }
    MaterialCell* getCurrentCell() override { return getOrCreateCell(m_currentAttGroup, m_currentDefGroup); }
    MaterialCell* getOrCreateCell(uint32_t attackGroup, uint32_t defenceGroup) override;
    MaterialCell* findCurrentCell() override { return findCell(m_currentAttGroup, m_currentDefGroup); }
    MaterialCell* findCell(uint32_t attackGroup, uint32_t defenceGroup) override;
    float getDamageMod(uint32_t attackerMaterial, uint32_t targetMaterial) override;
    IObjectTemplate* getEffectTemplate(uint32_t attackerMaterial, uint32_t targetMaterial, float value) override;
    float getMaterialDamage(uint32_t id) override;
    float getMaterialFriction(uint32_t id) override;
    float getMaterialElasticity(uint32_t id) override;
    float getMaterialResistance(uint32_t id) override;
    void setCellWithEffect(uint32_t defenceGroup, float damageMod, const std::string& templateName) override;
    void setCell(uint32_t defenceGroup, float damageMod) override;
    void unused() override {}
    void dumpMaterialList() override;

    // Adds the named template to the cell's effects under the key; an
    // unknown name or a key already used changes nothing.
    static void addEffectTemplate(MaterialCell* cell, const std::string& name, float key);

protected:
    ~MaterialManager() override = default;

private:
    // The material of the id, else material 0, else null.
    const Material* lookup(uint32_t id);
    // The field of the material with the lookup's fallbacks.
    float valueOf(uint32_t id, float Material::*field);
    // The cell of the attacker's attack group against the target's defence group.
    MaterialCell* cellBetween(uint32_t attackerMaterial, uint32_t targetMaterial);

    std::map<uint32_t, Material> m_materials;
    uint32_t m_currentMaterial = c_materialNone;
    uint32_t m_currentDefGroup = c_materialNone;
    uint32_t m_currentAttGroup = c_materialNone;
    float m_secondDefault = 0.1f;
    float m_defaultDamageMod = 0.0f;
    std::map<uint32_t, std::map<uint32_t, MaterialCell>> m_cells;
};

} // namespace tovi::kov2::world

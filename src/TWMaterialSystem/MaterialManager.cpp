/*
 * Keeps materials by id and a sparse matrix of cells, keyed by attack group and then defence
 * group, and answers damage and effect queries for a pair of materials. Scripts move three cursors
 * (material, attack group, defence group) and the setters write where these point. Setters go
 * through getOrCreateCell, while queries turn ids into groups through lookup and end in findCell,
 * which adds nothing. The dump writes both tables as commands that set the cursors before the
 * lines that depend on them.
 */
#include "TWMaterialSystem/MaterialManager.h"

#include <algorithm>
#include <new>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::kov2::world {

namespace {

const char* const c_materialManagerSource = "TWMaterialSystem\\MaterialManager";

// What the value getters answer when there is no material at all (not the
// values of a new material).
constexpr Material c_noMaterialValues{-1, -1, 0.0f, 1.0f, 1.0f, 1.0f};


} // namespace

void MaterialManager::selectMaterial(uint32_t id)
{
    try {
        // An existing material keeps its values when it is selected again. The cursor moves only
        // after the insertion, so a failed allocation cannot leave it on an id without a material.
        m_materials.try_emplace(id);
        m_currentMaterial = id;
    } catch (const std::bad_alloc&) {
        // The current material stays as it was.
    }
}

Material* MaterialManager::findMaterial(uint32_t id)
{
    auto it = m_materials.find(id);
    // Map nodes do not move, so the pointer stays valid while other materials are added.
    return it != m_materials.end() ? &it->second : nullptr;
}

const Material* MaterialManager::lookup(uint32_t id)
{
    if (const Material* material = findMaterial(id))
        return material;
    // Material 0 stands in for unknown ids; the result is null only when it does not exist either.
    return findMaterial(0);
}

MaterialCell* MaterialManager::getOrCreateCell(uint32_t attackGroup, uint32_t defenceGroup)
{
    // c_materialNone marks a cursor that is not set and must not become a key of the matrix.
    if (attackGroup == c_materialNone || defenceGroup == c_materialNone)
        return nullptr;
    try {
        // An existing cell is returned with its modifier and effects intact; only a missing one is
        // made with default values.
        return &m_cells[attackGroup].try_emplace(defenceGroup).first->second;
    } catch (const std::bad_alloc&) {
        DebugMessage(DTError, c_materialManagerSource, __LINE__) << "Unable to allocate memory!";
        return nullptr;
    }
}

MaterialCell* MaterialManager::findCell(uint32_t attackGroup, uint32_t defenceGroup)
{
    if (attackGroup == c_materialNone || defenceGroup == c_materialNone)
        return nullptr;
    // Searches with find and not with operator[], which would add an empty row for each group
    // asked about.
    auto group = m_cells.find(attackGroup);
    if (group == m_cells.end())
        return nullptr;
    auto cell = group->second.find(defenceGroup);
    return cell != group->second.end() ? &cell->second : nullptr;
}

MaterialCell* MaterialManager::cellBetween(uint32_t attackerMaterial, uint32_t targetMaterial)
{
    const Material* attacker = lookup(attackerMaterial);
    const Material* target = lookup(targetMaterial);
    if (attacker == nullptr || target == nullptr)
        return nullptr;
    // The direction matters: the attacker gives the attack group and the target the defence group,
    // so swapping the two materials can lead to a different cell.
    return findCell(static_cast<uint32_t>(attacker->attackGroup), static_cast<uint32_t>(target->defenceGroup));
}

float MaterialManager::getDamageMod(uint32_t attackerMaterial, uint32_t targetMaterial)
{
    // A pair without a cell takes the default (no damage unless it is changed).
    MaterialCell* cell = cellBetween(attackerMaterial, targetMaterial);
    // A cell whose modifier is 0 still counts as a cell and wins over the default.
    return cell != nullptr ? cell->damageMod : m_defaultDamageMod;
}

IObjectTemplate* MaterialManager::getEffectTemplate(uint32_t attackerMaterial, uint32_t targetMaterial, float value)
{
    MaterialCell* cell = cellBetween(attackerMaterial, targetMaterial);
    if (cell == nullptr || cell->effectTemplates.empty())
        return nullptr;
    auto& effects = cell->effectTemplates;
    // A lone effect serves every value, whatever its key.
    if (effects.size() == 1)
        return effects.begin()->second;
    // The smallest key not below the value, else the largest key.
    auto it = effects.lower_bound(std::clamp(value, 0.0f, 1.0f));
    // With the keys 0.3 and 0.7, a value of 0.2 gives the effect at 0.3 and 0.5 the one at 0.7;
    // 1.5 is clamped to 1, finds no key that high and takes the last, 0.7. The pointer is returned
    // without a reference added for the caller.
    return it != effects.end() ? it->second : effects.rbegin()->second;
}

float MaterialManager::valueOf(uint32_t id, float Material::*field)
{
    const Material* material = lookup(id);
    // The member pointer lets the four getters share one chain of fallbacks: the id itself,
    // material 0, then the fixed values.
    return (material != nullptr ? *material : c_noMaterialValues).*field;
}

float MaterialManager::getMaterialDamage(uint32_t id) { return valueOf(id, &Material::damage); }
float MaterialManager::getMaterialFriction(uint32_t id) { return valueOf(id, &Material::friction); }
float MaterialManager::getMaterialElasticity(uint32_t id) { return valueOf(id, &Material::elasticity); }
float MaterialManager::getMaterialResistance(uint32_t id) { return valueOf(id, &Material::resistance); }

void MaterialManager::setCell(uint32_t defenceGroup, float damageMod)
{
    if (m_currentAttGroup == c_materialNone)
        return;
    if (MaterialCell* cell = getOrCreateCell(m_currentAttGroup, defenceGroup))
        cell->damageMod = damageMod;
}

void MaterialManager::setCellWithEffect(uint32_t defenceGroup, float damageMod, const std::string& templateName)
{
    // The modifier is stored first and stays set even when the template name turns out to be
    // unknown. The second getOrCreateCell then finds the same cell.
    setCell(defenceGroup, damageMod);
    if (m_currentAttGroup != c_materialNone)
        addEffectTemplate(getOrCreateCell(m_currentAttGroup, defenceGroup), templateName, 1.0f);
}

void MaterialManager::addEffectTemplate(MaterialCell* cell, const std::string& name, float key)
{
    if (cell == nullptr || objectTemplateManager == nullptr)
        return;
    IObjectTemplate* effect = objectTemplateManager->getTemplateByName(name);
    if (effect == nullptr)
        return;
    // The cell takes a reference only when the effect was really inserted; a used key keeps its
    // first effect, and the count must not grow for it.
    if (cell->effectTemplates.try_emplace(key, effect).second)
        effect->addRef();
}

void MaterialManager::dumpMaterialList()
{
    File file;
    if (!file.open(c_dumpFileName, 0, 1, 0))
        return;
    // The material line comes first because it sets the cursor that the six property lines write
    // to.
    for (const auto& [id, m] : m_materials) {
        file.writeString(formatString("MaterialManager.material %d\n", static_cast<int>(id)));
        file.writeString(formatString("MaterialManager.materialDefGroup %d\n", m.defenceGroup));
        file.writeString(formatString("MaterialManager.materialAttGroup %d\n", m.attackGroup));
        file.writeString(formatString("MaterialManager.materialDamage %f\n", m.damage));
        file.writeString(formatString("MaterialManager.materialFriction %f\n", m.friction));
        file.writeString(formatString("MaterialManager.materialElasticity %f\n", m.elasticity));
        file.writeString(formatString("MaterialManager.materialResistance %f\n", m.resistance));
    }
    // A cell of attack group 2 and defence group 5 with modifier 0.5 and one effect gives attGroup
    // 2, setCell 5 0.500000, defGroup 5 and then the setEffectTemplate line.
    for (const auto& [attackGroup, cells] : m_cells) {
        file.writeString(formatString("MaterialManager.attGroup %d\n", static_cast<int>(attackGroup)));
        for (const auto& [defenceGroup, cell] : cells) {
            // Written without a template name, since that form of setCell would always file the
            // effect under key 1; the effect lines below carry their real keys.
            file.writeString(formatString("MaterialManager.setCell %d %f\n", static_cast<int>(defenceGroup), cell.damageMod));
            // Effect lines go to the cell of the current defence group: name it.
            if (!cell.effectTemplates.empty())
                file.writeString(formatString("MaterialManager.defGroup %d\n", static_cast<int>(defenceGroup)));
            for (const auto& [key, effect] : cell.effectTemplates)
                file.writeString("MaterialManager.setEffectTemplate " + effect->getName() + formatString(" %f\n", key));
        }
    }
}

} // namespace tovi::kov2::world

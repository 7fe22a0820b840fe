// The console object "MaterialManager": property commands on the current
// material and the current cell, the damage lookup, cells and effects, and
// the dump. Every command is available while a material manager exists; a
// command whose cursor is not set does nothing and prints nothing.
#include "Engine/Core/ConsoleBinding.h"
#include "TWMaterialSystem/MaterialConsole.h"
#include "TWMaterialSystem/MaterialManager.h"

namespace tovi::kov2 {

// A value that may be missing: read and written as T, written as nothing
// when missing.
template <class T>
struct OptionalConsoleValue {
    T value{};
    // Starts out false, so a getter that finds no material or cell can return its result untouched
    // and format then prints nothing.
    bool present = false;
};

// Wraps the console type of T: the name and the text form stay those of T, so a property reads and
// writes like a plain T and differs only in being able to print nothing.
template <class T>
struct ConsoleType<OptionalConsoleValue<T>> {
    static const char* name() { return ConsoleType<T>::name(); }
    static bool parse(const std::string& text, OptionalConsoleValue<T>& v)
    {
        v.present = ConsoleType<T>::parse(text, v.value);
        return v.present;
    }
    static void format(std::string& out, const OptionalConsoleValue<T>& v)
    {
        if (v.present)
            ConsoleType<T>::format(out, v.value);
    }
};

ConsoleMethodList& materialConsoleMethods()
{
    // Built on the first call, so the static bindings below and the module in another source file
    // can use the list whichever is initialised first.
    static ConsoleMethodList list;
    return list;
}

namespace {

using world::IMaterialManager;
using world::Material;
using world::MaterialCell;
using world::c_materialNone;

// The bindings hold this function and not a manager, since they are made during static
// initialisation, when start-up has not yet created one.
IMaterialManager* activeMaterialManager() { return world::materialManager; }

// A cell needs both cursors. getDamageMod works on material ids and setCell takes its defence
// group as an argument, so neither asks this.
bool hasCurrentCell(IMaterialManager& manager)
{
    return manager.getCurrentAttGroup() != c_materialNone && manager.getCurrentDefGroup() != c_materialNone;
}

// A property of the current material.
template <class T>
auto materialProperty(const char* name, T Material::*field)
{
    // The field is captured by value because the lambdas go into the binding and are used after
    // materialProperty has returned.
    auto get = [field](IMaterialManager& manager) {
        OptionalConsoleValue<T> result;
        if (Material* material = manager.getCurrentMaterial()) {
            result.value = material->*field;
            result.present = true;
        }
        return result;
    };
    auto set = [field](IMaterialManager& manager, const OptionalConsoleValue<T>& value) {
        if (Material* material = manager.getCurrentMaterial())
            material->*field = value.value;
    };
    return consoleInstanceProperty(materialConsoleMethods(), name, &activeMaterialManager, get, set);
}

// Statics of one source file are initialised from top to bottom, so the scope has to stay above
// the bindings.
ConsoleObjectScope s_scope("MaterialManager", c_fullAccess);

// Writing an unknown id creates that material, so a script can name a new id and then set its
// properties.
auto s_material = consoleInstanceProperty(materialConsoleMethods(), "material", &activeMaterialManager,
                                          &IMaterialManager::getCurrentMaterialId, &IMaterialManager::selectMaterial);
// These six act on the material last selected, so a script has to run the material command first.
auto s_defGroup = materialProperty("materialDefGroup", &Material::defenceGroup);
auto s_attGroup = materialProperty("materialAttGroup", &Material::attackGroup);
auto s_damage = materialProperty("materialDamage", &Material::damage);
auto s_friction = materialProperty("materialFriction", &Material::friction);
auto s_elasticity = materialProperty("materialElasticity", &Material::elasticity);
auto s_resistance = materialProperty("materialResistance", &Material::resistance);
auto s_currentAttGroup = consoleInstanceProperty(materialConsoleMethods(), "attGroup", &activeMaterialManager,
                                                 &IMaterialManager::getCurrentAttGroup,
                                                 &IMaterialManager::setCurrentAttGroup);
auto s_currentDefGroup = consoleInstanceProperty(materialConsoleMethods(), "defGroup", &activeMaterialManager,
                                                 &IMaterialManager::getCurrentDefGroup,
                                                 &IMaterialManager::setCurrentDefGroup);
// Reading creates the cell, as writing does.
auto s_damageMod = consoleInstanceProperty(
    materialConsoleMethods(), "damageMod", &activeMaterialManager,
    [](IMaterialManager& manager) {
        // Once the cell exists, getDamageMod answers with the cell's own modifier for that pair of
        // groups and no longer with the manager's default.
        OptionalConsoleValue<float> result;
        if (MaterialCell* cell = hasCurrentCell(manager) ? manager.getCurrentCell() : nullptr) {
            result.value = cell->damageMod;
            result.present = true;
        }
        return result;
    },
    [](IMaterialManager& manager, const OptionalConsoleValue<float>& value) {
        if (MaterialCell* cell = hasCurrentCell(manager) ? manager.getCurrentCell() : nullptr)
            cell->damageMod = value.value;
    });
// Takes two material ids, the attacker's first and the target's second, and not groups.
auto s_getDamageMod = consoleInstanceCommand(materialConsoleMethods(), "getDamageMod", &activeMaterialManager,
                                             &IMaterialManager::getDamageMod);
// The key defaults to 1, the top of the range that getEffectTemplate clamps its value to.
auto s_setEffectTemplate = consoleInstanceCommand(
    materialConsoleMethods(), "setEffectTemplate", &activeMaterialManager,
    [](IMaterialManager& manager, const std::string& name, float key) {
        if (hasCurrentCell(manager))
            world::MaterialManager::addEffectTemplate(manager.getCurrentCell(), name, key);
    },
    consoleDefaults(1.0f));
// Uses the attGroup cursor but neither reads nor moves defGroup, so a setEffectTemplate that
// follows needs its own defGroup command to reach the same cell.
auto s_setCell = consoleInstanceCommand(
    materialConsoleMethods(), "setCell", &activeMaterialManager,
    [](IMaterialManager& manager, uint32_t defenceGroup, float damageMod, const std::string& templateName) {
        if (templateName.empty())
            manager.setCell(defenceGroup, damageMod);
        else
            manager.setCellWithEffect(defenceGroup, damageMod, templateName);
    },
    consoleDefaults(std::string()));
auto s_dump = consoleInstanceCommand(materialConsoleMethods(), "dumpMaterialList", &activeMaterialManager,
                                     &IMaterialManager::dumpMaterialList);

} // namespace

} // namespace tovi::kov2

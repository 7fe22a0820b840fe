#include "Engine/WorldObjTemplBase/TemplateComponents.h"

namespace tovi::kov2::world {

namespace {
ITemplatePhysics* g_physics = nullptr;
ArmorMaker g_armorMaker = nullptr;
SoundScriptLoader g_soundScriptLoader = nullptr;
} // namespace

void setTemplatePhysics(ITemplatePhysics* physics) { g_physics = physics; }
ITemplatePhysics* getTemplatePhysics() { return g_physics; }
void setArmorMaker(ArmorMaker maker) { g_armorMaker = maker; }
ArmorMaker getArmorMaker() { return g_armorMaker; }
void setSoundScriptLoader(SoundScriptLoader loader) { g_soundScriptLoader = loader; }
SoundScriptLoader getSoundScriptLoader() { return g_soundScriptLoader; }

} // namespace tovi::kov2::world

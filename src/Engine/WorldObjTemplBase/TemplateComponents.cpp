/*
 * Keeps the process-wide hooks through which templates reach physics, armor and sound without
 * knowing who implements them. Each setter replaces the previous value, and nothing here owns or
 * deletes what the pointers refer to.
 */
#include "Engine/WorldObjTemplBase/TemplateComponents.h"

namespace tovi::kov2::world {

namespace {
// Null until set, so callers test what the getters return. Constant initialization means that a
// setter run during another file's static initialization is not overwritten later.
ITemplatePhysics* g_physics = nullptr;
ArmorMaker g_armorMaker = nullptr;
SoundScriptLoader g_soundScriptLoader = nullptr;
SoundObjectMaker g_soundObjectMaker = nullptr;
ToneBufferMaker g_toneBufferMaker = nullptr;
int32_t g_soundStreamUpdateFrequency = 20;
} // namespace

void setTemplatePhysics(ITemplatePhysics* physics) { g_physics = physics; }
ITemplatePhysics* getTemplatePhysics() { return g_physics; }
void setArmorMaker(ArmorMaker maker) { g_armorMaker = maker; }
ArmorMaker getArmorMaker() { return g_armorMaker; }
void setSoundScriptLoader(SoundScriptLoader loader) { g_soundScriptLoader = loader; }
SoundScriptLoader getSoundScriptLoader() { return g_soundScriptLoader; }
void setSoundObjectMaker(SoundObjectMaker maker) { g_soundObjectMaker = maker; }
SoundObjectMaker getSoundObjectMaker() { return g_soundObjectMaker; }
void setToneBufferMaker(ToneBufferMaker maker) { g_toneBufferMaker = maker; }
ToneBufferMaker getToneBufferMaker() { return g_toneBufferMaker; }
void setSoundStreamUpdateFrequency(int32_t frequency) { g_soundStreamUpdateFrequency = frequency; }
int32_t getSoundStreamUpdateFrequency() { return g_soundStreamUpdateFrequency; }

} // namespace tovi::kov2::world

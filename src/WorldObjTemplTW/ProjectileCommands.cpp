// The projectile template's "ObjectTemplate" properties, in registration
// order. Each reads or stores one field of the active projectile template.
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "WorldObjTemplTW/GameObjectConsole.h"
#include "WorldObjTemplTW/TemplateBindings.h"
#include "WorldObjTemplTW/Projectile.h"

namespace tovi::kov2 {

// The list is built on the first call, so it exists however early the static initialisation of
// another file asks for it. Each caller gets the same list.
ConsoleMethodList& projectileTemplateCommands()
{
    static ConsoleMethodList list;
    return list;
}

namespace {
namespace projectileCommandsLocal {

using world::ProjectileTemplate;

const char* const c_projectileCommandsSource = "WorldObjTemplTW\\ProjectileCommands";

// Both helpers are constants, ready before the initialisers below call them. A field reads and
// writes its member directly, while a property goes through a getter and a setter, for values that
// need a check or a conversion.
constexpr TemplateField<ProjectileTemplate, projectileTemplateCommands> field{};
constexpr TemplateProperty<ProjectileTemplate, projectileTemplateCommands> property{};

// Keep this above the properties: objects at namespace scope in one file are initialised in the
// order they are declared, so the scope is set up before the first registration.
ConsoleObjectScope s_templateScope("ObjectTemplate", c_fullAccess);
// A text that is no distribution leaves the time to live as it was.
auto s_timeToLive = property("timeToLive", [](ProjectileTemplate& t) { return t.m_timeToLive; },
    [](ProjectileTemplate& t, const RandomDistribution& value) {
        // The test comes before the store, so a refused value costs only a warning and the old
        // distribution stays whole.
        if (!value.isFinite()) {
            DebugMessage(DTWarning, c_projectileCommandsSource, __LINE__) << "ObjectTemplate.timeToLive: not a distribution; unchanged";
            return;
        }
        t.m_timeToLive = value;
    });
// The networkable reads this once, when it is given its object, to choose the parts it sends.
// Changing it to or from 3 later does not alter that choice for projectiles that already have one.
auto s_damageType = field("damageType", &ProjectileTemplate::m_damageType);
auto s_explodeNearEnemyDistance = field("explodeNearEnemyDistance", &ProjectileTemplate::m_explodeNearEnemyDistance);
auto s_gravityModifier = field("gravityModifier", &ProjectileTemplate::m_gravityModifier);
// Only the name is stored here. The template pointer comes from resolveEffects, which looks the
// name up later.
auto s_endEffectTemplate = field("endEffectTemplate", &ProjectileTemplate::m_endEffectTemplate);
auto s_startEffectTemplate = field("startEffectTemplate", &ProjectileTemplate::m_startEffectTemplate);
auto s_hasCollisionEffect = field("hasCollisionEffect", &ProjectileTemplate::m_hasCollisionEffect);
auto s_hasOnTimeEffect = field("hasOnTimeEffect", &ProjectileTemplate::m_hasOnTimeEffect);
auto s_invisibleAtEndEffect = field("invisibleAtEndEffect", &ProjectileTemplate::m_invisibleAtEndEffect);
auto s_dieAfterColl = field("dieAfterColl", &ProjectileTemplate::m_dieAfterColl);
auto s_dieAtObjectHit = field("dieAtObjectHit", &ProjectileTemplate::m_dieAtObjectHit);
auto s_stopAtEndEffect = field("stopAtEndEffect", &ProjectileTemplate::m_stopAtEndEffect);
auto s_invisible = field("invisible", &ProjectileTemplate::m_invisible);
auto s_material2 = field("material2", &ProjectileTemplate::m_material2);
// An integer on the console, a float in the template.
auto s_radius = property("radius", [](ProjectileTemplate& t) { return int(t.m_radius); },
    [](ProjectileTemplate& t, int radius) { t.m_radius = float(radius); });
auto s_minDamage = field("minDamage", &ProjectileTemplate::m_minDamage);
auto s_distToStartLoseDamage = field("distToStartLoseDamage", &ProjectileTemplate::m_distToStartLoseDamage);
auto s_distToMinDamage = field("distToMinDamage", &ProjectileTemplate::m_distToMinDamage);
auto s_isSticky = field("isSticky", &ProjectileTemplate::m_isSticky);
auto s_damageOwner = field("damageOwner", &ProjectileTemplate::m_damageOwner);
auto s_detonateOnWaterCollision = field("detonateOnWaterCollision", &ProjectileTemplate::m_detonateOnWaterCollision);
auto s_forceOnExplosion = field("forceOnExplosion", &ProjectileTemplate::m_forceOnExplosion);
auto s_tracerScaler = field("tracerScaler", &ProjectileTemplate::m_tracerScaler);
auto s_fadeOnDist = field("fadeOnDist", &ProjectileTemplate::m_fadeOnDist);
auto s_minDist = field("minDist", &ProjectileTemplate::m_minDist);
auto s_maxDist = field("maxDist", &ProjectileTemplate::m_maxDist);
auto s_minDistAlpha = field("minDistAlpha", &ProjectileTemplate::m_minDistAlpha);
auto s_maxDistAlpha = field("maxDistAlpha", &ProjectileTemplate::m_maxDistAlpha);
// The console name is a separate string and starts with a capital, unlike the member. Renaming the
// member leaves scripts working, but changing the string does not.
auto s_yModOnExplosion = field("YModOnExplosion", &ProjectileTemplate::m_yModOnExplosion);
auto s_useMMOnEndEffect = field("useMMOnEndEffect", &ProjectileTemplate::m_useMMOnEndEffect);
auto s_noFFSound = field("noFFSound", &ProjectileTemplate::m_noFFSound);
auto s_timeToRemoveTK = field("timeToRemoveTK", &ProjectileTemplate::m_timeToRemoveTK);
auto s_addToProjectileList = field("addToProjectileList", &ProjectileTemplate::m_addToProjectileList);
// The value 1 makes a placed camera, which replicates all its parts and joins the game's camera
// list on a client. Damage type 3 is tested first there, so a projectile with both goes to the
// list of placed projectiles instead.
auto s_projectileType = field("projectileType", &ProjectileTemplate::m_projectileType);
auto s_proximityFusePrimer = field("ProximityFusePrimer", &ProjectileTemplate::m_proximityFusePrimer);

} // namespace projectileCommandsLocal
} // namespace

} // namespace tovi::kov2

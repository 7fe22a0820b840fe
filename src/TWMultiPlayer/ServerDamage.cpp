// The server's damage rules: contacts with the land and between objects,
// projectile hits and explosions become damage on armors, credited to a
// player; destroyed objects kill their occupants and count kills. Only the
// server runs them; clients learn of damage through the armor's state.
#include <algorithm>
#include <cmath>
#include <set>

#include "AI/IAICollisionHandler.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/RendMisc/LineRenderer.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/IScoreManager.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/SimpleObject.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/ServerSettings.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/DamageRules.h"
#include "TWMultiPlayer/RoundSettings.h"
#include "TWMultiPlayer/ServerDamage.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/ServerScore.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/SupplyDepot.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::tw {

using namespace kov2;
using world::armorOf;
using world::IArmor;
using world::IObject;
using world::IPlayer;

namespace {

// Turns contacts, projectile hits and explosions into lost hit points, kills and scores. Contacts
// and direct hits work out a damage and hand it to applyDamage, which scales friendly fire and
// passes the rest to damageObject. Explosions scale friendly fire themselves and queue their
// damage, and applyPendingDestructions later gives it straight to damageObject. That method
// changes the armor first, then lets damageOccupants kill and score, and may call applyDamage
// again to hurt an attacker who hit his own side. The armor remembers its last attacker, so later
// damage without an attacker of its own is credited to him.
constexpr const char* c_serverDamageSource = "TWMultiPlayer\\GameServerDamage";
constexpr int32_t c_waterMaterial = 1;
// Speed a soldier takes without harm. On land only the excess counts: a fall at 10 enters the
// formula as 2, and is squared there.
constexpr float c_soldierSafeSpeed = 8.0f;
// Stretches a contact angle of 0 to 1 over a quarter turn, so that its sine also runs from 0 to 1.
constexpr float c_halfPi = 1.5707964f;
// A vehicle's last driver is credited this long after he left it.
constexpr double c_creditAfterExit = 2.0;
constexpr uint32_t c_debugLineCapacity = 2000;
constexpr uint32_t c_colourDamage = 0x00FF00;
constexpr uint32_t c_colourNoDamage = 0xFF0000;

world::TWSoldier* soldierOf(IObject* object)
{
    // The template class is tested before the cast, so any object of another class gives null, and
    // callers use that null to pick the vehicle rules.
    return world::hasTemplateClass(object, world::c_templateClassSoldier) ? dynamic_cast<world::TWSoldier*>(object)
                                                                          : nullptr;
}

world::IPhysicsNode* bodyOf(IObject* object) { return object != nullptr ? world::physicsNodeOf(object) : nullptr; }

float materialDamageMod(int32_t attack, int32_t defence)
{
    // Without a material manager the factor is 0, which makes every product it enters 0 and so
    // deals no damage.
    return world::materialManager != nullptr ? world::materialManager->getDamageMod(uint32_t(attack), uint32_t(defence))
                                             : 0.0f;
}

float materialDamage(int32_t material)
{
    return world::materialManager != nullptr ? world::materialManager->getMaterialDamage(uint32_t(material)) : 0.0f;
}

// |n . v| of the normalised vectors: 1 head-on, 0 grazing.
float contactAngle(const Vec3& normal, const Vec3& velocity)
{
    // Works on copies because normalize changes the vector in place. A non-zero result from it is
    // taken as failure, so a zero velocity or normal counts as grazing.
    Vec3 n = normal;
    Vec3 v = velocity;
    if (n.normalize() != 0 || v.normalize() != 0)
        return 0.0f;
    float angle = std::fabs(dot(n, v));
    // Rounding can lift the product of two unit vectors slightly above 1; the cap keeps the later
    // powers and sines in range.
    return std::isfinite(angle) ? std::min(angle, 1.0f) : 0.0f;
}

// The material's effect of a contact, facing the normal; nothing on a dedicated server.
void spawnContactEffect(IObject* object, const Vec3& offset, const Vec3& normal, int32_t attack, int32_t defence,
                        float angle)
{
    Game* game = dynamic_cast<Game*>(world::getCurrentGame());
    if (game == nullptr || world::materialManager == nullptr || object == nullptr)
        return;
    // The angle takes part in choosing the effect, so the same pair of materials can look
    // different head-on and grazing. A pair without an effect shows nothing.
    world::IObjectTemplate* effect =
        world::materialManager->getEffectTemplate(uint32_t(attack), uint32_t(defence), angle);
    if (effect != nullptr)
        game->createLocalObject(object->getAbsolutePosition() + offset, effect, normal);
}

// The players sitting in the object's root vehicle.
std::vector<IPlayer*> occupantsOf(IObject* object)
{
    std::vector<IPlayer*> occupants;
    if (world::playerManager == nullptr || object == nullptr)
        return occupants;
    // Both sides are compared by root, so a player seated in a child part counts as an occupant
    // whichever part of the vehicle was hit.
    IObject* root = world::getRootParent(object);
    for (IPlayer* player : world::playerManager->getPlayers()) {
        IObject* vehicle = player->getVehicle();
        if (vehicle != nullptr && world::getRootParent(vehicle) == root)
            occupants.push_back(player);
    }
    return occupants;
}

// The team of the object's root vehicle or soldier; 0 for none.
int32_t rootTeam(IObject* object)
{
    IObject* root = object != nullptr ? world::getRootParent(object) : nullptr;
    return root != nullptr ? root->getTeam() : 0;
}

// The player in control of the object's vehicle, else its last driver for 2 s after he left.
IPlayer* creditedDriver(IObject* object, double now)
{
    auto* control = static_cast<world::IPlayerControlObject*>(world::findPlayerControlObject(object));
    if (control == nullptr)
        return nullptr;
    if (IPlayer* driver = control->getPlayer())
        return driver;
    int32_t lastId = control->getLastPlayerId();
    if (lastId < 0 || world::playerManager == nullptr)
        return nullptr;
    // With an exit at 10.0 the last driver is still credited at 11.9, but no longer at 12.0. A
    // current driver was returned above and takes precedence.
    if (now - control->getLastExitTime() >= c_creditAfterExit)
        return nullptr;
    return world::playerManager->getPlayerById(lastId);
}

int32_t playerTeam(IPlayer* player)
{
    TWPlayer* p = TWPlayer::from(player);
    // The -1 for no player differs from the 0 that rootTeam gives for no object, so the two do not
    // match when compared.
    return p != nullptr ? p->getTeam() : -1;
}

bool playerAlive(IPlayer* player)
{
    TWPlayer* p = TWPlayer::from(player);
    return p != nullptr && p->isAlive();
}

// The player this machine plays, if any.
IPlayer* localPlayer() { return world::playerManager != nullptr ? world::playerManager->getLocalPlayer() : nullptr; }

void countHit(IPlayer* attacker, int32_t weapon)
{
    TWPlayer* p = TWPlayer::from(attacker);
    if (p == nullptr)
        return;
    // The weapon is used directly as an index, so callers must rule out negative values first. The
    // count stops at 65535 instead of wrapping round to 0.
    uint16_t& hits = p->game().hitsByWeapon[weapon];
    if (hits < UINT16_MAX)
        ++hits;
}

// Whether the terrain cuts the segment, sampled at half the terrain's spacing.
bool terrainCuts(const Vec3& from, const Vec3& to)
{
    geom::ITerrain* terrain = geom::terrainBase;
    if (terrain == nullptr)
        return false;
    float length = from.distance(to);
    // The lower bound of 0.25 keeps the step above zero, whatever the terrain's spacing. With a
    // spacing of 4 the step is 2, and a segment of length 9 gets int(4.5) + 1 = 5 steps.
    float step = std::max(terrain->getSampleSpacing() * 0.5f, 0.25f);
    // The cap of 1024 bounds the work on long segments, which are then sampled more coarsely than
    // half the spacing.
    int32_t steps = std::clamp(int32_t(length / step) + 1, 1, 1024);
    // The loop includes both ends, so 5 steps test 6 points, and an end point below the ground
    // also counts as cut.
    for (int32_t i = 0; i <= steps; ++i) {
        Vec3 p = from + (to - from) * (float(i) / float(steps));
        if (p.y < terrain->getHeight(p.x, p.z))
            return true;
    }
    return false;
}

// Tells the segment test which objects cannot give cover: the first object with everything
// attached to it, and the second object by itself.
class ExcludeObjects : public world::ObjectExclusionFilter {
public:
    ExcludeObjects(IObject* a, IObject* b) : m_a(a), m_b(b) {}
    bool exclude(IObject* object) override
    {
        // Only the first object is also matched by root. Parts attached to the second one still
        // block the segment unless they are excluded in another way.
        IObject* root = world::getRootParent(object);
        return object == m_a || object == m_b || root == m_a;
    }

private:
    IObject* m_a;
    IObject* m_b;
};

// The share of the soldier's test points seen from the centre.
float soldierExposure(world::TWSoldier& soldier, const Vec3& center, IObject* ignored)
{
    Vec3 points[9];
    int32_t stance = soldier.getStance();
    // The points depend on the stance and are given in the soldier's own frame, so each is moved
    // to world space before testing. The array holds nine, which is the most coverTestPoints may
    // fill.
    int32_t count = coverTestPoints(stance, points);
    const Mat4& frame = soldier.getAbsoluteMatrix();
    // The soldier must not shade himself, and the exploding projectile must not shade him from its
    // own blast.
    ExcludeObjects exclusion(&soldier, ignored);
    int32_t seen = 0;
    for (int32_t i = 0; i < count; ++i) {
        Vec3 point = frame.transformPoint(points[i]);
        // Either the land or an object is enough to hide a point. Without an object manager only
        // the land gives cover.
        if (terrainCuts(center, point))
            continue;
        if (world::objectManager != nullptr &&
            world::objectManager->isSegmentBlocked(center, point - center, nullptr, &exclusion, nullptr))
            continue;
        ++seen;
    }
    return coverExposure(stance, seen);
}

// The object axis most parallel to the offset, turned away from the centre.
Vec3 pushAxis(IObject* object, const Vec3& offset, const Vec3& center)
{
    // With the centre almost on the object there is no direction to compare, so the push follows
    // the ground's normal, or straight up without terrain.
    if (offset.length() < 0.001f) {
        Vec3 normal(0.0f, 1.0f, 0.0f);
        if (geom::terrainBase != nullptr)
            geom::terrainBase->getNormal(center.x, center.z, normal);
        return normal;
    }
    const Mat4& frame = object->getAbsoluteMatrix();
    // The matrix rows are the object's axes. For an unturned object and the offset (-3, 1, 0) the
    // x axis wins with 3 against 1 and 0, and is flipped to (-1, 0, 0) because it points towards
    // the centre.
    Vec3 best = frame.getRow(0);
    float bestDot = std::fabs(dot(best, offset));
    for (int row = 1; row < 3; ++row) {
        Vec3 axis = frame.getRow(row);
        if (std::fabs(dot(axis, offset)) > bestDot) {
            best = axis;
            bestDot = std::fabs(dot(axis, offset));
        }
    }
    return dot(best, offset) < 0.0f ? -best : best;
}

} // namespace

// Carries one explosion's values to each of its targets. It is filled by position in explosion(),
// so the fields and that initialiser must keep the same order.
struct ServerDamage::ExplosionRecord {
    Vec3 center;
    float radius;
    int32_t material;
    float damage;
    int32_t attacker;
    // The armor that this blast leaves unharmed; null spares none.
    IArmor* sparedArmor;
    int32_t attackerTeam;
    int32_t weapon;
    float force;
    // Ignored only as cover in the exposure test; being listed here does not protect the object
    // from damage.
    IObject* ignoredObject;
    // Multiplies the height difference before the distance is taken, so a value below 1 lets the
    // blast reach further up and down.
    float verticalScale;
    // Suppresses the attacker's hit count only; damage and push stay the same.
    bool noStatistics;
};

// Rejects NaN and infinity, which would otherwise spread into the hit points. Only the first case
// is logged; the flag then keeps the log from filling up.
bool ServerDamage::isUsableDamage(float damage)
{
    if (std::isfinite(damage))
        return true;
    if (!m_reportedBadDamage)
        DebugMessage(DTWarning, c_serverDamageSource, __LINE__) << "QXV: damage that is no number dropped";
    m_reportedBadDamage = true;
    return false;
}

// ---- contacts ----

void ServerDamage::handleCollisionDamage(IObject* other, IObject* object, const Vec3* velocity, const Vec3* normal,
                                       const Vec3* relativePosition, int32_t otherMaterial, int32_t ownMaterial)
{
    if (object == nullptr)
        return;
    // Missing vectors get neutral values: no velocity, which makes the contact harmless, and a
    // normal that points straight up.
    Vec3 v = velocity != nullptr ? *velocity : Vec3();
    Vec3 n = normal != nullptr ? *normal : Vec3(0.0f, 1.0f, 0.0f);
    Vec3 offset = relativePosition != nullptr ? *relativePosition : Vec3();
    // Without another object the contact is with the land and hurts the object itself. With one,
    // the object is the attacker and the other takes the damage, so its own material attacks in
    // both calls.
    if (other == nullptr)
        landCollision(object, v, n, offset, ownMaterial, otherMaterial);
    else
        objectCollision(object, other, v, n, ownMaterial, otherMaterial);
}

void ServerDamage::landCollision(IObject* object, const Vec3& velocity, const Vec3& normal, const Vec3& offset,
                               int32_t attack, int32_t defence)
{
    world::TWSoldier* soldier = soldierOf(object);
    float speed = velocity.length();
    if (soldier != nullptr) {
        // Only the speed beyond the limit is kept. A slower soldier leaves here, before the effect
        // is shown.
        speed -= c_soldierSafeSpeed;
        if (speed < 0.0f)
            return;
    }
    float angle = contactAngle(normal, velocity);
    // Shown before the armor is looked at, so objects without an armor still get their effect.
    spawnContactEffect(object, offset, normal, attack, defence, angle);
    IArmor* armor = armorOf(object);
    bool water = attack == c_waterMaterial;
    if (armor == nullptr || (water && !armor->getDamageFromWater()))
        return;
    // Damage grows with the square of the speed: twice the speed gives four times the damage.
    float speedDamageMod = armor->getSpeedMod() * speed * speed;
    float materialMod = materialDamageMod(attack, defence);
    float attackDamage = materialDamage(attack);
    // Grazing contacts fade quickly. An angle of 0.5 leaves 0.25 of the damage in water and 0.125
    // on land.
    float factor = water ? angle * angle : angle * angle * angle;
    float damage;
    if (soldier != nullptr) {
        // The height from which the soldier came down changes the result, and his kit can damp it.
        // The rule returns its own factor, which replaces the one from the angle.
        HeightRule rule = soldierHeightRule(armor->getPeakHeight(), object->getAbsolutePosition().y, factor, speed,
                                            soldier->getKitDamping());
        factor = rule.factor;
        damage = rule.k * rule.k * attackDamage * speedDamageMod * materialMod * factor;
    } else {
        damage = attackDamage * speedDamageMod * materialMod * factor;
    }
    IObject* root = world::getRootParent(object);
    if (water) {
        if (m_host.round().debugDamage)
            DebugMessage(DTInfo, c_serverDamageSource, __LINE__)
                << "QXV: Damage (water) = " << damage << " : attMaterialIndex = " << 1
                << " : defMaterialIndex = " << defence << " : materialDamageMod = " << materialMod;
        // Attacker -1 lets applyDamage credit whoever last hit this armor, and team -1 keeps
        // friendly fire out of it.
        applyDamage(root, damage, -1, -1, -1, Vec3(), -1, false, true);
        return;
    }
    if (m_host.round().debugDamage && speedDamageMod > 0.3f)
        DebugMessage(DTInfo, c_serverDamageSource, __LINE__)
            << "QXV: Damage (land): attMaterialIndex = " << attack << " : defMaterialIndex = " << defence
            << " : damage " << damage << " : attackDamage " << attackDamage << " : angleDamageMode " << factor
            << " : materialDamageMod " << materialMod << " : speedDamageMod " << speedDamageMod;
    // Damage of 1 or less from the land is dropped, so slight bumps cost nothing. Water has no
    // such threshold.
    if (damage > 1.0f)
        applyDamage(root, damage, -1, -1, -1, object->getAbsolutePosition() + offset, attack, false, true);
}

void ServerDamage::objectCollision(IObject* attacker, IObject* object, const Vec3& velocity, const Vec3& normal,
                                 int32_t attack, int32_t defence)
{
    float angle = contactAngle(normal, velocity);
    IArmor* armor = armorOf(object);
    // Something without an armor, or already destroyed, only shows the effect. This comes before
    // the root test, so it also holds for parts of one vehicle.
    if (armor == nullptr || armor->isDestroyed()) {
        spawnContactEffect(object, Vec3(), normal, attack, defence, angle);
        if (m_host.round().debugDamage)
            DebugMessage(DTInfo, c_serverDamageSource, __LINE__) << "QXV: NoDamage (objectVsObject)=  attMaterialIndex = "
                                                         << attack << " : defMaterialIndex = " << defence;
        return;
    }
    // Parts of one vehicle may touch without hurting each other.
    if (world::getRootParent(attacker) == world::getRootParent(object))
        return;

    // Credit: the driver, unless a team mate drove the slower of the two into the other.
    IPlayer* credited = creditedDriver(attacker, m_host.game().clock().seconds());
    int32_t creditedId = credited != nullptr ? credited->getId() : -1;
    int32_t creditedTeam = playerTeam(credited);
    world::IPhysicsNode* bodyA = bodyOf(attacker);
    world::IPhysicsNode* bodyB = bodyOf(object);
    float speedA = 0.0f;
    float speedB = 0.0f;
    Vec3 direction = velocity;
    // Normalising happens inside the condition and only when both bodies exist. If any of this
    // fails, both speeds stay 0 and projected stays false, so the rules that compare speeds are
    // skipped.
    bool projected = bodyA != nullptr && bodyB != nullptr && direction.normalize() == 0;
    if (projected) {
        speedA = dot(bodyA->getVelocity(), direction);
        speedB = dot(bodyB->getVelocity(), direction);
    }
    // Both speeds are measured along the contact's direction. With 2 for the attacker and 10 for
    // the other, the other ran into him, so his driver loses the credit. The -1 then makes
    // applyDamage fall back on the armor's last attacker.
    if (credited != nullptr && rootTeam(attacker) == creditedTeam && projected && speedA < speedB) {
        creditedId = -1;
        creditedTeam = -1;
    }

    float speed = velocity.length();
    world::TWSoldier* soldier = soldierOf(object);
    if (soldier != nullptr) {
        if (speed < c_soldierSafeSpeed)
            return;
        // The soldier's own motion is forgiven up to the safe speed, the other object's counts in
        // full: 12 for him and 3 for the vehicle give 4 + 3 = 7.
        if (projected)
            speed = std::max(0.0f, speedB - c_soldierSafeSpeed) + speedA;
    }
    float angleMod = armor->getAngleMod();
    // angleMod is the share left at a grazing contact, and head-on gives 1. With angleMod 0.4 and
    // an angle of 1/3 the sine is 0.5, so the result is 0.4 + 0.6 * 0.5 = 0.7.
    float angleDamageMod = angleMod + (1.0f - angleMod) * std::sin(angle * c_halfPi);
    float attackDamage = materialDamage(attack);
    float materialMod = materialDamageMod(attack, defence);
    float speedDamageMod = armor->getSpeedMod() * speed * speed;
    float damage;
    if (soldier != nullptr) {
        HeightRule rule = soldierHeightRule(armor->getPeakHeight(), object->getAbsolutePosition().y, angleDamageMod,
                                            speed, soldier->getKitDamping());
        damage = rule.k * rule.k * speedDamageMod * materialMod * attackDamage * rule.factor;
    } else {
        IArmor* attackerArmor = armorOf(attacker);
        // An attacker without an armor counts as 1, leaving the damage unchanged. Soldiers are
        // hurt without this factor.
        float attackerMod = attackerArmor != nullptr ? attackerArmor->getDamageMod() : 1.0f;
        damage = speedDamageMod * attackerMod * materialMod * attackDamage * angleDamageMod;
    }
    if (m_host.round().debugDamage)
        DebugMessage(DTInfo, c_serverDamageSource, __LINE__)
            << "QXV: Damage (objectVsObject) = " << damage << " : attMaterialIndex = " << attack
            << " : defMaterialIndex = " << defence << " : materialDamageMod = " << materialMod
            << " : speedDamageMod " << speedDamageMod << " : attackDamage " << attackDamage;
    // Comes before the threshold, so a bump too light to hurt still shows its effect.
    spawnContactEffect(object, Vec3(), normal, attack, defence, angle);
    if (damage <= 1.0f)
        return;
    // The damage goes to the armor's owner, which may be another object than the part touched.
    // Weapon -1 means that no hit is indicated or counted for a collision.
    applyDamage(armor->getOwner(), damage, creditedId, creditedTeam, -1, Vec3(), defence, true, true);
}

void ServerDamage::handleProjectileDamage(IObject* projectileObject, IObject* other, const Vec3* velocity,
                                        const Vec3* normal, const Vec3* relativePosition, int32_t ownMaterial,
                                        int32_t otherMaterial)
{
    auto* projectile = dynamic_cast<world::Projectile*>(projectileObject);
    if (projectile == nullptr)
        return;
    world::ProjectileTemplate* t = projectile->projectileTemplate();
    Vec3 v = velocity != nullptr ? *velocity : Vec3();
    Vec3 n = normal != nullptr ? *normal : Vec3(0.0f, 1.0f, 0.0f);
    Vec3 offset = relativePosition != nullptr ? *relativePosition : Vec3();
    const Vec3 contact = projectile->getAbsolutePosition() + offset;
    // Damage type 1 with a collision effect explodes where it hits.
    bool detonatesOnImpact = t->m_damageType == 1 && t->m_hasCollisionEffect;
    // The centre is moved 0.1 off the surface along the normal, since the cover tests start from
    // it. Both branches below call this last, after the direct hit has been dealt with.
    auto impactExplosion = [&] {
        explosion(contact + n * 0.1f, t->m_radius, t->m_material2, materialDamage(t->m_material2),
                  projectile->getOwnerPlayer(), nullptr, projectile->getShooterTeam(), projectile->getWeaponKind(),
                  t->m_forceOnExplosion, projectile, t->m_yModOnExplosion, projectile->isTeamKillWindowOpen(), false);
    };

    IArmor* armor = armorOf(other);
    // Null here means the land. With nothing left to damage, the hit still shows its effect, is
    // reported to the AI and may still explode.
    if (other == nullptr || armor == nullptr || armor->isDestroyed()) {
        spawnContactEffect(projectile, offset, n, ownMaterial, otherMaterial,
                           other == nullptr ? 1.0f : contactAngle(n, v));
        if (m_host.round().debugDamage)
            DebugMessage(DTInfo, c_serverDamageSource, __LINE__)
                << (other == nullptr ? "QXV: NoDamage (ProjectileVsLand)=  attMaterialIndex = "
                                     : "QXV: NoDamage (ProjectileVsObject)=  attMaterialIndex = ")
                << ownMaterial << " : defMaterialIndex = " << otherMaterial;
        addDebugLine(projectile->getStartPosition(), contact, false);
        if (IAICollisionHandler* handler = IAICollisionHandler::getInstance())
            handler->onProjectileHit(projectile, other, otherMaterial);
        if (detonatesOnImpact)
            impactExplosion();
        return;
    }
    // A projectile that touches a live armor of its own root vehicle has no effect at all: no
    // damage, no report and no explosion.
    if (world::getRootParent(other) == world::getRootParent(projectile))
        return;
    // Before the damage: a bot that is hit is still the one sitting in the object.
    if (IAICollisionHandler* handler = IAICollisionHandler::getInstance())
        handler->onProjectileHit(projectile, other, otherMaterial);
    float angle = contactAngle(n, v);
    float angleMod = armor->getAngleMod();
    float angleDamageMod = angleMod + (1.0f - angleMod) * std::sin(angle * c_halfPi);
    float materialMod = materialDamageMod(ownMaterial, otherMaterial);
    float attackDamage = materialDamage(ownMaterial);
    // The flight between distToStartLoseDamage and distToMinDamage lowers the damage to minDamage of it.
    float flown = projectile->getStartPosition().distance(contact);
    // With a loss starting at 100, ending at 300 and minDamage 0.4, a flight of 200 has share 0.5
    // and keeps 1 - 0.5 * 0.6 = 0.7 of the damage. Beyond 300 it stays at 0.4. The test for a
    // positive span avoids dividing by zero.
    float span = t->m_distToMinDamage - t->m_distToStartLoseDamage;
    if (flown > t->m_distToStartLoseDamage && span > 0.0f) {
        float share = std::min((flown - t->m_distToStartLoseDamage) / span, 1.0f);
        attackDamage *= 1.0f - share * (1.0f - t->m_minDamage);
    }
    float damage = attackDamage * materialMod * angleDamageMod;
    addDebugLine(projectile->getStartPosition(), contact, true);
    if (m_host.round().debugDamage)
        DebugMessage(DTInfo, c_serverDamageSource, __LINE__)
            << "QXV: Damage (projectileVsObject)= " << damage << " : attMaterialIndex = " << ownMaterial
            << " : defMaterialIndex = " << otherMaterial << " : materialDamageMod = " << materialMod
            << " : angleDamageMod " << angleDamageMod << " : attackDamage " << attackDamage;
    // Direct hits count from 0.01 up, far below the 1 that collisions need, so weak weapons still
    // add up.
    if (damage > 0.01f)
        applyDamage(armor->getOwner(), damage, projectile->getOwnerPlayer(), projectile->getShooterTeam(),
                    projectile->getWeaponKind(), projectile->getStartPosition(), otherMaterial, true,
                    projectile->isTeamKillWindowOpen());
    // The direct damage is already done, while the blast's damage only joins the queue. A target
    // killed by the hit therefore takes nothing more from it.
    if (detonatesOnImpact)
        impactExplosion();
}

void ServerDamage::addDebugLine(const Vec3& from, const Vec3& to, bool damaged)
{
    if (!m_host.round().drawDebug)
        return;
    // The three lists grow and are cleared together; one index describes one line, and
    // drawDebugLines relies on their equal length.
    m_debugLineStarts.push_back(from);
    m_debugLineEnds.push_back(to);
    m_debugLineColours.push_back(damaged ? c_colourDamage : c_colourNoDamage);
}

void ServerDamage::drawDebugLines()
{
    // The renderer is made at the first draw, so a server that never draws needs none. Drawing
    // does not use up the lines: each call draws everything since the last clear.
    if (m_debugLineRenderer == nullptr)
        m_debugLineRenderer = std::make_unique<rend::LineRenderer>(c_debugLineCapacity, false);
    for (size_t i = 0; i < m_debugLineColours.size(); ++i)
        m_debugLineRenderer->drawLine(m_debugLineStarts[i], m_debugLineEnds[i], m_debugLineColours[i]);
}

// Besides emptying the line lists this also restocks the supply depots, so a call during play
// changes the game and not only the debug view.
void ServerDamage::clearDebugLines()
{
    m_debugLineStarts.clear();
    m_debugLineEnds.clear();
    m_debugLineColours.clear();
    if (world::objectManager == nullptr)
        return;
    // Every depot starts again with its full stocks.
    for (const auto& [id, depot] : world::objectManager->getSupplyDepots()) {
        if (depot == nullptr)
            DebugMessage(DTWarning, c_serverDamageSource, __LINE__) << "QXV: NULL ptr!!?!?!";
        else if (depot->getTemplate() == nullptr)
            DebugMessage(DTWarning, c_serverDamageSource, __LINE__) << "QXV: object without template!?!?!";
        else if (!world::hasTemplateClass(depot, world::c_templateClassSupplyDepot))
            DebugMessage(DTWarning, c_serverDamageSource, __LINE__) << "QXV: object that are not a supplyDepot!!!";
        else if (auto* supplies = dynamic_cast<world::SupplyDepot*>(depot))
            supplies->reset();
    }
}

// ---- explosions ----

void ServerDamage::explosion(const Vec3& center, float radius, int32_t material, float damage, int32_t attacker,
                           IArmor* sparedArmor, int32_t attackerTeam, int32_t weapon, float force,
                           IObject* ignoredObject, float verticalScale, bool, bool noStatistics)
{
    // A radius that is not positive reaches nothing (and would divide by zero).
    if (!(radius > 0.0f) || world::objectManager == nullptr || !isUsableDamage(damage))
        return;
    ExplosionRecord blast{center, radius, material,      damage,        attacker,      sparedArmor,
                          attackerTeam, weapon, force, ignoredObject, verticalScale, noStatistics};
    // The targets are gathered completely before any is hit. A child can be found both by the
    // sphere query and through its parent, and the set keeps it from being damaged twice.
    world::ObjectList found;
    world::objectManager->getObjectsInSphere(center, radius, found, nullptr);
    std::vector<IObject*> targets;
    std::set<IObject*> taken;
    // Each object with an armor of its own, and each such child of it, once.
    auto take = [&](IObject* object) {
        if (object->getComponent(world::c_iidArmor, world::c_iidArmor) != nullptr && taken.insert(object).second)
            targets.push_back(object);
    };
    for (IObject* object : found) {
        take(object);
        // Goes one level down only; a deeper part is hit only if the sphere query finds it or its
        // direct parent.
        for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
            take(child);
    }
    for (IObject* object : targets)
        explodeOn(object, blast);
}

void ServerDamage::explodeOn(IObject* object, const ExplosionRecord& blast)
{
    // Only soldiers can take cover. Any other object is fully exposed, and a soldier with no
    // visible point escapes both damage and push.
    float exposure = 1.0f;
    world::TWSoldier* soldier = soldierOf(object);
    if (soldier != nullptr) {
        exposure = soldierExposure(*soldier, blast.center, blast.ignoredObject);
        if (exposure <= 0.0f)
            return;
    }
    IArmor* armor = armorOf(object);
    if (armor == nullptr || armor == blast.sparedArmor)
        return;
    // With a vertical scale of 0.5 a height difference of 4 counts as 2. The scaled offset serves
    // the distance as well as the push.
    Vec3 offset = object->getAbsolutePosition() - blast.center;
    offset.y *= blast.verticalScale;
    float dist = offset.length();
    // The distance runs to the object's position, so something the query found by its extent can
    // still drop out here. It also keeps dist / radius below 1 further down.
    if (dist >= blast.radius)
        return;
    float falloff = explosionFalloff(blast.radius, dist);
    auto* simple = dynamic_cast<world::SimpleObject*>(object);
    // A SimpleObject brings its own material; for other objects the armor's contact material is
    // used.
    int32_t objectMaterial = simple != nullptr ? simple->getMaterial() : armor->getContactMaterial();
    float materialMod = materialDamageMod(blast.material, objectMaterial);
    float damage = falloff * materialMod * exposure * blast.damage;
    float dealt = friendlyFireDamage(object, damage, blast.attackerTeam, true);
    // Written this way so that NaN is refused too. Leaving here also skips the push: whoever takes
    // no damage, say through friendly fire set to 0, is not thrown either.
    if (!(dealt > 0.0f))
        return;

    world::IPhysicsNode* body = bodyOf(object);
    // The mass is divided by below, so a body without a positive mass is not pushed.
    if (body != nullptr && body->getMass() > 0.0f) {
        // Falloff plays no part in the force. A blast force of 200 with radius 10, exposure 0.5
        // and a modifier of 1 gives 10.
        float force = armor->getExplosionForceMod() * exposure * (1.0f / blast.radius) * blast.force;
        bool push = true;
        Vec3 direction = pushAxis(object, offset, blast.center);
        if (soldier != nullptr) {
            // This ratio is the friendly fire share, so a team mate is thrown as weakly as he is
            // hurt. The damage cannot be 0 here, since dealt is above 0.
            force *= dealt / damage;
            if ((soldier->getNetworkFlags() & world::SMFOnGround) != 0)
                force *= 0.1f;
            // At distance 3 of radius 10 the share is 0.3, so a push strength of 2 adds a lift of
            // 1.4. Beyond the range share from the round's settings a soldier is not pushed at
            // all.
            float share = dist / blast.radius;
            push = share <= m_host.round().soldierPushRangeShare;
            direction += Vec3(0.0f, (1.0f - share) * m_host.round().soldierPushStrength, 0.0f);
        }
        // Capped after the soldier's adjustments, so the limit holds for the force really used.
        force = std::min(force, armor->getExplosionForceMax());
        if (push && direction.normalize() == 0) {
            // Adding two unit vectors and normalising again gives the direction halfway between
            // the object's axis and the line away from the centre. If the offset is zero, the axis
            // alone decides.
            Vec3 away = offset;
            if (away.normalize() == 0)
                direction += away;
            if (direction.normalize() == 0 && force > 0.0f) {
                // The push acts on the side facing the blast. At distance 10 with a bounding
                // radius of 2 the point lies 2 from the object, towards the centre; if the centre
                // is inside that radius, it is used itself.
                Vec3 point = blast.center;
                float bound = object->getBoundingRadius();
                if (dist > bound && dist > 0.0f)
                    point = object->getAbsolutePosition() - offset * (bound / dist);
                // Dividing by the mass turns the force into a change of speed: 100 on a mass of 50
                // adds 2.
                body->addVelocityAtPoint(point, direction * (force / body->getMass()));
            }
        }
        if (soldier != nullptr)
            soldier->setExplosionTime();
    }
    if (m_host.round().debugDamage)
        DebugMessage(DTInfo, c_serverDamageSource, __LINE__)
            << "QXV: ExplosionDamage = " << dealt << " = " << damage << " * " << falloff << " * " << materialMod
            << " (" << blast.radius << " " << blast.material << " " << objectMaterial << ")";
    // Stores the id and not the pointer, because the object may be gone by the time the entry is
    // applied.
    m_pendingDestructions[m_pendingFill].push_back(
        {object->getId(), dealt, blast.attacker, blast.attackerTeam, blast.weapon, blast.center});
    // Counted at the blast, once for each enemy object hit, not when the damage is applied. Hits
    // on the attacker's own team are left out.
    if (rootTeam(object) != blast.attackerTeam && !blast.noStatistics && blast.weapon > 0)
        countHit(m_host.game().getPlayer(blast.attacker), blast.weapon);
}

void ServerDamage::applyPendingDestructions()
{
    // m_pendingFill names the buffer that explosions write to, and the other one is due. Damage
    // queued while buffer 0 fills stays there during the next call, which takes buffer 1, and is
    // applied by the call after it.
    int32_t due = 1 - m_pendingFill;
    // Damage may set off further explosions: they fill the other buffer.
    std::vector<PendingDestruction> entries;
    // The swap empties the member before the loop starts. New explosions can then append to it
    // without disturbing the list being walked.
    entries.swap(m_pendingDestructions[due]);
    m_pendingFill = due;
    for (const PendingDestruction& entry : entries) {
        IObject* object = world::objectManager != nullptr ? world::objectManager->getObjectById(entry.objectId)
                                                          : nullptr;
        // An object removed since the blast is skipped. The rest goes to damageObject and not to
        // applyDamage, because explodeOn has already scaled friendly fire and it would otherwise
        // count twice.
        if (object != nullptr)
            damageObject(object, entry.damage, entry.attacker, entry.attackerTeam, entry.weapon, entry.position, -1,
                         true, true, true);
    }
}

size_t ServerDamage::getPendingDestructionCount() const
{
    // Includes entries that are not due yet, so 0 means that no explosion damage is waiting in
    // either buffer.
    return m_pendingDestructions[0].size() + m_pendingDestructions[1].size();
}

// ---- damage ----

float ServerDamage::friendlyFireDamage(IObject* object, float damage, int32_t attackerTeam, bool splash)
{
    IObject* root = object != nullptr ? world::getRootParent(object) : nullptr;
    // God mode spares whatever the local player sits in. It is tested before the teams, so it also
    // covers falls and water, which come with team -1.
    if (m_host.round().godMode) {
        IPlayer* local = localPlayer();
        if (local != nullptr && local->getVehicle() != nullptr && world::getRootParent(local->getVehicle()) == root)
            return 0.0f;
    }
    // Only teams 1 and 2 know friendly fire. Any other value, such as -1 for damage without an
    // attacker, passes in full.
    if (attackerTeam != 1 && attackerTeam != 2)
        return damage;
    if (root == nullptr || root->getTeam() != attackerTeam)
        return damage;
    // The root decides which share applies, so hitting a vehicle's part uses the vehicle share.
    // With a share of 0.5 a hit of 40 becomes 20.
    if (soldierOf(root) != nullptr)
        return damage * (splash ? m_host.round().soldierFriendlyFireOnSplash : m_host.round().soldierFriendlyFire);
    return damage * (splash ? m_host.round().vehicleFriendlyFireOnSplash : m_host.round().vehicleFriendlyFire);
}

// The result tells whether the hit was indicated to the attacker, not whether damage was done.
// Outside a round in play nothing happens.
bool ServerDamage::applyDamage(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                             const Vec3& position, int32_t value, bool kickBackAllowed, bool teamKillsCount)
{
    if (m_host.getRoundState() != ServerHost::c_roundStatePlaying || !isUsableDamage(damage))
        return false;
    IArmor* armor = armorOf(object);
    if (armor == nullptr)
        return false;
    bool indicated = false;
    // A vehicle that crashes after being shot is thus credited to the last player who hit it, with
    // his weapon.
    if (attacker == -1) {
        attacker = armor->getAttacker();
        weapon = armor->getAttackerWeapon();
    } else {
        const ServerSettings* settings =
            getGameApplication() != nullptr ? &getGameApplication()->getServerSettings() : nullptr;
        // Without a game application there are no settings, and the indication is on.
        bool hitIndication = settings == nullptr || settings->hitIndication;
        // Objects of team 0 give no indication, so shooting at unowned things does not look like
        // hitting an enemy.
        if (hitIndication && weapon >= 0 && rootTeam(object) != 0) {
            IPlayer* attackerPlayer = m_host.game().getPlayer(attacker);
            hitIndicator(0, attackerPlayer);
            countHit(attackerPlayer, weapon);
            indicated = true;
        }
    }
    float dealt = friendlyFireDamage(object, damage, attackerTeam, false);
    damageObject(object, dealt, attacker, attackerTeam, weapon, position, value, false, kickBackAllowed,
                 teamKillsCount);
    return indicated;
}

void ServerDamage::logDestroyVehicle(IObject* object, IPlayer* attacker)
{
    IGameApplication* app = getGameApplication();
    EventLogger* log = app != nullptr ? app->getEventLogger() : nullptr;
    // With no logger, or a closed one, destruction goes unrecorded; the event itself must be
    // begun, filled and ended in this order.
    if (log == nullptr || !log->isOpen())
        return;
    log->beginEvent("destroyVehicle", attacker);
    log->addEventParam("vehicle", world::templateNameOf(object));
    log->addEventParam("vehicle_pos", object->getAbsolutePosition());
    log->endEvent();
}

// Both applyDamage and the explosion queue end here, with friendly fire already scaled. A negative
// damage repairs instead of hurting.
void ServerDamage::damageObject(IObject* object, float damage, int32_t attacker, int32_t attackerTeam, int32_t weapon,
                              const Vec3& position, int32_t value, bool splash, bool kickBackAllowed,
                              bool teamKillsCount)
{
    IArmor* armor = armorOf(object);
    if (armor == nullptr || armor->isDestroyed() || !isUsableDamage(damage))
        return;
    IPlayer* attackerPlayer = attacker >= 0 ? m_host.game().getPlayer(attacker) : nullptr;
    // Only a known player replaces the remembered attacker. A fall or a dip in water leaves the
    // earlier one in place, which keeps his credit alive.
    if (attackerPlayer != nullptr) {
        armor->setAttacker(attacker);
        armor->setAttackerWeapon(weapon);
        armor->setTeamKillFlag(teamKillsCount);
    }
    Vec3 offset = position - world::getRootParent(object)->getAbsolutePosition();
    armor->setHitOffset(offset.x, offset.y, offset.z);
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    if (objectTemplate == nullptr || objectTemplate->queryImplementation(world::SimpleObjectTemplate::c_classId) == nullptr)
        return;
    // Both this and the destroyed flag must be worked out before the hit points change, since the
    // occupants are handled only afterwards.
    float intensity = hitIntensity(damage, armor->getMaxHitPoints());
    // The tolerance absorbs rounding: 50 hit points less 49.9995 leave 0.0005, which counts as
    // destroyed.
    bool destroyed = armor->getHitPoints() - damage < 0.001f;
    if (destroyed)
        logDestroyVehicle(object, attackerPlayer);

    // The armor takes the damage before the crew dies: a death that hurts
    // the same armor again then finds it destroyed, and nothing counts twice.
    if (world::TWSoldier* soldier = soldierOf(object))
        soldier->handleDamage(damage);
    else if (auto* simple = dynamic_cast<world::SimpleObject*>(object))
        simple->changeHitPoints(-damage);
    else if (damage > 0.0f)
        armor->takeDamage(damage);
    else
        armor->repair(-damage);

    bool friendly = false;
    damageOccupants(object, attackerPlayer, attackerTeam, weapon, position, value, destroyed, intensity,
                    teamKillsCount, friendly);
    // The AI hears only of damage by a known player with a weapon, so collisions and falls without
    // a recorded weapon are not reported.
    if (attackerPlayer != nullptr && weapon >= 0)
        if (IAICollisionHandler* handler = IAICollisionHandler::getInstance())
            handler->onDamage(object, damage, attacker, weapon);
    if (attackerPlayer == nullptr || !friendly || !kickBackAllowed)
        return;
    // Friendly damage kicks back at the attacker's own soldier.
    float kick = damage * (splash ? m_host.round().kickBackOnSplash : m_host.round().kickBack);
    IObject* own = attackerPlayer->getVehicle();
    // With a kickBack of 0.5 a hit of 30 costs the attacker 15. The object just hit is left out,
    // and passing false for kickBackAllowed keeps the kick from causing another one.
    if (kick > 0.01f && own != nullptr && own != object)
        applyDamage(own, kick, -1, -1, -1, Vec3(), -1, false, true);
}

void ServerDamage::damageOccupants(IObject* object, IPlayer* attacker, int32_t attackerTeam, int32_t weapon,
                                 const Vec3& position, int32_t value, bool destroyed, float intensity,
                                 bool teamKillsCount, bool& friendly)
{
    // The list is a copy, so a death that moves a player out of his vehicle does not disturb the
    // loop.
    for (IPlayer* occupant : occupantsOf(object)) {
        if (destroyed && playerAlive(occupant)) {
            if (attacker == nullptr) {
                // A death without an attacker scores for nobody. noMessage is false here and for
                // team kills, and true only where a kill was scored for an enemy.
                killFromDamage(occupant, false);
            } else if (playerTeam(occupant) == attackerTeam) {
                teamKill(attacker, occupant, weapon, value, teamKillsCount);
                killFromDamage(occupant, false);
            } else {
                m_host.score().scoreEvent(attacker, world::STKill, occupant, weapon, value);
                killFromDamage(occupant, true);
            }
            followAttackerWithDeathCamera(occupant, attacker);
        }
        // A dead occupant leaves the wreck with the vehicle rules.
        indicateHitDirection(occupant, hitSector(object->getAbsoluteMatrix(), position), intensity);
        // Set by any hit on a team mate, not only by a deadly one, and never by the attacker
        // sitting in the damaged object himself.
        if (attacker != nullptr && occupant != attacker && playerTeam(occupant) == attackerTeam)
            friendly = true;
    }
}

void ServerDamage::teamKill(IPlayer* attacker, IPlayer* victim, int32_t weapon, int32_t value, bool teamKillsCount)
{
    // The flag governs only the score event; the record and the counts below do not depend on it.
    if (teamKillsCount)
        m_host.score().scoreEvent(attacker, world::STTK, victim, weapon, value);
    TWPlayer* killer = TWPlayer::from(attacker);
    TWPlayer* dead = TWPlayer::from(victim);
    // Bots on either side, a player who kills himself and the player on this machine are exempt
    // from the penalties below.
    if (killer == nullptr || dead == nullptr || killer == dead || killer->isAi() || dead->isAi() ||
        attacker == localPlayer())
        return;
    constexpr int32_t c_spawnPenaltyMark = 0x100;
    // The low byte holds the killer's id and 0x100 marks the entry: id 5 is stored as 0x105. The
    // mark also keeps id 0 from looking like an empty value.
    dead->game().lastTeamKiller = (killer->getId() & 0xFF) | c_spawnPenaltyMark;
    // In punish mode the killer is only noted with his victim here, and the counts stay as they
    // are.
    if (m_host.round().tkPunishMode)
        return;
    ++killer->game().teamKillPenaltyCount;
    ++killer->game().teamKillCount;
    // A limit of 0 turns this off. With a limit of 3 the third team kill brings the killer's own
    // death; banTeamKillerOnLeave compares the same count with the same limit.
    if (m_host.round().nrOfTKToKick != 0.0f && m_host.round().nrOfTKToKick <= float(killer->game().teamKillCount))
        killFromDamage(attacker, false);
}

// Every death caused in this part passes through this hook, so the rules for dying stay outside
// the damage code.
void ServerDamage::killFromDamage(IPlayer* player, bool noMessage) { m_hooks.killPlayer(player, noMessage); }

ServerDamage::ServerDamage(ServerHost& host) : ServerPart(host) {}

// Defined here, where LineRenderer is a complete type, as a unique_ptr needs when it destroys its
// object.
ServerDamage::~ServerDamage() = default;

} // namespace tovi::tw

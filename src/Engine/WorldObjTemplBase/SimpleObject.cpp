/*
 * Assembles a world object from what its template switches on (physics, collision response,
 * decals, geometry, armor, AI, sound, portals) and takes it from damage to removal. Contacts reach
 * handleCollision, which passes them to the contact damage service; the armor sends events while
 * it changes its hit points, and these set the damaged and destroyed flags. The group update
 * drives the object's own armor and, once the destroyed flag is set, a timer that fades, resets or
 * removes the object. The destructor takes the components off again and leaves the portal manager.
 */
#include "Engine/WorldObjTemplBase/SimpleObject.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/IArmor.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/World/IDecalManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IGeometryAlpha.h"
#include "Engine/World/IPortalManager.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObjTemplBase/TemplateSettings.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::world {

namespace {

const char* const c_simpleObjectSource = "Engine\\WorldObjTemplBase\\SimpleObject";

// Update flag under which the group update leaves the death timer alone.
constexpr uint32_t c_updateFlagNoDeathTimer = 0x4;
// Materials of contacts that destroy outright and that never damage.
constexpr int32_t c_materialDestroying = 99;
constexpr int32_t c_materialHarmless = 37;
constexpr float c_destroyingDamage = 1e10f;

// An unchecked cast: the argument must be null or a component fetched as armor.
IArmor* asArmor(IBase* component) { return static_cast<IArmor*>(component); }

bool isGameServer() { return getGameServer() != nullptr; }

void appendVec3(std::string& out, const Vec3* v)
{
    if (v != nullptr)
        ConsoleType<Vec3>::format(out, *v);
}

bool isNumber(const Vec3& v) { return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z); }

// Objects join the portal manager only on levels the game runs with AI.
IPortalManager* portalsOnAiLevel()
{
    IGame* game = getCurrentGame();
    return game != nullptr && game->isAiLevel() ? portalManager : nullptr;
}

} // namespace

// The state starts from the template, so a template marked destroyed makes an object that is a
// wreck from the start, with both damage flags set and the death timer at its full time.
SimpleObject::SimpleObject(SimpleObjectTemplate* objectTemplate)
    : PlayerObject(objectTemplate), m_material(objectTemplate->m_material), m_destroyed(objectTemplate->m_destroyed),
      m_criticallyDamaged(objectTemplate->m_destroyed), m_deathTimer(objectTemplate->m_timeToLiveAfterDeath)
{
    SimpleObjectTemplate& t = *objectTemplate;
    if (t.hasFeature(SOFIsBundable))
        t.createPhysicsNodeComponent(this);
    else
        t.setPhysicsComponent(this);
    m_physicsFrequency = t.m_physicsFrequency;
    if (t.hasFeature(SOFHasCollisionPhysics))
        setFlags(OFCollidable, 0);
    t.createResponseComponent(this);
    if (t.hasFeature(SOFHasDynamicShadow))
        setFlags(OFHasDynamicShadow, 0);
    // Without a decal manager (a server, a test) the object goes without a set.
    if (t.hasFeature(SOFHasDecalEmitter) && decalManager != nullptr)
        if (IDecalSet* set = decalManager->createDecalSet())
            setComponent(c_iidDecalEmitter, set);
    if (!t.m_geometry.empty())
        createGeometry(t.m_geometry);
    // The death timer and the armor both run in updateInGroup, so an object with either has to be
    // in the update list.
    if (t.m_destroyed)
        setFlags(OFInUpdateList, 0);
    if (t.m_hasArmor) {
        setFlags(OFInUpdateList, 0);
        t.createArmorComponent(this);
    }
    if (!t.m_aiTemplate.empty())
        createAiComponent(t.m_aiTemplate);
    createSound(objectTemplate);
    if (t.m_isPortalPassing)
        if (IPortalManager* portals = portalsOnAiLevel())
            portals->addObject(this, t.m_portalPassingPosition);
}

SimpleObject::~SimpleObject()
{
    // Components are removed through the template, so it must outlive its objects.
    SimpleObjectTemplate* t = simpleTemplate();
    t->removeResponseComponent(this);
    t->removePhysicsNodeComponent(this);
    if (m_aiObject != nullptr)
        DebugMessage(DTDebug, c_simpleObjectSource, __LINE__) << "vuq: removing the AIObject component of a SimpleObject";
    removeAiComponents();
    m_soundObject.reset();
    unregisterFromPortals();
}

void SimpleObject::createGeometry(const std::string& name)
{
    if (object_setGeometry(this, name))
        return;
    DebugMessage(DTWarning, c_simpleObjectSource, __LINE__) << "Couldn't create geometry \"" << name
                                                << "\" when creating object of template \"" << templateName() << "\"";
}

void SimpleObject::createAiComponent(const std::string& name)
{
    IGame* game = getCurrentGame();
    if (game == nullptr || !game->isAiLevel() || aiMain == nullptr)
        return;
    uint32_t iid = 0;
    // The call reports through iid which kind it made. An iid that is neither of the two handled
    // ones is logged as an unknown template, while a known iid with a null component means that
    // the creation itself failed.
    IBase* component = aiMain->createAIComponent(name, this, iid);
    if (iid == c_iidAIObject) {
        if (component == nullptr) {
            DebugMessage(DTAssert, c_simpleObjectSource, __LINE__, "aiObject")
                << "Failed to create aiobject component from template: " << name;
            return;
        }
        // Stored first and released after, so that the component is held throughout; the release
        // gives up the reference that came with the creation.
        setComponent(c_iidAIObject, component);
        const int count = component->release();
        DebugMessage(DTDebug, c_simpleObjectSource, __LINE__) << "after setting the AI object; rc = " << count;
    } else if (iid == c_iidAIWeapon) {
        if (component == nullptr) {
            DebugMessage(DTAssert, c_simpleObjectSource, __LINE__, "weapon")
                << "Failed to create weapon component from template: " << name;
            return;
        }
        setComponent(c_iidAIWeapon, component);
        component->release();
    } else {
        DebugMessage(DTAssert, c_simpleObjectSource, __LINE__, "false")
            << "Ai related template '" << name << "' doesn't exist";
    }
}

void SimpleObject::removeAiComponents()
{
    setComponent(c_iidAIWeapon, nullptr);
    setComponent(c_iidAIObject, nullptr);
}

void SimpleObject::init()
{
    PlayerObject::init();
    // A player control object activates its AI object itself.
    if (queryInterface(c_iidPlayerControlObject) == nullptr)
        initAiObject();
    // Only an object without a parent becomes a sector, and only when its portal mesh has at least
    // one portal.
    if (m_parent == nullptr)
        if (IPortalManager* portals = portalsOnAiLevel()) {
            auto* mesh = static_cast<IPortalMesh*>(findPortalMesh(this));
            if (mesh != nullptr && mesh->getPortalCount() > 0)
                portals->addSector(this);
        }
    if (aiMain != nullptr)
        if (IBase* weapon = getComponent(c_iidAIWeapon, c_iidAIWeapon))
            aiMain->initAIComponent(weapon, c_iidAIWeapon);
}

void SimpleObject::initAiObject()
{
    if (aiMain != nullptr)
        if (IBase* aiObject = getComponent(c_iidAIObject, c_iidAIObject))
            aiMain->initAIComponent(aiObject, c_iidAIObject);
}

void SimpleObject::refreshRootAiObject()
{
    if (aiMain == nullptr)
        return;
    IObject* root = getRootParent(this);
    if (IBase* aiObject = root != nullptr ? root->getComponent(c_iidAIObject, c_iidAIObject) : nullptr)
        aiMain->refreshAIComponent(aiObject);
}

void SimpleObject::tellAiSide(IObject* object, int32_t side)
{
    if (aiMain != nullptr && object != nullptr)
        if (IBase* aiObject = object->getComponent(c_iidAIObject, c_iidAIObject))
            aiMain->setAIComponentSide(aiObject, side);
}

void SimpleObject::createNetworkable()
{
    if (!world::createNetworkable(this, c_classIdSimpleObjectNetworkable))
        DebugMessage(DTDebug, c_simpleObjectSource, __LINE__) << "Failed to create SimpleObject networkable";
}

void SimpleObject::changeHitPoints(float delta)
{
    IArmor* armor = asArmor(findArmor(static_cast<IObject*>(this)));
    if (armor == nullptr)
        return;
    // The sign picks the direction: 25 repairs by 25, -25 becomes damage of 25. A delta of 0 also
    // goes to takeDamage.
    if (delta > 0.0f)
        armor->repair(delta);
    else
        armor->takeDamage(-delta);
}

void SimpleObject::unregisterFromPortals()
{
    // Whatever carries a portal component was registered: it leaves the
    // manager even when the level's AI setting has changed since, so that
    // the manager keeps no object that is gone.
    if (portalManager == nullptr)
        return;
    if (getComponent(c_iidPortalPassingComponent, c_iidPortalPassingComponent) != nullptr)
        portalManager->removeObject(this);
    if (getComponent(c_iidSectorComponent, c_iidSectorComponent) != nullptr)
        portalManager->removeSector(this);
}

// ---- Death timer ----

void SimpleObject::updateInGroup(float dt, uint32_t updateFlags)
{
    // Under this flag the armor goes without its update as well, since the return comes before it.
    if ((updateFlags & c_updateFlagNoDeathTimer) != 0)
        return;
    // Only armor on the object itself is driven here. When its update returns false, the death
    // timer is left alone for this round.
    IArmor* ownArmor = asArmor(getComponent(c_iidArmor, c_iidArmor));
    if (ownArmor != nullptr && !ownArmor->update(dt))
        return;
    runDeathTimer(dt, ownArmor);
}

void SimpleObject::runDeathTimer(float dt, IArmor* ownArmor)
{
    SimpleObjectTemplate& t = *simpleTemplate();
    if ((m_parent != nullptr && ownArmor == nullptr) || !m_destroyed || t.m_stayAsDestroyed)
        return;
    // The timer starts on the update after the destruction.
    if (!m_deathTimerArmed) {
        m_deathTimerArmed = true;
        return;
    }
    // A client leaves networked objects to the server's removal.
    if (!isGameServer() && m_networkable != nullptr)
        return;
    auto* removal = queryInterfaceAs<IObjectRemoval>(getCurrentGame());
    // A timer already below 0 can come from a negative time to live in the template or from the
    // reset without armor below. Nothing of the object is used after destroyObjects, as the object
    // may be gone by then.
    if (m_deathTimer < 0.0f) {
        if (removal != nullptr)
            removal->destroyObjects(this);
        return;
    }
    // With 2 seconds to live and a dt of 0.5, the first update only arms, the next four bring the
    // timer to 0, which is not yet below 0, and the sixth acts.
    m_deathTimer -= dt;
    if (m_deathTimer < 0.0f) {
        if (!t.m_resetWhenRemoved) {
            if (removal != nullptr)
                removal->destroyObjects(this);
            return;
        }
        // A reset needs armor to refill. Without it the timer stays below 0 and the next update
        // takes the removal branch above. Disarming gives the next destruction its arming update
        // and full time again.
        if (ownArmor != nullptr) {
            ownArmor->setHitPoints(ownArmor->getMaxHitPoints());
            m_deathTimerArmed = false;
            m_destroyed = false;
            m_criticallyDamaged = false;
            m_deathTimer = t.m_timeToLiveAfterDeath;
        }
    }
    if (t.m_fadeAtTimeToLiveAfterDeath)
        fade();
}

void SimpleObject::fade()
{
    SimpleObjectTemplate& t = *simpleTemplate();
    // The span is the time left when fading starts: with 10 seconds to live and a start after 4 it
    // is 6, so nothing changes until the timer drops below 6. At 3 seconds left alpha is 0.5, and
    // 127.5 is cut to level 127. With such a span, a timer at or below 0 writes no level.
    float span = t.m_timeToLiveAfterDeath - t.m_timeToStartFadeAfterDeath;
    if (!(span > m_deathTimer && m_deathTimer / span > 0.0f))
        return;
    float alpha = std::min(m_deathTimer / span, 1.0f);
    // The LOD child is read as the drawing would choose it.
    lodDistanceSelectionEnabled = 1;
    geom::IGeometryInstance* target = geom::meshAlphaOf(fadingGeometry());
    // Switched off before the null test, so that the early return cannot leave this global on.
    lodDistanceSelectionEnabled = 0;
    if (target == nullptr)
        return;
    auto level = static_cast<uint8_t>(std::clamp(alpha * 255.0f, 0.0f, 255.0f));
    target->setAlpha(level);
    m_fadeLevel = level;
}

IBase* SimpleObject::fadingGeometry()
{
    // With a LOD child, that child's first child is faded. Otherwise the object's own geometry is,
    // but only for a root; a part without a LOD child gives null and does not fade.
    if (IObject* lod = findChildByTemplateType(this, c_templateClassLodObject, c_templateClassPlayerControlObject))
        return findObjectGeometry(lod->getFirstChild());
    return m_parent == nullptr ? m_geometry : nullptr;
}

// ---- Collisions ----

bool SimpleObject::handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal,
                                   const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial)
{
    // A NaN speed is logged with both templates, a null other standing for terrain, and the
    // contact then goes on through the same handling as the rest.
    if (velocity != nullptr && !isNumber(*velocity)) {
        std::string text = "speed:";
        appendVec3(text, velocity);
        text += other != nullptr ? " other:" + templateNameOf(other) : std::string(" other: terrain");
        text += " me:" + templateName() + " relPos:";
        appendVec3(text, relativePosition);
        text += " mat:" + std::to_string(otherMaterial);
        DebugMessage(DTError, c_simpleObjectSource, __LINE__) << text;
    }
    // Tested before the harmless material, so an object of harmless material is destroyed too. The
    // damage is applied only where a server damage interface is found; elsewhere the contact just
    // ends here.
    if (otherMaterial == c_materialDestroying) {
        if (auto* damage = queryInterfaceAs<IServerDamage>(getGameServer()))
            damage->applyDamage(this, c_destroyingDamage, -1, -1, -1, Vec3(), -1, false, true);
        return true;
    }
    if (ownMaterial == c_materialHarmless || otherMaterial == c_materialHarmless)
        return true;
    // The projectile deals with its own hit.
    if (hasTemplateClass(other, c_templateClassProjectile))
        return true;

    IArmor* armor = asArmor(findArmor(static_cast<IObject*>(this)));
    if (armor == nullptr) {
        if (hasTemplateClass(this, c_templateClassProjectile))
            reportDamage(other, velocity, normal, relativePosition, ownMaterial, otherMaterial);
        return true;
    }
    // Objects that an object spawner made are spared collisions with their
    // spawner once player control objects and spawners exist.
    armor->setInContact();
    armor->setContactMaterial(otherMaterial);
    // A partner already on the armor's list brings no further damage, so a lasting contact counts
    // once for as long as the partner stays listed.
    if (!armor->isCollisionPartner(other)) {
        reportDamage(other, velocity, normal, relativePosition, ownMaterial, otherMaterial);
        armor->addCollisionPartner(other);
    }
    // Arming here spares the update that would otherwise only arm, so the countdown can begin with
    // the next one.
    if (armor->isDestroyed())
        m_deathTimerArmed = true;
    armor->setPeakHeight(getAbsolutePosition().y);
    return true;
}

void SimpleObject::reportDamage(IObject* other, const Vec3* velocity, const Vec3* normal,
                                const Vec3* relativePosition, int32_t ownMaterial, int32_t otherMaterial)
{
    IContactDamage* damage = getContactDamage();
    if (damage == nullptr)
        return;
    // The two calls take the pair in opposite orders: a projectile goes first, with its own
    // material first, while another object goes second, with its own material last. Objects and
    // materials have to be swapped together.
    if (hasTemplateClass(this, c_templateClassProjectile))
        damage->handleProjectileDamage(this, other, velocity, normal, relativePosition, ownMaterial, otherMaterial);
    else
        damage->handleCollisionDamage(other, this, velocity, normal, relativePosition, otherMaterial, ownMaterial);
}

// ---- Events ----

void SimpleObject::handleEvent(int32_t type, const void*)
{
    constexpr int32_t c_eventLeftCritical = 19;
    constexpr int32_t c_eventBecameCritical = 20;
    constexpr int32_t c_eventDestroyed = 21;
    // The armor sends these while it changes its hit points; from anyone
    // else they change no state.
    auto confirmed = [this] {
        IArmor* armor = asArmor(findArmor(static_cast<IObject*>(this)));
        return armor != nullptr && armor->isChangingHitPoints();
    };
    switch (type) {
    case c_eventLeftCritical:
        if (confirmed()) {
            m_criticallyDamaged = false;
            m_destroyed = false;
        }
        break;
    case c_eventBecameCritical:
        if (confirmed()) {
            m_criticallyDamaged = true;
            m_destroyed = false;
        }
        break;
    case c_eventDestroyed:
        // The AI components, and below the sound of all but soldiers, go on any destroyed event;
        // only the flags wait for the armor's confirmation.
        removeAiComponents();
        if (confirmed()) {
            m_destroyed = true;
            if (simpleTemplate()->m_noCollisionAsDestroyed)
                setFlags(0, OFCollidable);
        }
        // A soldier keeps his voice.
        if (!hasTemplateClass(this, c_templateClassSoldier))
            m_soundObject.reset();
        break;
    default:
        break;
    }
}

// ---- Sound ----

void SimpleObject::createSound(SimpleObjectTemplate* objectTemplate)
{
    if (disableSoundScript || objectTemplate == nullptr)
        return;
    // The old sound goes before the scripts are reloaded, because a sound is handed plain pointers
    // to scripts that the template owns.
    m_soundObject.reset();
    // Soldiers' language folders come with the language table.
    if (reloadSoundScript)
        objectTemplate->reloadSoundScripts();
    TemplateSoundSettings& settings = objectTemplate->m_soundSettings;
    if (settings.scripts.empty())
        return;
    SoundObjectMaker maker = getSoundObjectMaker();
    m_soundObject.reset(maker != nullptr ? maker() : nullptr);
    if (m_soundObject == nullptr)
        return;
    for (const std::unique_ptr<SoundScript>& script : settings.scripts)
        m_soundObject->addScript(script.get());
    m_soundObject->attach(this);
    m_soundObject->start();
}

void SimpleObject::reloadSound()
{
    // The flag is shared and makes createSound read the scripts anew. Its former value is put
    // back, not false, so that reloading switched on elsewhere stays on.
    bool wasOn = reloadSoundScript;
    reloadSoundScript = true;
    createSound(simpleTemplate());
    reloadSoundScript = wasOn;
    if (m_soundObject != nullptr)
        m_soundObject->restart();
}

bool SimpleObject::isAttachedToLocalPlayer()
{
    SimpleObjectTemplate* objectTemplate = simpleTemplate();
    if (objectTemplate == nullptr || !objectTemplate->m_soundSettings.attachToListener || playerManager == nullptr)
        return false;
    IPlayer* local = playerManager->getLocalPlayer();
    IObject* controlled = local != nullptr ? local->getVehicle() : nullptr;
    if (controlled == nullptr)
        return false;
    // Two objects belong together when they share one player control object. The null test comes
    // first, as two objects without one would otherwise compare equal.
    IBase* position = findPlayerControlObject(static_cast<IObject*>(this));
    if (position == nullptr || findPlayerControlObject(controlled) != position)
        return false;
    // Heard from inside: the player's view is the first-person one (3) or none chosen yet (0).
    ICamera* camera = local->getCamera();
    const int32_t mode = camera != nullptr ? camera->getViewMode() : 0;
    return mode == 0 || mode == ICamera::c_viewInside;
}

} // namespace tovi::kov2::world

// The soldier's item slots, kit and kit parts: what he carries and how he
// takes and gives it back. Slots hold object ids; the weapon list holds
// every item added, in order.
#include <algorithm>
#include <cmath>

#include "Engine/BoneAnimation/AnimationStateMachine.h"
#include "Engine/BoneAnimation/BoneManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/Math/MathUtil.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObjectManager.h"
#include "WorldObjTemplTW/GameObjectServices.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ObjectArmor.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Engine/World/IArmor.h"
#include "TWGame/EventLogger.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "WorldObjTemplTW/Projectile.h"
#include "WorldObjTemplTW/FireArms.h"
#include "WorldObjTemplTW/Kit.h"
#include "WorldObjTemplTW/KitPart.h"
#include "WorldObjTemplTW/PlayerControlObject.h"
#include "WorldObjTemplTW/TWSoldier.h"

namespace tovi::kov2::world {

namespace {

const char* const c_soldierItemsSource = "WorldObjTemplTW\\SoldierItems";
// The flag's slot: dropping a kit leaves it.
constexpr int32_t c_flagSlot = 7;
// Both the depth of the search below the soldier and the fallback: with no ground found, the kit
// is put this far beneath him.
constexpr float c_kitDropReach = 1000.0f;
// Item events arrive as plain numbers. Those from 6 to 9 go to the active item, and those from 10
// to 17 pick a slot.
constexpr int32_t c_eventFire = 6;
constexpr int32_t c_eventAltFire = 7;
constexpr int32_t c_eventReload = 9;
constexpr int32_t c_eventItemFirst = 10;
constexpr int32_t c_eventItemLast = 17;
// Objects a dropped kit may rest on.
constexpr uint32_t c_kitGroundFlags = OFIsRoot | OFCollidable;

// The class id is compared exactly with both kit part classes, so a further kit part class must be
// added here or takeKitChildren reports its parts as unknown.
bool isKitPart(IObject* object)
{
    uint32_t classId = templateClassOf(object);
    return classId == KitPartTemplate::c_classId || classId == ActiveKitPartTemplate::c_classId;
}

IObjectTemplate* templateByName(const std::string& name)
{
    return objectTemplateManager != nullptr ? objectTemplateManager->getTemplateByName(name) : nullptr;
}

// A new initialised object of the named template; null without one.
IObject* createNamed(const std::string& name)
{
    // The caller owns the new object until something takes it: addItemByName and addKitByName
    // destroy it when the soldier refuses it.
    IObjectTemplate* objectTemplate = templateByName(name);
    IObject* object = objectTemplate != nullptr ? objectTemplate->createObject() : nullptr;
    if (object != nullptr)
        object->init();
    return object;
}

void detachFromParent(IObject* object)
{
    if (object->getParent() != nullptr)
        object->getParent()->removeChild(object);
}

// Any live object by id, in the world or not (a kit hidden at the origin is not).
IObject* itemObjectWithId(IObjectManager* objects, int32_t id)
{
    // Empty slots and a missing kit are stored as -1, so a negative id means "nothing" and must be
    // caught before the cast to unsigned.
    if (objects == nullptr || id < 0)
        return nullptr;
    auto found = objects->getAllObjects().find(uint32_t(id));
    return found != objects->getAllObjects().end() ? found->second : nullptr;
}

// Ground objects below a dropped kit: no vehicle position stands for ground.
class KitGroundFilter final : public ObjectFlagFilter {
public:
    explicit KitGroundFilter(IObject* soldier) : ObjectFlagFilter(c_kitGroundFlags), m_soldier(soldier) {}

    bool accept(IObject* object) override
    {
        // The soldier himself is skipped because the search starts at his own position, and
        // objects with a player control interface are skipped so that a kit does not come to rest
        // on a vehicle that may drive away.
        return ObjectFlagFilter::accept(object) && object != m_soldier &&
               object->queryInterface(IPlayerControlObject::c_iid) == nullptr;
    }

private:
    IObject* m_soldier;
};

// A matrix standing on the point with its up axis along the normal.
Mat4 standingMatrix(const Vec3& point, const Vec3& normal)
{
    // A normal that cannot be normalised, such as a zero vector, is replaced by straight up, so
    // the matrix still gets usable axes.
    Vec3 up = normal;
    if (up.normalize() != c_mathOk)
        up = Vec3(0.0f, 1.0f, 0.0f);
    // The helper axis must not be nearly parallel to up, or the cross product below shrinks
    // towards zero. Once up.z reaches 0.99 in either direction, x is used in place of z.
    Vec3 forward = std::abs(up.z) < 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(1.0f, 0.0f, 0.0f);
    Vec3 right;
    right.cross(up, forward);
    right.normalize();
    // Forward is rebuilt from the other two axes, since the helper was seldom perpendicular to up.
    // For a normal of (0, 1, 0) right becomes (1, 0, 0) and forward stays (0, 0, 1), which leaves
    // the kit unrotated.
    forward.cross(right, up);
    Mat4 matrix = Mat4::identity();
    matrix.setRow(0, right);
    matrix.setRow(1, up);
    matrix.setRow(2, forward);
    matrix.setRow(3, point);
    return matrix;
}

} // namespace

// ---- the item holder ----

int32_t TWSoldier::slotIndexFor(IObject* object, IItem* item, int32_t index, const char* operation)
{
    // A valid index from the caller wins over the item's own. takeKitChildren passes -1, so kit
    // items land in the slot they name themselves; -1 comes back when neither index is valid.
    if (isValidSlot(index))
        return index;
    int32_t own = item->getItemIndex();
    if (isValidSlot(own))
        return own;
    DebugMessage(DTError, c_soldierItemsSource, __LINE__) << operation << "(), wrong index:" << own << " item:" << templateNameOf(object);
    return -1;
}

// Resolves the slot just as addItem does and also requires it to be empty. addItem does not make
// that test, so a caller who must keep the present occupant asks here first.
bool TWSoldier::isAddItemOk(IObject* object, int32_t index)
{
    IItem* item = asItem(object);
    if (item == nullptr)
        return false;
    int32_t slot = slotIndexFor(object, item, index, "isAddItemOk");
    return slot >= 0 && m_itemSlots[size_t(slot)] == -1;
}

bool TWSoldier::addItem(IObject* object, int32_t index)
{
    IItem* item = asItem(object);
    if (item == nullptr) {
        DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "addItem(), not an item: " << templateNameOf(object);
        return false;
    }
    int32_t slot = slotIndexFor(object, item, index, "addItem");
    if (slot < 0)
        return false;
    // The slot stores just the id, and getItem and slotObject resolve it through the weapon list,
    // so an item has to be entered in both places.
    m_itemSlots[size_t(slot)] = int32_t(object->getId());
    addWeapon(object);
    // A carried item stays hidden until enableItemAt shows it; adding an item does not select it.
    item->hide();
    if (IPlayer* player = occupant())
        item->setOwnerId(player->getId());
    if (m_firstPerson)
        setPartFov(object, partFov());
    refreshRootAiObject();
    return true;
}

std::vector<ActiveKitPart*> TWSoldier::getActiveKitParts() const
{
    std::vector<ActiveKitPart*> parts;
    // A reference whose object is gone gives null, the cast of null is null, and the entry is
    // skipped, so callers get pointers they can use without a check.
    for (const ObjectRef& kept : m_activeKitParts)
        if (auto* part = dynamic_cast<ActiveKitPart*>(kept.get()))
            parts.push_back(part);
    return parts;
}

// The strongest single damping counts and the parts do not multiply: 0.8 and 0.5 give 0.5, not
// 0.4. With no active parts, or with values above 1, the result is 1.
float TWSoldier::getKitDamping() const
{
    float damping = 1.0f;
    for (const ActiveKitPart* part : getActiveKitParts())
        damping = std::min(damping, part->activeTemplate()->m_damping);
    return damping;
}

bool TWSoldier::kitOverridesAirMovement() const
{
    const std::vector<ActiveKitPart*> parts = getActiveKitParts();
    return std::any_of(parts.begin(), parts.end(), [](const ActiveKitPart* part) {
        return part->activeTemplate()->m_overrideAirMovementInhibitations;
    });
}

int32_t TWSoldier::kitSituation()
{
    const bool parachuteOpen = (m_movementFlags & SMFParachuteOpen) != 0;
    // Being in the air takes precedence over stance, but an open parachute or free fall does not
    // count as in the air here. A crouching soldier who jumps gets KPSInAir, while one under an
    // open parachute is judged by his stance.
    if ((m_movementFlags & SMFAirborne) != 0 && !parachuteOpen && (m_movementFlags & SMFFreeFall) == 0)
        return KPSInAir;
    const int32_t stance = getStance();
    return stance == 2 ? KPSLying : stance == 1 ? KPSCrouching : KPSDefault;
}

// Kit animations give way to vehicles, ladders, swimming and the parachute fall, which need the
// layers themselves. They are also limited to the server and to the machine of the local human
// player.
bool TWSoldier::kitAnimationApplies()
{
    if (getActiveKitParts().empty() || isInVehicle() || m_motion.ladder.get() != nullptr || isSwimming() ||
        lowerStateIs(soldierTemplate()->getStateIds().parachuteFallLower))
        return false;
    return getGameServer() != nullptr || playerIsLocalHuman();
}

int32_t TWSoldier::kitFallbackState()
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    if (machine == nullptr || !kitAnimationApplies())
        return -1;
    const auto situation = KitPartSituation(kitSituation());
    // Parts are asked in the order they were added. A part whose state name is empty or unknown to
    // the machine passes the turn to the next, and -1 means that no part supplied a state.
    for (ActiveKitPart* part : getActiveKitParts()) {
        const std::string& name = part->getFallbackAnim(situation);
        if (!name.empty())
            if (int32_t state = machine->findState(name, false); state >= 0)
                return state;
    }
    return -1;
}

// Puts the kit's states over the lower and upper layers and gives the old ones back later. If a
// layer is in state 12 and a part wants 40, 12 is saved and 40 set; once no part wants the layer,
// 12 is restored and the saved value returns to -1.
void TWSoldier::applyKitAnimationOverrides()
{
    geom::AnimationStateMachine* machine = geom::getAnimationStateMachine();
    // Under an open parachute neither override nor restore takes place; saved states wait for a
    // later call with the parachute gone.
    if (machine == nullptr || (m_movementFlags & SMFParachuteOpen) != 0)
        return;
    int32_t wanted[2] = {-1, -1};
    if (kitAnimationApplies()) {
        const auto situation = KitPartSituation(kitSituation());
        for (ActiveKitPart* part : getActiveKitParts()) {
            const std::string& lower = part->getLowerAnim(situation);
            const std::string& upper = part->getUpperAnim(situation);
            // The first part that names a state for either layer decides both. If it names just an
            // upper state, the lower layer counts as not wanted and later parts are not asked to
            // fill it.
            if (lower.empty() && upper.empty())
                continue;
            wanted[SLLower] = lower.empty() ? -1 : machine->findState(lower, false);
            wanted[SLUpper] = upper.empty() ? -1 : machine->findState(upper, false);
            break;
        }
    }
    for (int32_t layer : {int32_t(SLLower), int32_t(SLUpper)}) {
        int32_t& saved = m_kitSavedStates[layer];
        const int32_t current = m_layers[layer].getCurrentState();
        if (wanted[layer] >= 0) {
            // Saved once, at the start of an override. Saving on later calls would store the kit's
            // own state, and the restore would then bring that back. A change from one kit state
            // to another therefore keeps the first saved state.
            if (saved == -1)
                saved = current;
            // The state is set only when it differs, so repeated calls do not set a running
            // animation again.
            if (current != wanted[layer])
                setLayerState(layer, wanted[layer]);
        } else if (saved != -1) {
            if (saved != current)
                setLayerState(layer, saved);
            saved = -1;
        }
    }
}

// Null for a bad index or an empty slot without a message; a slot whose id has no weapon is logged
// but left as it is. slotObject is the variant that also empties such a slot.
IObject* TWSoldier::getItem(int32_t index)
{
    if (!isValidSlot(index) || m_itemSlots[size_t(index)] == -1)
        return nullptr;
    IObject* object = nullptr;
    uint32_t id = uint32_t(m_itemSlots[size_t(index)]);
    for (IObject* weapon : m_weapons)
        if (weapon->getId() == id)
            object = weapon;
    if (object == nullptr)
        DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "getItem() child not found";
    return object;
}

IObject* TWSoldier::removeItemObject(IObject* object)
{
    if (object == nullptr)
        return nullptr;
    // The search begins at slot 1, so an object held in slot 0 is not found and null is returned.
    for (int32_t index = 1; index < getItemSlotCount(); ++index)
        if (m_itemSlots[size_t(index)] == int32_t(object->getId()))
            return removeItem(index);
    return nullptr;
}

// Empties the slot and takes the object off the soldier, but does not edit the weapon list.
// dropKit depends on this: it removes the active item first and then still finds it in the list to
// put back into the kit.
IObject* TWSoldier::removeItem(int32_t index)
{
    if (!isValidSlot(index)) {
        DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "removeItem() wrong index:" << index;
        return nullptr;
    }
    if (m_itemSlots[size_t(index)] == -1)
        return nullptr;
    IObject* object = getWeaponFromId(uint32_t(m_itemSlots[size_t(index)]));
    if (object == nullptr) {
        DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "removeItem(): child not found";
        return nullptr;
    }
    if (object->getParent() == this)
        removeChild(object);
    m_itemSlots[size_t(index)] = -1;
    // An active index must not outlive its slot's content, or later events would be aimed at an
    // empty slot.
    if (m_activeItem == index)
        m_activeItem = -1;
    if (IItem* item = asItem(object))
        item->hide();
    setPartFov(object, -1.0f);
    refreshRootAiObject();
    return object;
}

IObject* TWSoldier::getWeaponFromId(uint32_t id)
{
    for (IObject* weapon : m_weapons)
        if (weapon->getId() == id)
            return weapon;
    DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "getWeaponFromId not found:" << id;
    return nullptr;
}

// ---- choosing the active item ----

void TWSoldier::enableItem(int32_t index) { enableItemAt(index, false); }

// The direct form takes the slot as asked and skips the linked weapon rule in enableItemAt.
void TWSoldier::enableItemDirect(int32_t index) { enableItemAt(index, true); }

void TWSoldier::enableItemAt(int32_t index, bool direct)
{
    // Selecting the active item again does nothing, so its raise animation is not restarted. While
    // the lower animation hides the weapon, no selection is accepted.
    if (index == m_activeItem || (getAnimationStateFlags(SLLower) & AFHideWeapon) != 0)
        return;
    if (!isValidSlot(index)) {
        if (direct)
            DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "enableItem(), wrong index??";
        else
            DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "enableItem(), wrong index:" << index;
        return;
    }
    IObject* object = slotObject(index);
    if (object == nullptr)
        return;
    if (!direct) {
        // A weapon that blocks selection while its linked weapon holds rounds.
        auto* weapon = dynamic_cast<FireArms*>(object);
        // If the weapon in slot 3 names link 4 and the weapon in slot 4 has 2 rounds in its
        // magazine, asking for slot 3 raises slot 4. With an empty magazine in slot 4, slot 3 is
        // raised as asked.
        int32_t link = weapon != nullptr ? weapon->fireArmsTemplate()->m_selectInhibitLink : -1;
        if (link != -1 && isValidSlot(link)) {
            auto* linked = dynamic_cast<FireArms*>(getItem(link));
            if (linked != nullptr && linked->getCurrentMagazine() > 0) {
                index = link;
                object = linked;
            }
        }
    }
    // The new item is shown before the old one is put away. If it refuses, the method leaves with
    // the old item still in hand.
    IItem* item = asItem(object);
    if (item == nullptr || !item->show())
        return;
    if (m_activeItem != -1)
        disableItem(m_activeItem);
    // Set before raising, so that the hook called afterwards already sees the new active slot.
    // After a redirect this is the linked slot, not the one asked for.
    m_activeItem = index;
    raiseActiveItem(object);
    if (auto hook = gameObjectHooks().itemRaised)
        hook(this, index);
}

// The index must already be valid. An id with no weapon behind it is cleared, so the slot reads as
// empty from then on and the message is not repeated on each call.
IObject* TWSoldier::slotObject(int32_t index)
{
    if (m_itemSlots[size_t(index)] == -1)
        return nullptr;
    IObject* object = getWeaponFromId(uint32_t(m_itemSlots[size_t(index)]));
    if (object == nullptr)
        m_itemSlots[size_t(index)] = -1;
    return object;
}

void TWSoldier::raiseActiveItem(IObject* object)
{
    // An item that already has a parent is not attached again; disableItem detaches the item it
    // puts away, so a later raise comes through here.
    if (object->getParent() == nullptr) {
        object->setFlags(0, OFRemoved);
        addChild(object);
    }
    setPartFov(object, partFov());
    if (auto* weapon = dynamic_cast<FireArms*>(object)) {
        // The weapon sets the target for the camera offset, and the zoom target goes back to 1, so
        // a zoom from the previous weapon does not carry over.
        m_targetCameraOffset = weapon->fireArmsTemplate()->m_soldierCameraPosition;
        m_zoomTarget = 1.0f;
    }
    static const char* const c_raise[] = {"Ub_StandRaiseWeapon", "Ub_CrouchRaiseWeapon", "Ub_LieRaiseWeapon"};
    int32_t stance = std::clamp(getStance(), 0, 2);
    // The state name is the stance's prefix followed by the template name: stance 1 with a
    // template called Rifle gives Ub_CrouchRaiseWeaponRifle. The clamp keeps an unexpected stance
    // inside the table.
    setAnimationState(SLUpper, c_raise[stance] + templateNameOf(object), true);
}

// Detaches and hides the object but keeps both its slot and m_activeItem. The caller has to set
// the new active slot, as enableItemAt does right after.
void TWSoldier::disableItem(int32_t index)
{
    if (!isValidSlot(index)) {
        DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "disableItem(), wrong index:" << index;
        return;
    }
    IObject* object = slotObject(index);
    if (object == nullptr)
        return;
    if (object->getParent() == this)
        removeChild(object);
    if (IItem* item = asItem(object))
        item->hide();
}

// Walks the slots in the order of the kit's template and enables the first firearm with
// ammunition. For indexes 3, 2, 5 with slot 3 empty and 30 rounds in slot 2, slot 2 is chosen; if
// none has ammunition, the first index is used.
void TWSoldier::selectNextUsableItem()
{
    if (m_kitId == -1 || m_activeItem == -1 || (getAnimationStateFlags(SLLower) & AFHideWeapon) != 0)
        return;
    IObject* active = getItem(m_activeItem);
    if (active == nullptr || active->hasFlags(OFRemoved))
        return;
    // The choice is made on the server or for the local human player; other machines leave the
    // active item alone.
    if (getGameServer() == nullptr && !playerIsLocalHuman())
        return;
    auto* kit = dynamic_cast<Kit*>(itemObjectWithId(manager(), m_kitId));
    if (kit == nullptr)
        return;
    const std::vector<int32_t>& indexes = kit->kitTemplate()->getItemIndexes();
    if (indexes.empty())
        return;
    for (int32_t index : indexes) {
        if (index < 1)
            index = indexes.front();
        auto* weapon = dynamic_cast<FireArms*>(isValidSlot(index) && m_itemSlots[size_t(index)] != -1
                                                   ? getItem(index)
                                                   : nullptr);
        // Tested against zero rather than for more than zero, so a negative total counts as
        // usable.
        if (weapon != nullptr && weapon->getTotalAmmo() != 0) {
            enableItem(index);
            return;
        }
    }
    enableItem(indexes.front());
}

void TWSoldier::addItemByName(const std::string& templateName, int32_t index)
{
    IObject* object = createNamed(templateName);
    if (object == nullptr)
        return;
    // A refused object belongs to nobody, so it is destroyed here instead of being left in the
    // world.
    if (!addItem(object, index)) {
        object->destroy();
        return;
    }
    IItem* item = asItem(object);
    // The slot is picked by the same rule as in slotIndexFor, so the item just added is the one
    // enabled.
    enableItem(isValidSlot(index) ? index : item->getItemIndex());
}

// ---- the kit ----

bool TWSoldier::addKit(IObject* kitObject)
{
    auto* kit = dynamic_cast<Kit*>(kitObject);
    if (kit == nullptr)
        return false;
    // The old kit has to go before the new children are taken, because dropKit sweeps the whole
    // weapon list and would pack the new weapons into the old kit.
    if (m_kitId != -1)
        dropKit();
    takeKitChildren(kit);
    // Stays at "no type" unless the game lists a kit of this name, ignoring case. The type is the
    // low byte of the key: 0x0203 gives 3.
    m_kitType = KitTemplate::c_noKitType;
    if (auto* game = dynamic_cast<tw::Game*>(getCurrentGame()))
        for (const auto& [key, name] : game->getKits())
            if (equalsNoCase(name, kit->getTemplate()->getName())) {
                m_kitType = int32_t(key & 0xFF);
                break;
            }
    // Must be set before selectNextUsableItem below, which returns at once while the kit id is -1.
    m_kitId = int32_t(kit->getId());
    if (IPlayer* player = occupant())
        kit->setOwnerId(player->getId());
    // The AI's kit strengths come with the AI's kit templates.
    refreshRootAiObject();
    // Slot 2 comes first because selectNextUsableItem needs an active item to work from. The later
    // call for slot 3 has the last word when that slot holds something that can be shown.
    enableItem(2);
    selectNextUsableItem();
    setDefaultLayerStates();
    enableItem(3);
    Mat4 origin = Mat4::identity();
    // The kit object stays alive while it is worn, since dropKit needs it again to hold the
    // returned weapons and parts.
    kit->setAbsoluteMatrix(origin);
    kit->hide();
    return true;
}

void TWSoldier::takeKitChildren(IObject* kit)
{
    // Each child once: one the soldier cannot take stays in the kit.
    std::vector<IObject*> children;
    // The children are copied to a list first, because removing a child while following the
    // sibling links would break the walk.
    for (IObject* child = kit->getFirstChild(); child != nullptr; child = child->getNextSibling())
        children.push_back(child);
    for (IObject* child : children) {
        if (asItem(child) != nullptr) {
            // Taken out of the kit before it is offered to the soldier, as raiseActiveItem
            // attaches only objects without a parent. A refused child is put back.
            kit->removeChild(child);
            if (!addItem(child, -1))
                kit->addChild(child);
        } else if (isKitPart(child)) {
            kit->removeChild(child);
            if (!addKitPart(child)) {
                DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "Unable to add kitPart " << templateNameOf(child) << " to Soldier!";
                kit->addChild(child);
            }
        } else {
            DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "Unknown part in kit!";
        }
    }
}

void TWSoldier::addKitByName(const std::string& templateName)
{
    IObject* kit = createNamed(templateName);
    if (kit == nullptr)
        return;
    // Without a worn kit this call just refreshes the AI object. With one, it frees m_kitId, so
    // addKit does not drop a second time.
    dropKit();
    if (!addKit(kit))
        kit->destroy();
}

bool TWSoldier::addKitPart(IObject* part)
{
    if (!isKitPart(part))
        return false;
    if (IPlayer* player = occupant()) {
        if (auto* gamePlayer = queryInterfaceAs<IGamePlayer>(player))
            part->setTeam(uint8_t(gamePlayer->getGameTeam()));
    } else {
        DebugMessage(DTDebug, c_soldierItemsSource, __LINE__) << "QXV: Adds kitparts to a soldier without a player";
    }
    // The view at the moment of adding decides: in first person the part is flagged as removed, so
    // the player does not look through his own gear; otherwise the flag is cleared.
    const uint32_t removed = OFRemoved;
    part->setFlags(m_firstPerson ? removed : 0u, m_firstPerson ? 0u : removed);
    auto* t = static_cast<KitPartTemplate*>(part->getTemplate());
    // Binding comes before the lists are filled, so a part without a bone leaves no entry behind
    // and the caller can hand it back to the kit.
    if (!bindKitPartToBone(part, t->getBoneIndex(), t->getCopyCount()))
        return false;
    // Every bound part is listed by id, which dropKit uses to return it. Active parts are also
    // held in a second list, which the damping and animation methods read.
    m_kitPartIds.push_back(part->getId());
    if (auto* active = dynamic_cast<ActiveKitPart*>(part))
        m_activeKitParts.push_back(active);
    return true;
}

bool TWSoldier::bindKitPartToBone(IObject* part, uint16_t boneName, int32_t copyCount)
{
    int32_t bone = m_skeleton != nullptr && boneName != geom::c_noBoneName ? m_skeleton->findBone(boneName) : -1;
    if (bone < 0) {
        auto* t = dynamic_cast<KitPartTemplate*>(part->getTemplate());
        DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "addKitPart: " << templateNameOf(part) << " bone not found: \""
                                                  << (t != nullptr ? t->getBoneName() : std::string()) << "\"";
        return false;
    }
    // A run of bones past the skeleton's last one is cut at it.
    int32_t count = std::clamp(copyCount, 0, m_skeleton->getBoneCount() - bone);
    addChild(part);
    // The part follows count bones starting at bone. With 30 bones, a start at 28 and a copy count
    // of 4, the count becomes 2, covering bones 28 and 29.
    m_boneMap.push_back({part, bone, count});
    return true;
}

// Works by id, so the binding can be erased even when its object no longer exists. The id list and
// the active part list are not touched; dropKit clears those itself.
bool TWSoldier::detachKitPart(uint32_t partId)
{
    auto found = std::find_if(m_boneMap.begin(), m_boneMap.end(),
                              [partId](const BoundPart& entry) { return entry.part.id() == partId; });
    if (found == m_boneMap.end())
        return false;
    // Fetched before the erase, which invalidates the iterator.
    IObject* part = found->part.get();
    m_boneMap.erase(found);
    if (part != nullptr && part->getParent() == this)
        removeChild(part);
    return true;
}

// Reverses addKit: weapons and parts return to the worn kit, which is then laid on the ground,
// shown and left without an owner. Returns false when no kit is worn or its object is gone, and
// then nothing is dropped.
bool TWSoldier::dropKit()
{
    IObject* kit = itemObjectWithId(manager(), m_kitId);
    if (kit == nullptr) {
        refreshRootAiObject();
        return false;
    }
    // Goes through removeItem so that the item in hand is detached and hidden while its slot still
    // holds its id; the loop below wipes the ids.
    if (m_activeItem != -1)
        removeItem(m_activeItem);
    for (int32_t index = 1; index < getItemSlotCount(); ++index)
        if (index != c_flagSlot)
            m_itemSlots[size_t(index)] = -1;
    // Every weapon goes back into the kit; a carried flag, and whatever the
    // flag's slot holds, stays (a slot keeping an id its weapon left would dangle).
    const int32_t flagSlotId = isValidSlot(c_flagSlot) ? m_itemSlots[size_t(c_flagSlot)] : -1;
    WeaponList kept;
    for (IObject* weapon : m_weapons) {
        if (hasTemplateClass(weapon, c_templateClassFlag) || int32_t(weapon->getId()) == flagSlotId) {
            kept.push_back(weapon);
            continue;
        }
        // Only raised weapons hang on the soldier and the rest may have no parent, so the parent
        // is tested before the weapon moves to the kit.
        detachFromParent(weapon);
        kit->addChild(weapon);
        if (IItem* item = asItem(weapon))
            item->hide();
    }
    // Replaced after the loop, so the list is not changed while it is being walked.
    m_weapons = kept;
    for (uint32_t id : m_kitPartIds) {
        IObject* part = itemObjectWithId(manager(), int32_t(id));
        if (part == nullptr) {
            DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "kitpart not found connected to soldier, objectId:" << id;
            continue;
        }
        if (!detachKitPart(id))
            DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "kitpart not found connected to soldier: " << templateNameOf(part);
        part->setFlags(OFRemoved, 0);
        kit->addChild(part);
        auto active = std::find_if(m_activeKitParts.begin(), m_activeKitParts.end(),
                                   [part](const ObjectRef& held) { return held.get() == part; });
        if (active != m_activeKitParts.end()) {
            // The voice is stopped before the reference is dropped, while the part can still be
            // reached as an active one.
            if (auto* activePart = dynamic_cast<ActiveKitPart*>(part))
                activePart->stopVoice();
            m_activeKitParts.erase(active);
        }
    }
    m_kitPartIds.clear();
    layKitBelow(kit);
    if (IItem* item = asItem(kit)) {
        item->show();
        item->setOwnerId(-1);
    }
    // Cleared only after the kit is filled and laid down. The AI object is refreshed after both
    // resets, so it sees a soldier without a kit.
    m_kitId = -1;
    m_activeItem = -1;
    refreshRootAiObject();
    return true;
}

// Picks the highest ground at or below the soldier from objects and terrain. At height 50, with an
// object surface at 48 and terrain at 45, the kit lies at 48; with terrain at 49 it lies at 49.
void TWSoldier::layKitBelow(IObject* kit)
{
    Vec3 position = getAbsolutePosition();
    Vec3 point = position - Vec3(0.0f, c_kitDropReach, 0.0f);
    Vec3 normal(0.0f, 1.0f, 0.0f);
    float nearest = c_kitDropReach;
    if (manager() != nullptr) {
        KitGroundFilter filter(this);
        IObject* hit = nullptr;
        Vec3 hitPoint;
        Vec3 hitNormal;
        // The segment is given as a start and an offset, not as two end points.
        if (manager()->intersectSegment(hit, hitPoint, hitNormal, position, Vec3(0.0f, -c_kitDropReach, 0.0f),
                                        &filter)) {
            nearest = position.y - hitPoint.y;
            point = hitPoint;
            normal = hitNormal;
        }
    }
    if (geom::terrainBase != nullptr) {
        Vec3 terrainNormal;
        float height = geom::terrainBase->getHeightAndNormal(position.x, position.z, terrainNormal);
        // Terrain above the soldier, as when he stands in a tunnel, gives a negative difference
        // and is ignored.
        if (position.y - height >= 0.0f && position.y - height < nearest) {
            point = Vec3(position.x, height, position.z);
            normal = terrainNormal;
        }
    }
    kit->setAbsoluteMatrix(standingMatrix(point, normal));
}

// ---- the active item's events ----

bool TWSoldier::maySwitchItem()
{
    if ((m_movementFlags & SMFRecoilCounter) != 0)
        return false;
    auto* weapon = hasTemplateClass(getItem(m_activeItem), c_templateClassHandFireArms)
                       ? dynamic_cast<FireArms*>(getItem(m_activeItem))
                       : nullptr;
    // Only hand firearms make him wait. With a change lock time of 0.5 a fire interval timer of
    // 0.8 blocks the switch and 0.4 allows it; a negative lock time counts as 0.
    return weapon == nullptr || weapon->getFireIntervalTimer() <= std::max(weapon->getChangeLockTime(), 0.0f);
}

// True means the event was meant for items, even if nothing came of it; false is returned just for
// types outside 6 to 17, which the caller may treat otherwise.
bool TWSoldier::handleItemEvent(int32_t type, const void* data)
{
    // Events 10 .. 17 choose the item of a slot.
    static const int32_t c_slotOfEvent[] = {1, 2, 3, 4, 5, 6, 7, 8};
    if (type >= c_eventItemFirst && type <= c_eventItemLast) {
        if (!maySwitchItem())
            return true;
        // Event 13 gives table entry 3 and so slot 4.
        int32_t slot = c_slotOfEvent[type - c_eventItemFirst];
        enableItem(slot);
        // Slot 4 without an explosive pack gives way to slot 11.
        if (slot == 4 && !isItemOfKind(getItem(4), soldierTemplate()->getTemplateIds().expPack))
            enableItem(11);
        return true;
    }
    if (type < c_eventFire || type > c_eventReload)
        return false;
    IObject* active = m_activeItem != -1 && m_itemSlots[size_t(m_activeItem)] != -1 ? getItem(m_activeItem) : nullptr;
    if (active == nullptr)
        return true;
    const SoldierTemplateIds& ids = soldierTemplate()->getTemplateIds();
    if (type == c_eventAltFire) {
        IItem* item = asItem(active);
        if (active->hasFlags(OFRemoved) || item == nullptr || !item->canFire())
            return true;
        // An explosive pack gives way to the item of slot 11; a detonator picks the pack.
        if (isItemOfKind(active, ids.expPack)) {
            enableItem(11);
            return true;
        }
        // Sent round as event 13 instead of enabling slot 4 directly, so the switch lock and the
        // fallback to slot 11 apply here too.
        if (isItemOfKind(active, ids.detonator))
            return handleItemEvent(c_eventItemFirst + 3, data);
    }
    // The charges go off before the detonator gets the fire event below, because its canFire test
    // must see the state before this shot.
    if (type == c_eventFire && isItemOfKind(active, ids.detonator))
        detonateCharges(active);
    // A medic's or engineer's tool that found nothing to treat swallows the event, so it does not
    // fire.
    if (type == c_eventFire && !runToolProcedure(active))
        return true;
    active->handleEvent(type, data);
    return true;
}

void TWSoldier::detonateCharges(IObject* detonator)
{
    IItem* item = asItem(detonator);
    if (item == nullptr || !item->canFire())
        return;
    // The pack is looked up by its slot, not as the active item, because the detonator is in hand
    // at this moment.
    IObject* pack = getItem(4);
    auto* charges = isItemOfKind(pack, soldierTemplate()->getTemplateIds().expPack) ? dynamic_cast<FireArms*>(pack)
                                                                                     : nullptr;
    if (charges == nullptr) {
        DebugMessage(DTError, c_soldierItemsSource, __LINE__) << "ExpPack NotFound!";
        return;
    }
    charges->detonatePooledProjectiles();
}

// True lets the fire event through to the item, and false stops it. Items other than the two tools
// pass unchanged.
bool TWSoldier::runToolProcedure(IObject* active)
{
    const SoldierTemplateIds& ids = soldierTemplate()->getTemplateIds();
    const bool medPack = isItemOfKind(active, ids.medPack);
    if (!medPack && !isItemOfKind(active, ids.repairPack))
        return true;
    // The reload time is cut to a whole number before the comparison: with 5.9, a magazine of 5 is
    // only fired, while 6 starts the procedure.
    auto* tool = dynamic_cast<FireArms*>(active);
    // A tool charged no further than its reload time is only fired.
    if (tool == nullptr || float(tool->getCurrentMagazine()) <= std::trunc(tool->fireArmsTemplate()->m_reloadTime))
        return true;
    return medPack ? runMedPack(*tool) : runRepair(*tool);
}

bool TWSoldier::isItemOfKind(IObject* object, int32_t kind) const
{
    // Only the low byte of the template id tells the kind, so an id of 0x1234 matches kind 0x34. A
    // kind of -1 matches nothing, which covers kinds that are not set.
    return object != nullptr && kind != -1 && object->getTemplate() != nullptr &&
           (object->getTemplate()->getId() & 0xFF) == kind;
}

// ---- the medic's and the engineer's tools ----

namespace {


bool hasHitPoints(IArmor* armor) { return armor != nullptr && !armor->isDestroyed() && armor->getHitPoints() > 0.0f; }

// Strictly between zero and the maximum: a dead soldier or a wreck cannot be treated, nor can
// anyone at full strength.
bool isWounded(IArmor* armor) { return hasHitPoints(armor) && armor->getHitPoints() < armor->getMaxHitPoints(); }

tw::EventLogger* openEventLog()
{
    tw::IGameApplication* app = tw::getGameApplication();
    tw::EventLogger* log = app != nullptr ? app->getEventLogger() : nullptr;
    return log != nullptr && log->isOpen() ? log : nullptr;
}

int32_t playerIdOf(IObject* object)
{
    // A soldier the server seated his player in knows him only as its tool user.
    if (auto* soldier = dynamic_cast<TWSoldier*>(object))
        if (IPlayer* user = soldier->toolUser())
            return user->getId();
    auto* position = object != nullptr ? static_cast<IPlayerControlObject*>(findPlayerControlObject(object)) : nullptr;
    IPlayer* player = position != nullptr ? position->getPlayer() : nullptr;
    return player != nullptr ? player->getId() : -1;
}

std::string playerText(int32_t id) { return id >= 0 ? std::to_string(id) : std::string("(unknown)"); }

} // namespace

// Empties the list even without an object manager, so nothing is left over from an earlier search.
// The soldier may be in the result himself, which the heal and repair loops skip.
void TWSoldier::collectToolCandidates(float radius, std::vector<IObject*>& out)
{
    out.clear();
    ObjectFlagFilter roots(OFIsRoot);
    if (manager() != nullptr)
        manager()->getObjectsInSphere(getAbsolutePosition(), radius, out, &roots);
}

bool TWSoldier::runMedPack(FireArms& tool)
{
    IPlayer* player = toolUser();
    if (player == nullptr || manager() == nullptr)
        return false;
    TWSoldierTemplate* t = soldierTemplate();
    ObjectList found;
    collectToolCandidates(t->m_healDistance, found);
    IObject* healed = nullptr;
    for (IObject* other : found) {
        if (other == this || other->getTemplate() == nullptr ||
            (other->getTemplate()->getId() & 0xFF) != (t->getId() & 0xFF))
            continue;
        // Squared lengths are compared to spare the square root. The first wounded soldier in list
        // order is taken, not the nearest.
        if (getAbsolutePosition().vectorTo(other->getAbsolutePosition()).lengthSquared() >
                t->m_healDistance * t->m_healDistance ||
            !isWounded(ownArmorOf(other)))
            continue;
        healed = other;
        break;
    }
    float factor = t->m_healFactor;
    // The medic treats himself only when nobody else in reach is wounded, and then with the
    // self-heal factor.
    if (healed == nullptr) {
        if (!isWounded(ownArmorOf(this)))
            return false;
        healed = this;
        factor = t->m_selfHealFactor;
    }
    if (auto* soldier = dynamic_cast<TWSoldier*>(healed))
        soldier->handleDamage(-factor);
    // Read after the healing, so the progress shows the new hit points.
    IArmor* armor = armorOf(healed);
    m_healProgress = armor->getMaxHitPoints() > 0.0f ? armor->getHitPoints() / armor->getMaxHitPoints() : 0.0f;
    tw::EventLogger* log = openEventLog();
    // An end time of -1 means that no procedure is running, so the begin event is logged for the
    // first heal and not for those that follow.
    if (log != nullptr && m_medPackEndTime == -1.0f) {
        log->beginEvent("beginMedPack", player);
        log->addEventParam("medpack_status", tool.getCurrentMagazine());
        log->addEventParam("healed_player", playerText(healed == this ? player->getId() : playerIdOf(healed)));
        log->endEvent();
    }
    // Renewed by each heal; endToolProcedures closes the procedure once this time falls behind.
    m_medPackEndTime = m_accumulatedTime;
    return true;
}

bool TWSoldier::runRepair(FireArms& tool)
{
    IPlayer* player = toolUser();
    if (player == nullptr || manager() == nullptr)
        return false;
    TWSoldierTemplate* t = soldierTemplate();
    ObjectList found;
    // One search serves both repair and mine clearing, so it uses the larger distance and each
    // branch then applies its own limit.
    collectToolCandidates(std::max(t->m_repairDistance, t->m_disarmMinesDistance), found);
    // Stance selects the job: crouching clears mines, and in that stance no repair is tried.
    if (getStance() == 1)
        return clearMine(found);
    IObject* chosen = nullptr;
    float chosenDistance = 0.0f;
    for (IObject* other : found) {
        if (other == this || hasTemplateClass(other, c_templateClassSoldier))
            continue;
        IArmor* armor = armorOf(other);
        int32_t team = other->getTeam();
        // The target's size extends the reach: a radius of 4 and a repair distance of 2 allow 6,
        // compared below as 36 against the squared distance.
        float reach = other->getBoundingRadius() + t->m_repairDistance;
        float distance = getAbsolutePosition().vectorTo(other->getAbsolutePosition()).lengthSquared();
        IBase* position = findPlayerControlObject(other);
        // Only damaged objects with a player position qualify. Team 0 may be repaired by either
        // side, other teams only by their own.
        if (position == nullptr || !isWounded(armor) || (team != 0 && team != getTeam()) || distance > reach * reach)
            continue;
        // A boat at or below its critical level sinks: it cannot be repaired.
        auto* vehicle = dynamic_cast<PlayerControlObject*>(static_cast<IPlayerControlObject*>(position));
        if (vehicle != nullptr && vehicle->pcoTemplate()->m_vehicleCategory == VCSea &&
            armor->getHitPoints() <= armor->getCriticalDamage())
            continue;
        // A nearer candidate that is larger keeps the current choice.
        if (chosen == nullptr ||
            (distance < chosenDistance && other->getBoundingRadius() <= chosen->getBoundingRadius())) {
            chosen = other;
            chosenDistance = distance;
        }
    }
    if (chosen == nullptr)
        return false;
    IArmor* armor = armorOf(chosen);
    armor->repair(t->m_repairFactor);
    // Progress is measured from the critical level, not from zero: with a maximum of 100, a
    // critical level of 20 and 60 hit points it is 40 / 80 = 0.5. Below the critical level it is
    // negative, and an empty span counts as complete.
    float span = armor->getMaxHitPoints() - armor->getCriticalDamage();
    m_repairProgress = span > 0.0f ? (armor->getHitPoints() - armor->getCriticalDamage()) / span : 1.0f;
    tw::EventLogger* log = openEventLog();
    if (log != nullptr && m_repairEndTime == -1.0f) {
        log->beginEvent("beginRepair", player);
        log->addEventParam("repair_status", tool.getCurrentMagazine());
        log->addEventParam("vehicle_type", templateNameOf(chosen));
        if (int32_t id = playerIdOf(chosen); id >= 0)
            log->addEventParam("vehicle_player", id);
        log->endEvent();
    }
    m_repairEndTime = m_accumulatedTime;
    return true;
}

// Handles one charge per call, the first in reach in list order. True lets the tool fire; false
// tells runToolProcedure's caller to swallow the event.
bool TWSoldier::clearMine(const std::vector<IObject*>& found)
{
    const SoldierTemplateIds& ids = soldierTemplate()->getTemplateIds();
    for (IObject* other : found) {
        const bool expPack = isItemOfKind(other, ids.expPackProjectile);
        if (!expPack && !isItemOfKind(other, ids.landmineProjectile))
            continue;
        auto* mine = dynamic_cast<Projectile*>(other);
        float reach = other->getBoundingRadius() + soldierTemplate()->m_disarmMinesDistance;
        float distance = getAbsolutePosition().vectorTo(other->getAbsolutePosition()).lengthSquared();
        if (mine == nullptr || distance > reach * reach)
            continue;
        mine->rest();
        // The layer's weapon gets the charge back.
        auto* layer = dynamic_cast<FireArms*>(getItem(expPack ? 4 : 5));
        // The round goes to this soldier's own weapon, in slot 4 for a pack or slot 5 for a mine,
        // and only if that weapon fires the very same projectile template.
        if (layer != nullptr && layer->getProjectileTemplate() == other->getTemplate())
            layer->addAmmo(1);
        return true;
    }
    return false;
}

void TWSoldier::endToolProcedures()
{
    // A tick without a heal or repair ends the procedure in the event log.
    const float tick = 1.0f / 30.0f;
    struct Procedure {
        // A reference, so that resetting it in the loop below changes the soldier's member and not
        // a copy.
        float& endTime;
        const char* event;
    };
    for (Procedure p : {Procedure{m_medPackEndTime, "endMedPack"}, Procedure{m_repairEndTime, "endRepair"}}) {
        // With a last heal at 10.00 the procedure is still running at 10.03 and ends at 10.05,
        // since a tick is about 0.033.
        if (p.endTime == -1.0f || m_accumulatedTime - p.endTime <= tick)
            continue;
        // Reset before the log is consulted, so the procedure ends even with no open log or no
        // user, and the next heal or repair can begin a new one.
        p.endTime = -1.0f;
        IPlayer* user = toolUser();
        if (tw::EventLogger* log = openEventLog(); log != nullptr && user != nullptr) {
            log->beginEvent(p.event, user);
            log->endEvent();
        }
    }
}

// ---- obstacles ----

void TWSoldier::touchObstacle(IObject* obstacle)
{
    m_touchedObstacle = true;
    // Each touch is reported to the obstacle on every machine, while the damage below is the
    // server's business.
    obstacle->handleEvent(0, nullptr);
    IGameServer* server = getGameServer();
    if (server == nullptr)
        return;
    uint32_t id = obstacle->getId();
    // An obstacle hurts once while its id is in this list, so staying in contact does not cost hit
    // points on every call.
    if (std::find(m_touchedObstacles.begin(), m_touchedObstacles.end(), id) != m_touchedObstacles.end())
        return;
    m_touchedObstacles.push_back(id);
    // The cast is unchecked: callers must pass only objects whose template is an ObstacleTemplate.
    auto* t = static_cast<ObstacleTemplate*>(obstacle->getTemplate());
    if (auto* damage = queryInterfaceAs<IServerDamage>(server))
        damage->applyDamage(this, t->m_damage, -1, -1, -1, getAbsolutePosition(), -1, false, true);
}

} // namespace tovi::kov2::world

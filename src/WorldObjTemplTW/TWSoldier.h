/*
 * The soldier: the body of an infantry player. A bundle whose parts hang on
 * the bones of a skeleton, posed by four animation layers (lower body,
 * upper body, camera-shake overrides and hand signs), moved by its player's
 * input, hurt and killed through its armor, and controlled through the
 * player-control interface that vehicle positions answer too:
 *
 *     IObject* soldier = soldierTemplate->createObject();   // TWSoldierTemplate.h
 *     soldier->setAbsolutePosition(spawn);
 *     soldier->init();
 *     static_cast<IPlayerControlObject*>(soldier->queryInterface(50373))->enter(player, 0);
 *     // each tick: handlePlayerInput, updateInGroup, the collision pass's handleCollision
 *
 * The IObject operations map as: updateVisual the visual update, update the
 * frame update, updateInGroup the tick's update. The soldier decides on the
 * server; a dead soldier ignores input, events and further damage.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Engine/BoneAnimation/AnimationStateInstance.h"
#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Io/Input.h"
#include "Engine/Math/Mat4.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/ObjectRef.h"
#include "Engine/WorldObjTemplBase/Bundle.h"
#include "Engine/WorldObjTemplBase/ObjectTemplateUtils.h"
#include "Engine/WorldObjTemplBase/TemplateComponents.h"
#include "WorldObjTemplTW/Item.h"
#include "WorldObjTemplTW/OwnPartsWatch.h"
#include "WorldObjTemplTW/SoldierAnimation.h"
#include "WorldObjTemplTW/SoldierMovement.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"

namespace tovi::kov2::world {

class ActiveKitPart;
class FireArms;
class IAnimatedBundle;
class IPhysicsNode;
class SoldierSoundHandler;

class TWSoldier : public Bundle, public IPlayerControlObject, public ISoldierMotion, public IItemHolder {
public:
    static constexpr int32_t c_historySize = 16;
    static constexpr int32_t c_maxRewindTicks = 14;
    static constexpr float c_maxRewindPing = 0.2f;
    // Update flag of a tick the game client replays.
    static constexpr uint32_t c_updateFlagReplay = 0x4;

    explicit TWSoldier(TWSoldierTemplate* objectTemplate);

    // One count for the object and both interfaces.
    int addRef() override { return Bundle::addRef(); }
    int release() override { return Bundle::release(); }
    // 1 and 50040 the object, the saver, 50333 the item holder, 50373 the player-control interface.
    IBase* queryInterface(uint32_t iid) override;

    // ---- IObject ----
    void init() override;
    void removeFromWorld() override;
    void destroy() override;
    void updateVisual(float dt, float distanceToCamera) override;
    void update(float dt) override;
    void updateInGroup(float dt, uint32_t updateFlags) override;
    bool handleCollision(IObject* other, const Vec3* velocity, const Vec3* normal, const Vec3* relativePosition,
                         int32_t ownMaterial, int32_t otherMaterial) override;
    void handlePlayerInput(IPlayer* player, const io::PlayerInput* input, float dt) override;
    void handleEvent(int32_t type, const void* data) override;
    void createNetworkable() override;
    // A positive amount hurts through the armor, a negative one heals.
    virtual void handleDamage(float amount);

    // ---- IPlayerControlObject ----
    IPlayer* getPlayer() override { return occupant(); }
    // The occupant, or the player seated in the soldier without entering it
    // (the server's spawn): whose the medpack's and repair pack's work is.
    IPlayer* toolUser() const;
    IObject* getSoldier() override { return nullptr; }
    bool isOccupied() override { return m_occupied; }
    int32_t getLastPlayerId() override { return -1; }
    double getLastExitTime() override { return -1.0; }
    void enter(IPlayer* player, int32_t force) override;
    void exit(int32_t keepPlayer) override;
    IObject* releasePlayer() override;
    int32_t getPcoId() override { return 0; }
    void setPcoId(int32_t) override {}
    CameraList& getCameras() override { return m_cameras; }
    void nextCamera() override {}
    ICamera* getCurrentCamera() override { return m_cameras.empty() ? nullptr : m_cameras.front(); }
    PositionMap& getPositions() override { return m_positions; }
    PositionIdList& getPositionIds() override { return m_positionIds; }
    IPlayerControlObject* getControllingPosition() override { return this; }
    void clearWeapons() override { m_weapons.clear(); }
    void addWeapon(IObject* weapon) override { m_weapons.push_back(weapon); }
    int32_t getWeaponCount() override { return static_cast<int32_t>(m_weapons.size()); }
    WeaponList& getWeapons() override { return m_weapons; }
    IObject* getWeapon(int32_t index) override;
    bool isSubPos() override { return false; }
    bool isSonarPos() override { return false; }
    bool isArtPos() override { return false; }
    void addOccupant(int32_t team) override { setTeam(static_cast<uint8_t>(team)); }
    void removeOccupant() override {}
    int32_t getVehicleTeam() override { return getTeam(); }
    void addControlledPart(IObject* part) override;
    void removeControlledPart(IObject* part) override;
    void setAbandonTime(float) override {}
    void setSpawnerId(int32_t) override {}
    int32_t getSpawnerId() override { return -1; }
    void setSpawnerFlag(bool) override {}
    bool getSpawnerFlag() override { return false; }
    const Vec3& getNameTagOffset() override { return soldierTemplate()->m_nameTagOffset; }
    const Vec3& getCameraOffset() override { return soldierTemplate()->m_secondOffset; }
    float getCameraDistanceFactor() override { return soldierTemplate()->m_positionScale; }
    int32_t getVehicleCameraShake() override { return -1; }
    float getVehicleFov() override { return 0.0f; }

    // ---- ISoldierMotion (ladders and swimming) ----
    IObject* getSoldierObject() override { return this; }
    SoldierMotionFields& getMotionFields() override { return m_motion; }
    bool isDestroyed() override { return m_dead; }
    bool hasAnimationSystem() override;
    uint32_t getAnimationStateFlags(int32_t layer) override;
    bool isInAnimationState(int32_t layer, const std::string& name) override;
    void setAnimationState(int32_t layer, const std::string& name, bool force) override;
    int32_t resetAnimationStates() override;
    float getAimPitch() override { return m_pitch; }
    void resetAim() override;
    IObject* getEye() override;

    // ---- view ----
    // First person only for a local human player; ignored while hidden.
    void setFirstPerson(bool on);
    bool isFirstPerson() const { return m_firstPerson; }
    void updatePartVisibility();
    // The field of view the soldier's parts are drawn with: the template's
    // first-person one in first person, else -1 (the view's own).
    float partFov() const { return m_firstPerson ? soldierTemplate()->m_1pFov : -1.0f; }
    // Gives the part, and everything below it, the field of view: their
    // meshes draw with it and the emitters of their effect bundles hand it
    // to what they spawn.
    static void setPartFov(IObject* part, float fov);
    // 1 crouching, 2 lying, else 0 (the lower layer's flags).
    int32_t getStance();
    const Vec3& getPoseCameraPos(int32_t stance) { return soldierTemplate()->getPoseCameraPos(stance); }
    // The position a remote shooter's hit is tested against: rewound by the
    // shooter's ping (at most 0.2 s) and the collision latency. One static
    // vector that the next call overwrites.
    const Vec3& getLagCompensatedPosition(IPlayer* shooter);

    // ---- animation layers ----
    // Layers 0 and 1 to the state by id; an upper state without a weapon
    // state stops the weapon's animation.
    void setLayerState(int32_t layer, int32_t state);
    // As setLayerState, starting and ending a ladder climb with the lower layer's climbing flag.
    void setLayerStateTracked(int32_t layer, int32_t state);
    void setAnimationOverride(int32_t index);
    void setOverrideState(int32_t state);
    // Both layers to the template's defaults.
    void setDefaultLayerStates();
    void playFireAnimation();
    // A vehicle position takes the soldier: flags bit 0x1 roots the skeleton
    // at the pelvis, bit 0x10 stands him; empty names give the sitting states.
    void sitInVehicle(int32_t flags, const std::string& lowerState, const std::string& upperState);
    // Logs "Lower State: <state> frame:<t>" and the same for the upper layer (Info).
    void showAnimationStateInfo();
    geom::AnimationStateInstance& getLayer(int32_t layer) { return m_layers[layer]; }
    int32_t getLayerState(int32_t layer) const { return m_layers[layer].getCurrentState(); }
    // The name of the layer's current state, empty without one.
    std::string getLayerStateName(int32_t layer) const;

    // ---- the rest other subsystems call ----
    // The active weapon fired with recoil force: draws this tick's amounts
    // (every machine alike) and starts the curve.
    void startRecoil();
    int32_t getRecoilCounter() const { return (m_movementFlags & SMFRecoilCounter) >> 8; }
    float getRecoilUp() const { return m_recoilUp; }
    float getRecoilLeftRight() const { return m_recoilLeftRight; }
    // The first-person view's zoom factor and camera offset the visual update
    // moves towards (a zooming weapon sets them; 1 and its camera position undo it).
    void setZoomTarget(float zoom) { m_zoomTarget = zoom; }
    float getZoomTarget() const { return m_zoomTarget; }
    void setTargetCameraOffset(const Vec3& offset) { m_targetCameraOffset = offset; }
    const Vec3& getTargetCameraOffset() const { return m_targetCameraOffset; }
    uint16_t getNetworkFlags() const { return m_movementFlags; }
    void setNetworkFlags(uint16_t flags);
    void ignoreCollisionsWith(IObject* object);
    void setExplosionTime();
    // The smallest damping of the active kit parts (the game logic's kit speed factor).
    float getKitSpeedFactor() const { return getKitDamping(); }
    bool isSwimming() { return (getAnimationStateFlags(SLLower) & AFIsSwimming) != 0; }
    void setReplay(bool replay) { m_replay = replay; }
    const io::PlayerInput& getPlayerInput() const { return m_lastInput; }
    bool isDead() const { return m_dead; }
    // The soldier's own hit indication (its player hit something): the HUD
    // flashes while the count grows.
    void showHitIndication() { ++m_hitIndications; }
    int32_t getHitIndications() const { return m_hitIndications; }
    int8_t getForwardByte() const { return m_forwardByte; }
    int8_t getStrafeByte() const { return m_strafeByte; }
    float getSpeedFactor() const { return m_speedFactor; }
    // The velocity the last input asked of the collision response.
    const Vec3& getDesiredVelocity() const { return m_desiredVelocity; }
    float getPitch() const { return m_pitch; }
    float getHorizontalTwist() const { return m_horizontalTwist; }
    float getYawOffset() const { return m_yawOffset; }
    const Vec3& getGroundNormal() const { return m_groundNormal; }
    // The moving object last stood on (itself while lying down); null when none lives.
    IObject* getGroundObject() const { return m_groundObject.get(); }
    IObject* getSecondSkeletonPart() const { return m_secondSkeletonPart.get(); }
    geom::Skeleton* getSkeleton() const { return m_skeleton; }
    geom::Skeleton* getCollisionSkeleton() const { return m_collisionSkeleton; }
    // Writes a position into the history as a tick does.
    void recordPosition(const Vec3& position);

    TWSoldierTemplate* soldierTemplate() const { return static_cast<TWSoldierTemplate*>(m_template); }

    // ---- speaking (SoldierSpeech.cpp) ----
    // The hand sign (clamped to 0..6), the lips' symbols (replacing any left) and the spoken wave.
    void speak(int32_t sign, const std::string& symbols, const std::string& wave);
    // A sign outside 0..6 shows none; the symbols join the queue.
    void speakSymbols(int32_t sign, const std::string& symbols);
    const std::string& getSpeakQueue() const { return m_speakQueue; }
    float getSpeakTimer() const { return m_speakTimer; }
    bool isSpeaking() const { return !m_speakQueue.empty() || m_speakTimer > 0.0f; }

    // ---- items and kit (SoldierItems.cpp) ----
    // IItemHolder: slots 1 .. item count - 1; index 0 or another bad index
    // stands for the item's own index.
    bool isAddItemOk(IObject* object, int32_t index) override;
    bool addItem(IObject* object, int32_t index) override;
    IObject* getItem(int32_t index) override;
    IObject* removeItemObject(IObject* object) override;
    IObject* removeItem(int32_t index) override;
    void setHolderValue(int32_t value) override { m_holderValue = value; }
    int32_t getHolderValue() override { return m_holderValue; }
    // Makes the slot's item the active one and raises it.
    void enableItem(int32_t index);
    // enableItem without the select-inhibit link and the HUD.
    void enableItemDirect(int32_t index);
    void disableItem(int32_t index);
    // The carried weapon of the object id; null (Error) for none.
    IObject* getWeaponFromId(uint32_t id);
    // A weapon with rounds from the kit's list of item indexes, else its first.
    void selectNextUsableItem();
    // Console "addItem": a new object of the template into the slot, enabled.
    void addItemByName(const std::string& templateName, int32_t index);
    // Takes the kit's items and parts; a kit already carried is dropped first.
    bool addKit(IObject* kit);
    // Console "addKitByName".
    void addKitByName(const std::string& templateName);
    bool addKitPart(IObject* part);
    bool bindKitPartToBone(IObject* part, uint16_t boneName, int32_t copyCount);
    bool detachKitPart(uint32_t partId);
    // Gives the items and parts back to the kit and lays it below the soldier; false without a kit.
    bool dropKit();
    int32_t getKitId() const { return m_kitId; }
    int32_t getKitType() const { return m_kitType; }
    int32_t getActiveItemIndex() const { return m_activeItem; }
    int32_t getItemSlotCount() const { return static_cast<int32_t>(m_itemSlots.size()); }
    // The active kit parts still in the world, in the order they came.
    std::vector<ActiveKitPart*> getActiveKitParts() const;
    // The smallest damping of the active kit parts (1 without any): it softens falls.
    float getKitDamping() const;
    // The root objects within the radius that the medpack and repair pack
    // consider, in the object manager's order.
    virtual void collectToolCandidates(float radius, std::vector<IObject*>& out);
    const std::vector<uint32_t>& getKitPartIds() const { return m_kitPartIds; }
    // The medpack's and the repair pack's work shown on the HUD (0..1); -1 while none runs.
    float getHealProgress() const { return m_healProgress; }
    float getRepairProgress() const { return m_repairProgress; }

    // ---- projectiles and replication (SoldierReplication.cpp) ----
    // A projectile of the team hit the soldier: the friendly-fire voice when
    // it is his player's team, at most once in 3 s of game time.
    void playFriendlyFireSound(int32_t team);
    int32_t getFriendlyFireVoiceCount() const { return m_friendlyFireVoices; }
    // What the networkable reads and sets: look angles, the smoothed input
    // bytes, the item selection, the object that last threw the soldier
    // (kept by id) and the dead flag of received hit points.
    void setLookAngles(float pitch, float yawOffset)
    {
        m_pitch = pitch;
        m_yawOffset = yawOffset;
    }
    void setStateBytes(int8_t forward, int8_t strafe)
    {
        m_forwardByte = forward;
        m_strafeByte = strafe;
    }
    uint32_t getSelectionValue() const { return m_selectionValue; }
    void setSelectionValue(uint8_t value) { m_selectionValue = value; }
    bool hasImpactSource() const;
    void setImpactSource(IObject* source) { m_impactSourceId = source != nullptr ? source->getId() : 0; }
    void setDead(bool dead) { m_dead = dead; }

protected:
    ~TWSoldier() override;

private:
    // Creation.
    void createSkeletons(TWSoldierTemplate* t);
    void bindParts(TWSoldierTemplate* t);
    // The third-person skeleton's bones back to the template skeleton's pose.
    void restPose();
    void collectCameras(IObject* from, int32_t positionId);
    void collectPositions();

    // Ticks.
    void updateSoundState(float dt);
    // The active weapon's rules on this tick's input: fire and alternate
    // fire gating, zoomed and recoiling look, the switch when it runs dry.
    void applyActiveWeaponInput(io::PlayerInput& input);
    void setRecoilCounter(int32_t counter);
    void adjustUpAxis();
    void updateParachute();
    void updateCamera();
    // The active item, when held unbound, points where the view does (yaw, pitch, roll in radians).
    void aimHeldItem(const Vec3& look, const Mat4* eye);
    void reposeCollisionSkeleton(float dt);
    void updateDead();
    void updateAlive();
    void applyKnockBack(bool turnBody);
    void handleGroundContact(IObject* other, const Vec3& normal, int32_t otherMaterial);
    void endKnockBack(const Vec3& normal);

    // Animation.
    bool updateLayers(float dt);
    void updateAnimations(float dt);
    void poseThirdPerson(float pitch, float yaw);
    void followBones();
    void chooseDeathStates(int32_t hitBone, bool fromBehind);
    void chooseHitState(bool fromBehind);
    bool mayChangeUpperStateInFirstPerson() const;
    void playOnBothLayers(int32_t lower, int32_t upper, bool force);
    void playOnBothLayers(const char* lower, const char* upper, bool force);
    void openParachute(bool open);
    bool lowerStateIs(int32_t id) const { return id >= 0 && m_layers[SLLower].getCurrentState() == id; }
    bool isInKnockBack() const;

    bool isHidden() const { return (mFlags & OFRemoved) != 0; }
    bool isInVehicle() const { return m_parent != nullptr; }
    IPhysicsNode* ownPhysicsNode() const;
    bool playerIsLocalHuman() const;
    bool controlledByBot() const;

    // Objects the soldier names across ticks are kept by id (ObjectRef): a
    // part, a ladder or whatever he stands on may be deleted on its own.
    std::vector<ObjectRef> m_controlledParts;
    WeaponList m_weapons;
    // Part, bone and copy count of the first-level parts bound to bones.
    struct BoundPart {
        ObjectRef part;
        int32_t bone;
        int32_t count;
    };
    std::vector<BoundPart> m_boneMap;

    Vec3 m_groundNormal{0.0f, 1.0f, 0.0f};
    bool m_groundIsTerrain = false;
    bool m_groundStored = false;
    SoldierMotionFields m_motion;
    ObjectRef m_groundObject;
    uint16_t m_movementFlags = 0;
    uint16_t m_hitIndications = 0;

    float m_pitch = 0.0f;
    float m_yawOffset = 0.0f;
    float m_verticalTwist = 0.0f;
    float m_horizontalTwist = 0.0f;
    float m_lean = 0.0f;

    geom::AnimationStateInstance m_layers[SLCount];
    int32_t m_lastUpperState = -1;

    Vec3 m_targetCameraOffset;
    Vec3 m_cameraOffset;
    float m_zoomTarget = 1.0f;
    float m_zoom = 1.0f;
    Mat4 m_firstPersonMotion;
    // Where the third-person skeleton's root bones stand, in the soldier's frame.
    Mat4 m_skeletonRoot;

    // The occupant, kept by player id (-1 for none): he may leave the game
    // while his soldier stays.
    int32_t m_playerId = -1;
    IPlayer* occupant() const;
    bool m_occupied = false;
    bool m_dead = false;
    bool m_firstPerson = false;
    bool m_thirdPerson = true;
    float m_recoilUp = 0.0f;
    float m_recoilLeftRight = 0.0f;

    CameraList m_cameras;
    PositionMap m_positions;
    PositionIdList m_positionIds;
    // Drops a freed part from m_positions and m_weapons (held apart: the
    // soldier fills its object pool element nearly to the brim).
    std::unique_ptr<OwnPartsWatch> m_partsWatch{new OwnPartsWatch(m_positions, m_weapons)};

    io::PlayerInput m_lastInput;
    int8_t m_forwardByte = 0;
    int8_t m_strafeByte = 0;
    bool m_touchedObstacle = false;
    bool m_replay = false;
    float m_speedFactor = 1.0f;
    Vec3 m_desiredVelocity;

    ObjectRef m_parachute;
    ObjectRef m_secondSkeletonPart;
    // The two instances come from the heap, not from the animation module's
    // pool of skeletons, which a world left to the modules' shutdown would
    // outlast. Null without a template skeleton.
    struct SkeletonInstances {
        geom::Skeleton drawn;
        geom::Skeleton collision;
    };
    std::unique_ptr<SkeletonInstances> m_skeletonInstances;
    geom::Skeleton* m_skeleton = nullptr;
    geom::Skeleton* m_collisionSkeleton = nullptr;

    Vec3 m_history[c_historySize];
    int32_t m_historyIndex = 0;

    float m_airTime = 0.0f;
    float m_lieDownTimer = 0.0f;
    float m_reposeTimer = 0.0f;
    float m_repairProgress = -1.0f;
    float m_repairProgressShown = -1.0f;
    float m_repairDisplayTime = 0.0f;
    double m_lastExplosionTime = -1000.0;
    float m_accumulatedTime = 0.0f;
    float m_lodValue = 0.0f;
    float m_scaledDistance = 0.0f;

    std::unique_ptr<SoldierSoundHandler> m_soundHandler;
    ObjectRef m_ignoredCollisionObject;

    // Items and kit (SoldierItems.cpp).
    bool isValidSlot(int32_t index) const { return index >= 1 && index < getItemSlotCount(); }
    int32_t slotIndexFor(IObject* object, IItem* item, int32_t index, const char* operation);
    void raiseActiveItem(IObject* item);
    void enableItemAt(int32_t index, bool direct);
    // The object of a valid slot; null for an empty slot, and a slot whose object has gone is emptied.
    IObject* slotObject(int32_t index);
    void takeKitChildren(IObject* kit);
    void layKitBelow(IObject* kit);
    // On first touching an obstacle: the damage on a server, once per obstacle.
    void touchObstacle(IObject* obstacle);
    // The active item's events and the item switches; false for an event that is none of them.
    bool handleItemEvent(int32_t type, const void* data);
    bool maySwitchItem();
    // A ready detonator sets off the charges the explosive pack of slot 4 placed.
    void detonateCharges(IObject* detonator);
    // Whether the object's template has the one-byte id the soldier resolved for a kind of tool.
    bool isItemOfKind(IObject* object, int32_t kind) const;
    // The medpack's and repair pack's procedures on fire; false when they do nothing.
    bool runToolProcedure(IObject* active);
    bool runMedPack(FireArms& tool);
    bool runRepair(FireArms& tool);
    bool clearMine(const std::vector<IObject*>& found);
    void endToolProcedures();
    // Kit parts that steer in the air or override the animation (SoldierItems.cpp).
    bool kitOverridesAirMovement() const;
    // The situation the active kit parts pick their animation names by (KitPartSituation).
    int32_t kitSituation();
    // On the server or for the local player, with active kit parts, on foot, off ladders,
    // not swimming and not falling with the parachute.
    bool kitAnimationApplies();
    // The first fallback upper state of the active kit parts the state machine knows; -1 none.
    int32_t kitFallbackState();
    // Each tick: the first active part with a lower or upper state pair plays it; a layer no
    // part overrides any more goes back to the state it had before.
    void applyKitAnimationOverrides();
    int32_t m_kitSavedStates[2] = {-1, -1};

    // Speaking (SoldierSpeech.cpp).
    // The first part on a bone that is an animated bundle; null without one.
    IAnimatedBundle* face() const;
    // The hand-sign layer plays the sign's state after "HandSign_Freeze"; false (logged) without it.
    bool playHandSign(int32_t sign);
    // Each frame: the next symbol shows on the face every 0.1 s; half a second after the last the face looks again.
    void advanceSpeech(float dt);
    std::string m_speakQueue;
    float m_speakTimer = 0.0f;
    std::unique_ptr<ToneBuffer> m_speechTone;
    std::vector<int32_t> m_itemSlots;
    int32_t m_activeItem = -1;
    int32_t m_kitId = -1;
    int32_t m_kitType = 6;
    int32_t m_holderValue = -1;
    std::vector<uint32_t> m_kitPartIds;
    std::vector<ObjectRef> m_activeKitParts;
    std::vector<uint32_t> m_touchedObstacles;
    float m_healProgress = -1.0f;
    float m_medPackEndTime = -1.0f;
    float m_repairEndTime = -1.0f;

    // Replication and projectile fields (SoldierReplication.cpp).
    double m_lastFriendlyFireTime = -1000.0;
    int32_t m_friendlyFireVoices = 0;
    uint32_t m_selectionValue = 0;
    uint32_t m_impactSourceId = 0;
};

} // namespace tovi::kov2::world

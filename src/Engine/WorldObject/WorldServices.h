/*
 * What the world objects ask of the layers above the engine's world: the
 * sun's direction (set by the sky), the game's state (read through a source
 * the game installs), the count of world ticks, the AI main object while the
 * AI runs, and the cull distance of effect bundle templates. Each reads as a
 * neutral value until its owner sets it.
 *
 *     world::setGameStateSource([] { return game->getState(); });
 *     world::aiMain = myAiMain;          // null again when the AI stops
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/IBase.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

class IObject;
class IPlayer;

// Normalised direction towards the sun; (0, 0.707, 0.707) until set.
const Vec3& getSunDirection();
void setSunDirection(const Vec3& direction);

// The game's state; 0 without a source. In state 4 the frame loop leaves
// the object manager's frame update out.
using GameStateSource = int32_t (*)();
int32_t getGameState();
void setGameStateSource(GameStateSource source);

// Group updates of the object manager so far: a count of world ticks that
// runs whether or not frames are drawn.
uint32_t getWorldTickCount();
void advanceWorldTickCount();

// The AI main object: it keeps its grids up to date with the objects that
// moved, were resized or became visible, and runs one AI frame per server
// world tick (isActive, then addTime with the tick length, then update).
class IAIMain : public IBase {
public:
    virtual bool isActive() = 0;
    // aiObject is the object's AI object component.
    virtual void updateObject(IBase* aiObject) = 0;
    // Seconds added to the AI's clock.
    virtual void addTime(float step) = 0;
    virtual bool update() = 0;
    // The AI component that the AI template (iid 9990001) or else the
    // weapon template (9990004) of that name makes for the object, with one
    // reference; null when making it failed. iid 0: no AI related template
    // has the name.
    virtual IBase* createAIComponent(const std::string& name, IObject* object, uint32_t& iid) = 0;
    // Activates a component made so (the object is initialised).
    virtual void initAIComponent(IBase* component, uint32_t iid) = 0;
    // An AI object (iid 9990001) reads its object anew: its items or
    // weapons changed.
    virtual void refreshAIComponent(IBase* aiObject) = 0;
    // An AI object (iid 9990001) moves to the side: its object's team.
    virtual void setAIComponentSide(IBase* aiObject, int32_t side) = 0;
    // A radio message a player sent: the bots of the team hear it, all of
    // them or those within radius of the position.
    virtual void sendRadioMessage(int32_t message, int32_t team, int32_t senderId, const Vec3& position, float radius,
                                  bool toAll) = 0;
    // A bot plays the (AI) player on the side: a deactivated bot is reused,
    // else a new one is made; false when none can be.
    virtual bool addBot(IPlayer* player, int32_t side, const std::string& kit) = 0;
    // The player's bot stops playing (the player is gone); false when it has none.
    virtual bool removeBot(int32_t playerId) = 0;

protected:
    ~IAIMain() = default;
};

// Set by the AI while it runs; no reference is held.
extern IAIMain* aiMain;

// Template class of effect bundles.
constexpr uint32_t c_classIdEffectBundleTemplate = c_templateClassEffectBundle;

// Answered by effect bundle templates: their objects pass size culling
// within this distance of the camera.
class IEffectBundleCulling : public IBase {
public:
    static constexpr uint32_t c_iid = 380040;

    virtual float getCullDistance() = 0;

protected:
    ~IEffectBundleCulling() = default;
};

} // namespace tovi::kov2::world

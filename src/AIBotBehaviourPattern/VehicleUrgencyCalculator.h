/*
 * How attractive one vehicle (or one seat of one) is for one bot. The
 * change behaviours score the bot's current equipment, its soldier and the
 * vehicles around it and compare the scores:
 *
 *     VehicleUrgencyCalculator::Context context = ...;   // needs, arrays, contact
 *     float score = VehicleUrgencyCalculator::computeVehicleUrgency(vehicle, true, context);
 *
 * A score mixes the combat value (the vehicle's battle strengths against the
 * kinds of enemy the side wants to fight) and the transport value (its top
 * speed), weighted by the bot's combat and transport needs, scaled by the
 * vehicle's condition, and damped for 15 s after a teammate asked the bot
 * for the vehicle it sat in and after the vehicle changed sides. The
 * functions keep no state; a score of 0 or less is no reason to change.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace tovi::tw {

class Information;

namespace VehicleUrgencyCalculator {

struct Weights {
    float combat = 0.5f;
    float transport = 0.5f;
};

// The weights from the bot's smoothed transport and combat needs: each its
// share of the sum, all of it to the one need present, halves without need.
Weights chooseWeights(float transportNeed, float combatNeed);

// 1 up to heat 0.95, falling to 0 at heat 1 (the engine stops).
float getHeatFactor(float heat);
// An aircraft whose engine stopped from heat.
bool isOverheated(bool hasMobile, bool aircraft, float heat);

// The score left t - L seconds after a teammate contact on this vehicle:
// damped linearly over 15 s; forget is set once 15 s have passed.
float dampForContact(float score, float now, float contactTime, bool isContactVehicle, bool& forget);
// The same damping for a vehicle of the bot's side that changed sides lately.
float dampForSideChange(float score, float now, float stamp, bool ownSide);

// The combat value of summed strengths (one per combat strength type): the
// best squared strength among wanted types less the threat against the
// vehicle's type, else half the best squared strength of any type.
float rateStrengths(const std::vector<float>& strengths, const std::vector<float>& wanted,
                    const std::vector<float>& threat, int32_t ownType);

// Terrain normal dotted with the vehicle's up axis below the limit (0.7071:
// tilted by more than 45 degrees).
bool isTilted(float upDotNormal, float limit = 0.7071f);

// What the bot brings to every score.
struct Context {
    int32_t side = 0;
    int32_t botIndex = -1;
    // Per combat strength type; empty arrays want nothing and fear nothing.
    std::vector<float> threat;
    std::vector<float> wanted;
    // The bot's current equipment handle (0 for none).
    uint32_t currentEquipment = 0;
    Weights weights;
    float now = 0.0f;
    // The vehicle the bot sat in when a teammate last asked for it (0 for none).
    uint32_t contactVehicle = 0;
    float contactTime = -1000.0f;
    // Set by a score that found the contact 15 s old or older.
    mutable bool forgetContact = false;
};

// The facts of one vehicle record the score reads.
struct Facts {
    uint32_t handle = 0;
    bool hasPhysical = false;
    bool hasUnit = false;
    bool isPrimary = true;
    bool hasMobile = false;
    bool aircraft = false;
    bool armed = false;
    bool occupied = false;
    float heat = 0.0f;
    float maxSpeed = 0.0f;
    float health = 1.0f;
    float basicTemp = 0.0f;
    int32_t ownerSide = 0;
    float sideChangeStamp = -1.0e30f;
    int32_t combatType = 0;
    std::vector<float> strengths;
    // The primary's handle and facts for a seat or part; empty for a primary.
    uint32_t primaryHandle = 0;
    std::vector<Facts> primary;
    // The primary's other seats and weapons, for a primary.
    std::vector<Facts> secondaries;
};

// Reads the record and its plug-ins (and its primary's and secondaries' for
// the side); false without the record's AI object.
bool readFacts(const Information& info, int32_t side, Facts& facts);

// The parts of the score, from facts.
float computeTransportValue(const Facts& vehicle, bool otherVehicle, const Context& context);
float computeCombatValue(const Facts& vehicle, bool otherVehicle, const Context& context);
float computeVehicleUrgency(const Facts& vehicle, bool otherVehicle, const Context& context);

// The score of the vehicle behind the handle; 0 for a stale handle or a
// record without Physical and Unit plug-ins (logged).
float computeVehicleUrgency(uint32_t vehicle, bool otherVehicle, const Context& context);

} // namespace VehicleUrgencyCalculator

} // namespace tovi::tw

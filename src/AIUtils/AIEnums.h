/*
 * The AI's enumerations, shared by every AI folder. Their text forms (the
 * words scripts write and the messages for unknown words) are the AI's
 * stream operators, AI/AIStreamOperators.h. Values outside a list can be
 * stored: readers give fallback values such as -1 or the count.
 */
#pragma once

#include <cstdint>

namespace tovi::tw::ai {

// Information types of AI objects; a template's types hold bit n for type n.
enum InformationType : int32_t {
    ITUnknown = -1,
    ITProduction = 0, ITAmmunition, ITRepair, ITUnit, ITAir, ITGround, ITNaval, ITControlpoint, ITRadar,
    ITAirfield, ITTransportation, ITArtillery, ITFixed, ITCover, ITMobile, ITEditors, ITTopography, ITUnmanned,
    ITLowPriority, ITStructure, ITBiological, ITVegetation, ITSoldier, ITObstructedView, ITNoTemperature,
    ITNoRender, ITNoChildRender, ITScaleRender, ITSampling, ITTargetTemperature,
};

// Nodes of the strategic temperature tree.
enum TemperatureTreeNode : int32_t {
    TTNUnknown = -1,
    TTNTop = 0, TTNDynamic, TTNStatic, TTNFriendly, TTNHostile, TTNTactical, TTNStrategic,
    TTNFriendGroundAndNaval, TTNHostileGroundAndNaval, TTNFriendArtillery, TTNHostileArtillery, TTNFriendGround,
    TTNFriendNaval, TTNFriendAir, TTNHostileGround, TTNHostileAir, TTNHostileNaval, TTNFriendGroundFixed,
    TTNFriendGroundMobile, TTNFriendNavalFixed, TTNFriendNavalMobile, TTNFriendAirFixed, TTNFriendAirMobile,
    TTNHostileGroundFixed, TTNHostileGroundMobile, TTNHostileNavalFixed, TTNHostileNavalMobile, TTNHostileAirFixed,
    TTNHostileAirMobile, TTNDefensivePos, TTNTopography, TTNEditors, TTNFixedWeapons, TTNAirfield, TTNProduction,
    TTNRadar, TTNTransportation, TTNControlPoint, TTNSupplies, TTNSuppliesRepair, TTNSuppliesAmmunition,
};

enum CombatStrengthType : int32_t {
    CSTInfantry = 0, CSTLightArmour, CSTHeavyArmour, CSTNavalArmour, CSTSubmarine, CSTAir,
    CSTNumberOfTypes = 6, // "All", and what an unknown word reads as
};

// A strategic condition's kind and the parts of its test.
enum class ConditionType : int32_t { Constant = 0, Homogeneous = 1, Heterogeneous = 2, Unknown = 4 };
enum class ConditionStrength : int32_t {
    Required = 0, RequiredPositive, RequiredNegative, Advisory, AdvisoryPositive, AdvisoryNegative, Unknown,
};
enum class CompareType : int32_t { Crisp = 0, Fuzzy, FuzzySqr, Unknown };
enum class ConditionSide : int32_t { Friendly = 0, Enemy, Both, Unknown };
enum class Compare : int32_t {
    Equal = 0, EqualGreater, EqualSmaller, Quotient, QuotientGreater, QuotientSmaller, Difference,
    DifferenceGreater, DifferenceSmaller, Unknown,
};

// What a strategy condition measures (0 to 47; 48 for an unknown word).
enum class Conditional : int32_t {
    Carrier = 0, BattleShip, LCVP, Naval, Bomber, Fighter, AntiAir, Air, Infantery, Artillery, AntiTank,
    HeavyAttack, FastAttack, Security, AverageStrategicStrength, AttackStrategicStrength, DefenceStrategicStrength,
    Ticket, ControlPoint, Time, StartTime, Attacks, Defences, NumberOfFriendlyAreas, NumberOfNeutralAreas,
    NumberOfHostileAreas, Flank, Base, Close, Centre, Remote, Route, Bridge, North, West, South, East, FrontFlank,
    FrontBase, FrontClose, FrontCentre, FrontRemote, FrontNeutral, Front, Safe, EnemyObject, UnReachable,
    UnitConstant, Unknown,
};

// Kinds of strategic objects; 0, 21 and 25 have no name.
enum class StrategicObjectType : int32_t {
    Flank = 1, Centre, Base, Close, Remote, AirSpawner, LandSpawner, NavalSpawner, SoldierSpawner, StrongPoint,
    ChokePoint, Bridge, AirField, SupplyPoint, Route, ControlPoint, North, West, South, East,
    Front = 22, Safe, Enemy, Neutral = 26, Unknown = 27,
};

// Ownership state of a map cell or area.
enum class MapStatus : int32_t { Owned = 0, Hostile, Neutral, Unknown };

// The soldier kits, numbered as the game numbers them.
enum KitType : int32_t {
    KTScout = 0, KTAssault, KTAT, KTMedic, KTEngineer, KTRocketPack,
    KTNoKit = 6,
};
constexpr int32_t c_kitTypeCount = 6;

// A bot's level of detail; plan interpreters have columns for 0 to 2.
enum BotLodLevel : int32_t { BLLFull = 0, BLLMedium, BLLLight, BLLNone };

// Statement kinds of a bot action plan.
enum BAPStatementType : int32_t {
    BAPSTParallel = 0, BAPSTSerial, BAPSTPlanEnd, BAPSTIf, BAPSTWait, BAPSTWhile, BAPSTAimAt, BAPSTMoveTo,
    BAPSTMoveToDirection, BAPSTMoveToObject, BAPSTTrigger, BAPSTTriggerContinously, BAPSTIdle, BAPSTResetControls,
    BAPSTInfoWrapper, BAPSTAimingWrapper, BAPSTFinishedWrapper, BAPSTWeaponWrapper, BAPSTSense, BAPSTLookAt,
    BAPSTTurn, BAPSTRoll3d, BAPSTSoldierPose, BAPSTUpdateVehicle, BAPSTChangeWeapon, BAPSTICChangeVehicle,
    BAPSTICScout, BAPSTICTurnLock, BAPSTEvaluate, BAPSTNotifyBot, BAPSTPhysicsEnable,
    BAPSTNumberOfTypes = 31,
};

// The edge of a landing zone where the beach is.
enum LandingZoneDirection : int32_t { LZXMin = 0, LZZMin, LZXMax, LZZMax, LZUndefined };

// Radio messages the bots can listen to; 0 is no message.
enum RadioMessage : int32_t {
    RMNone = 0,
    RMRoger = 1, RMNegative = 2, RMPickup = 8, RMReinforcement = 9, RMAntitankSupport = 10, RMNavalSupport = 11,
    RMAirSupport = 12, RMArtilleryReady = 13, RMArmorSpotted = 15, RMInfantrySpotted = 16, RMUnitSpotted = 17,
    RMShipSpotted = 17, RMSubmarineSpotted = 19, RMAirplaneSpotted = 20, RMScoutSpotted = 21,
    RMControlPoint1 = 22, RMControlPoint2, RMControlPoint3, RMControlPoint4, RMControlPoint5, RMControlPoint6,
    RMControlPoint7, RMLocalDefending = 29, RMLocalAttacking = 30, RMLocalRoger = 31, RMLocalNegative = 32,
    RMLocalWait = 36, RMLocalFire = 37, RMLocalHoldFire = 38, RMLocalFireInHole = 39, RMLocalMedic = 40,
    RMLocalTakeCover = 41, RMLocalBailOut = 42, RMLocalCoverMe = 43, RMLocalHoldPosition = 44,
    RMLocalYouTakePoint = 45, RMLocalFallBack = 46, RMLocalStickTogether = 47, RMLocalFollowMe = 48,
    RMLocalGo = 49, RMControlPointAuto = 50, RMLocalGetIn = 51, RMLocalCheckYourSix = 52, RMLocalAbandonShip = 53,
    RMLocalNeedRepairs = 54, RMArtillerySupport = 59, RMNumberOfRadioMessages = 60,
};

// Sizes of the strength arrays of kits and units.
constexpr int32_t c_battleStrengthCount = 6;
constexpr int32_t c_strategicStrengthCount = 2;

} // namespace tovi::tw::ai

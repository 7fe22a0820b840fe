/*
 * The numbers that size and tune the whole AI: counts of bots, vehicle types,
 * behaviours and sides, the world map size, view distances, bot skill, the
 * vehicle types and groups, and per vehicle type its behaviours, plan
 * generators and plan interpreter. Level scripts set them through the
 * aiSettings console commands before the AI starts; every AI part reads them.
 *
 * One object (AISettings) implements both interfaces: IAISettings to read,
 * IAISettingsModifier to change. Each interface keeps its instance:
 *
 *     if (IAISettings* settings = IAISettings::getInstance())
 *         float distance = settings->getViewDistance();
 *
 * The three counts start unset (-1) and are set once.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AI/IPlanInterpreter.h"
#include "AIUtils/AIEnums.h"

namespace tovi::tw {

class BotBehaviour;
class BotBehaviourPattern;
class BotMoralAdmin;

class IAISettings {
public:
    IAISettings();
    virtual ~IAISettings();
    IAISettings(const IAISettings&) = delete;
    IAISettings& operator=(const IAISettings&) = delete;

    static IAISettings* getInstance() { return s_instance; }

    virtual int32_t getMaxBotCount() const = 0;
    virtual int32_t getBehaviourCount() const = 0;
    // Reported when not above 0, warned when it differs from the engine's map size.
    virtual float getWorldMapSizeX() const = 0;
    virtual float getWorldMapSizeZ() const = 0;
    // Null for an unset entry, an index outside the tables or tables not made yet.
    virtual BotBehaviour* getBehaviour(int32_t vehicleTypeId, int32_t behaviourId) const = 0;
    virtual BotBehaviour* getDefaultBehaviour(int32_t vehicleTypeId) const = 0;
    virtual IPlanInterpreter* getInterpreter(int32_t vehicleTypeId) const = 0;
    virtual BotBehaviourPattern* getPlanGenerator(int32_t vehicleTypeId, int32_t behaviourId) const = 0;
    virtual float getViewDistance() const = 0;
    virtual float getStatsViewDistance() const = 0;
    virtual int32_t getBattleStrengthTypeCount() const = 0;
    virtual int32_t getStrategicStrengthCount() const = 0;
    virtual int32_t getInformationGridDimension() const = 0;
    virtual int32_t getNSides() const = 0;
    virtual float getBotSkill() const = 0;
    virtual float getSAIUpdateFrequency() const = 0;
    virtual bool isRespawnAllowed() const = 0;
    virtual int32_t getVehicleCount() const = 0;
    // -1, with a Warning, for an unknown name.
    virtual int32_t getVehicleId(const std::string& name) const = 0;
    // The empty text, with a Warning, when there is none.
    virtual const std::string& getVehicleName(int32_t id) const = 0;
    virtual int32_t getNumberOfVehicleGroups() const = 0;
    // -1 for an unknown name.
    virtual int32_t getVehicleGroupId(const std::string& name) const = 0;
    virtual int32_t getVehicleGroup(int32_t vehicleTypeId) const = 0;
    virtual const std::string& getVehicleGroupName(int32_t groupId) const = 0;
    // Side 1 or 2; null for another side or none set.
    virtual const float* getStandardPersonality(int32_t side) const = 0;
    virtual BotMoralAdmin* getStandardMoralAdmin(int32_t side) const = 0;
    // The application's flag that a dedicated server start clears.
    virtual bool getApplicationFlag() const = 0;
    // The strategic map's debug pictures exist and draw only then.
    bool isGraphicsEnabled() const { return getApplicationFlag(); }
    // Back to unset counts: deletes the behaviours, generators and interpreters
    // and the vehicle names (AI.kill, before it deletes the settings).
    virtual void reset() = 0;
    virtual const float* getCombatStrengthWeights() const = 0;
    virtual float getCombatStrengthWeight(int32_t type) const = 0;

private:
    static IAISettings* s_instance;
};

class IAISettingsModifier {
public:
    IAISettingsModifier();
    virtual ~IAISettingsModifier();
    IAISettingsModifier(const IAISettingsModifier&) = delete;
    IAISettingsModifier& operator=(const IAISettingsModifier&) = delete;

    static IAISettingsModifier* getInstance() { return s_instance; }

    virtual void setMaxBotCount(int32_t count) = 0;
    virtual void setBehaviourCount(int32_t count) = 0;
    // The settings own what they store; a refused behaviour or generator is deleted.
    virtual void setBehaviour(int32_t vehicleTypeId, int32_t behaviourId, std::unique_ptr<BotBehaviour> behaviour) = 0;
    virtual void setDefaultBehaviour(int32_t vehicleTypeId, int32_t behaviourId) = 0;
    virtual bool addInterpreterEntry(int32_t vehicleTypeId, ai::BotLodLevel level, BAPEntry* entry) = 0;
    virtual bool addInterpreterEntry(int32_t vehicleTypeId, BAPEntry* entry) = 0;
    virtual bool removeInterpreterEntry(int32_t vehicleTypeId, ai::BotLodLevel level, BAPEntry* entry) = 0;
    virtual bool activateDefaultInterpreter(int32_t vehicleTypeId, ai::BAPStatementType type,
                                            ai::BotLodLevel level) = 0;
    virtual void setPlanGenerator(int32_t vehicleTypeId, int32_t behaviourId,
                                  std::unique_ptr<BotBehaviourPattern> generator) = 0;
    // A personality (one weight per behaviour), kept where the bots read it.
    virtual void setBasicBotWeights(const float* personality) = 0;
    // 64 to 65536 on both axes.
    virtual void setWorldMapSize(float x, float z) = 0;
    virtual void setViewDistance(float distance) = 0;
    virtual void setStatsViewDistance(float distance) = 0;
    virtual void setInformationGridDimension(int32_t dimension) = 0;
    virtual void setNSides(int32_t count) = 0;
    virtual void setBotSkill(float skill) = 0;
    virtual void setSAIUpdateFrequency(float frequency) = 0;
    virtual void setStandardPersonality(const float* personality, int32_t side) = 0;
    virtual void setStandardMoralAdmin(BotMoralAdmin* administrator, int32_t side) = 0;
    virtual void setRespawnAllowed(bool allowed) = 0;
    virtual void setVehicleCount(int32_t count) = 0;
    virtual void setVehicle(int32_t id, const std::string& name) = 0;
    virtual void createVehicleGroup(const std::string& name) = 0;
    virtual void addVehicleToVehicleGroup(int32_t vehicleTypeId, const std::string& groupName) = 0;
    virtual void reset() = 0;

private:
    static IAISettingsModifier* s_instance;
};

} // namespace tovi::tw

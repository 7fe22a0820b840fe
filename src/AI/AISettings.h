/*
 * The AI settings object behind IAISettings and IAISettingsModifier (see
 * IAISettings.h). Made at program start and by AI.reset; AI.kill resets and
 * deletes it.
 *
 * Beyond the design's checks, values that would size or index a table
 * wrongly are refused with a Warning: counts of 0 or less, more than 256
 * bots (player ids are 8 bits), behaviours (their ids are 8 bits) or
 * vehicle types, a world size outside 64 to 65536, an information-grid
 * dimension outside 1 to 256, a side count outside 0 to 2, indexes
 * outside the vehicle and group tables and sides other than 1 and 2; a
 * count set again while tables sized by it exist keeps its old value.
 */
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AI/AIRadio.h"
#include "AI/IAISettings.h"
#include "AIBotBehaviour/BotBehaviour.h"

namespace tovi::tw {

class AISettings final : public IAISettings, public IAISettingsModifier {
public:
    static constexpr int32_t c_maxBots = 256;
    static constexpr int32_t c_maxBehaviours = 256;
    // Per-vehicle tables are sized by it; a script's typo must not exhaust memory.
    static constexpr int32_t c_maxVehicleTypes = 256;
    // The AI main object makes grids of this many cells a side for every side.
    static constexpr int32_t c_maxInformationGridDimension = 256;
    static constexpr int32_t c_maxSides = 2;
    static constexpr float c_minWorldSize = 64.0f;
    static constexpr float c_maxWorldSize = 65536.0f;

    AISettings();
    ~AISettings() override;

    int32_t getMaxBotCount() const override { return m_maxBotCount; }
    int32_t getBehaviourCount() const override { return m_behaviourCount; }
    float getWorldMapSizeX() const override;
    float getWorldMapSizeZ() const override;
    BotBehaviour* getBehaviour(int32_t vehicleTypeId, int32_t behaviourId) const override;
    BotBehaviour* getDefaultBehaviour(int32_t vehicleTypeId) const override;
    IPlanInterpreter* getInterpreter(int32_t vehicleTypeId) const override;
    BotBehaviourPattern* getPlanGenerator(int32_t vehicleTypeId, int32_t behaviourId) const override;
    float getViewDistance() const override { return m_viewDistance; }
    float getStatsViewDistance() const override { return m_statsViewDistance; }
    int32_t getBattleStrengthTypeCount() const override { return ai::c_battleStrengthCount; }
    int32_t getStrategicStrengthCount() const override { return ai::c_strategicStrengthCount; }
    int32_t getInformationGridDimension() const override { return m_informationGridDimension; }
    int32_t getNSides() const override { return m_numberOfSides; }
    float getBotSkill() const override { return m_botSkill; }
    float getSAIUpdateFrequency() const override { return m_saiUpdateFrequency; }
    bool isRespawnAllowed() const override { return m_respawnAllowed; }
    int32_t getVehicleCount() const override { return m_vehicleCount; }
    int32_t getVehicleId(const std::string& name) const override;
    const std::string& getVehicleName(int32_t id) const override;
    int32_t getNumberOfVehicleGroups() const override { return int32_t(m_vehicleGroupNames.size()); }
    int32_t getVehicleGroupId(const std::string& name) const override;
    int32_t getVehicleGroup(int32_t vehicleTypeId) const override;
    const std::string& getVehicleGroupName(int32_t groupId) const override;
    const float* getStandardPersonality(int32_t side) const override;
    BotMoralAdmin* getStandardMoralAdmin(int32_t side) const override;
    bool getApplicationFlag() const override;
    void reset() override;
    const float* getCombatStrengthWeights() const override { return m_combatStrengthWeights.data(); }
    float getCombatStrengthWeight(int32_t type) const override;

    void setMaxBotCount(int32_t count) override;
    void setBehaviourCount(int32_t count) override;
    void setBehaviour(int32_t vehicleTypeId, int32_t behaviourId, std::unique_ptr<BotBehaviour> behaviour) override;
    void setDefaultBehaviour(int32_t vehicleTypeId, int32_t behaviourId) override;
    bool addInterpreterEntry(int32_t vehicleTypeId, ai::BotLodLevel level, BAPEntry* entry) override;
    bool addInterpreterEntry(int32_t vehicleTypeId, BAPEntry* entry) override;
    bool removeInterpreterEntry(int32_t vehicleTypeId, ai::BotLodLevel level, BAPEntry* entry) override;
    bool activateDefaultInterpreter(int32_t vehicleTypeId, ai::BAPStatementType type,
                                    ai::BotLodLevel level) override;
    void setPlanGenerator(int32_t vehicleTypeId, int32_t behaviourId,
                          std::unique_ptr<BotBehaviourPattern> generator) override;
    void setBasicBotWeights(const float* personality) override { m_basicBotWeights = personality; }
    void setWorldMapSize(float x, float z) override;
    void setViewDistance(float distance) override;
    void setStatsViewDistance(float distance) override { m_statsViewDistance = distance; }
    void setInformationGridDimension(int32_t dimension) override;
    void setNSides(int32_t count) override;
    void setBotSkill(float skill) override { m_botSkill = skill; }
    void setSAIUpdateFrequency(float frequency) override { m_saiUpdateFrequency = frequency; }
    void setStandardPersonality(const float* personality, int32_t side) override;
    void setStandardMoralAdmin(BotMoralAdmin* administrator, int32_t side) override;
    void setRespawnAllowed(bool allowed) override { m_respawnAllowed = allowed; }
    void setVehicleCount(int32_t count) override;
    void setVehicle(int32_t id, const std::string& name) override;
    void createVehicleGroup(const std::string& name) override;
    void addVehicleToVehicleGroup(int32_t vehicleTypeId, const std::string& groupName) override;

    // The personality the bots start from (setBasicBotWeights); not owned.
    const float* getBasicBotWeights() const { return m_basicBotWeights; }

    // The application's flag; true until the program clears it.
    static void setApplicationFlag(bool on);

private:
    // The assertions of the table operations; false when one failed.
    bool checkTableIndexes(int32_t vehicleTypeId, int32_t behaviourId) const;
    bool checkVehicleType(int32_t vehicleTypeId) const;
    // Whether tables sized by the vehicle or behaviour count exist.
    bool hasBehaviourTables() const;
    bool hasVehicleTables() const;
    void createBehaviourPool();
    void createPlanGeneratorPool();
    IPlanInterpreter* interpreterFor(int32_t vehicleTypeId);
    float validatedWorldSize(float size, const char* expression, const char* text, float engineSize) const;

    int32_t m_maxBotCount = -1;
    // Made when the bot count is set; lives with the settings.
    std::unique_ptr<AIRadio> m_radio;
    int32_t m_vehicleCount = -1;
    int32_t m_behaviourCount = -1;
    float m_worldMapSizeX = 0.0f;
    float m_worldMapSizeZ = 0.0f;
    float m_viewDistance = 600.0f;
    float m_statsViewDistance = 512.0f;
    float m_botSkill = 0.75f;
    float m_saiUpdateFrequency = 35.0f;
    int32_t m_informationGridDimension = 32;
    int32_t m_numberOfSides = 0;
    bool m_respawnAllowed = true;
    std::array<BotMoralAdmin*, 2> m_standardMoralAdmins{};
    std::array<const float*, 2> m_standardPersonalities{};
    std::array<float, ai::c_battleStrengthCount> m_combatStrengthWeights{1.0f, 3.0f, 8.0f, 15.0f, 1.0f, 6.0f};
    const float* m_basicBotWeights = nullptr;

    std::vector<std::string> m_vehicleNames;
    std::map<std::string, int32_t> m_namesToVehicles;
    std::vector<std::string> m_vehicleGroupNames;
    std::map<std::string, int32_t> m_namesToVehicleGroups;
    std::vector<int32_t> m_vehicleGroups;

    // [vehicle type][behaviour id]; empty until first used.
    std::vector<std::vector<std::unique_ptr<BotBehaviour>>> m_behaviourPool;
    std::vector<int32_t> m_defaultBehaviours;
    std::vector<std::vector<std::unique_ptr<BotBehaviourPattern>>> m_planGeneratorPool;
    std::vector<std::unique_ptr<IPlanInterpreter>> m_interpreters;

    std::string m_emptyString;
};

} // namespace tovi::tw

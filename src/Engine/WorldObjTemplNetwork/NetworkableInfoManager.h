/*
 * Networkable infos and their manager (interfaces in Engine/World/
 * Networkable.h). The manager is the singleton "NetworkableInfoManager";
 * the NetworkableInfo console commands create infos and set the active one:
 *
 *     INetworkableInfo* info = networkableInfoManager->createNewInfo("Tank");
 *     info->setPredictionMode(PMLinear);
 *     networkableInfoManager->getInfoByName("Tank");    // marks it used
 *
 * Names are hashed without regard to case into 3011 buckets and compared
 * exactly, so "Tank" and "tank" are two infos in one bucket.
 */
#pragma once

#include <forward_list>
#include <map>
#include <string>
#include <vector>

#include "Engine/Io/NetworkableInfoManagerGlobal.h"
#include "Engine/World/Networkable.h"

namespace tovi::kov2::world {

class NetworkableInfo : public RefCounted<INetworkableInfo> {
public:
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() const override { return m_name; }
    int32_t getId() const override { return m_id; }
    void setId(int32_t id) override { m_id = id; }
    void setPredictionMode(PredictionMode mode) override { m_predictionMode = mode; }
    PredictionMode getPredictionMode() const override { return m_predictionMode; }
    void setBasePriority(float priority) override;
    float getBasePriority() const override { return m_basePriority; }
    void setIsUnique(bool unique) override { m_isUnique = unique; }
    bool getIsUnique() const override { return m_isUnique; }
    void setForceNetworkableId(bool force) override { m_forceNetworkableId = force; }
    bool getForceNetworkableId() const override { return m_forceNetworkableId; }
    int32_t getSpareInt() const override { return m_spareInt; }
    void setSpareInt(int32_t value) override { m_spareInt = value; }
    bool getSpareFlagA() const override { return m_spareFlags[0]; }
    void setSpareFlagA(bool value) override { m_spareFlags[0] = value; }
    bool getSpareFlagB() const override { return m_spareFlags[1]; }
    bool getSpareFlagC() const override { return m_spareFlags[2]; }
    bool getSpareFlagD() const override { return m_spareFlags[3]; }
    void setSpareFlagB(bool value) override { m_spareFlags[1] = value; }
    void setSpareFlagC(bool value) override { m_spareFlags[2] = value; }
    void setSpareFlagD(bool value) override { m_spareFlags[3] = value; }

    // Set by every lookup through the manager.
    bool isUsed() const { return m_used; }
    void setUsed(bool used) { m_used = used; }

private:
    bool m_used = false;
    int32_t m_spareInt = -1;
    bool m_spareFlags[4] = {};
    bool m_isUnique = false;
    float m_basePriority = 1.0f;
    bool m_forceNetworkableId = false;
    int32_t m_id = 0;
    PredictionMode m_predictionMode = PMNone;
    std::string m_name;
};

class NetworkableInfoManager : public RefCounted<INetworkableInfoManager> {
public:
    static constexpr uint32_t c_classId = c_networkableInfoManagerClassId;
    static constexpr const char* c_classIdentifier = "tovi.kov2.world.NetworkableInfoManager.Standard";
    static constexpr uint32_t c_bucketCount = 3011;

    NetworkableInfoManager();

    INetworkableInfo* getInfoById(int32_t id) override;
    INetworkableInfo* getInfoByName(const std::string& name) override;
    void removeInfo(INetworkableInfo* info) override;
    void deleteInfoById(int32_t id) override { removeInfo(getInfoById(id)); }
    void deleteInfoByName(const std::string& name) override { removeInfo(getInfoByName(name)); }
    INetworkableInfo* getActiveInfo() override { return m_activeInfo; }
    void setActiveInfo(INetworkableInfo* info) override { m_activeInfo = info; }
    INetworkableInfo* createNewInfo(const std::string& name) override;
    std::string getInfoFileName(const std::string& name) override;
    const std::vector<INetworkableInfo*>& getUsedInfos() override;

protected:
    ~NetworkableInfoManager() override;

private:
    struct NameEntry {
        std::string name;
        NetworkableInfo* info;
    };

    std::forward_list<NameEntry>& bucketOf(const std::string& name);
    // The info of exactly that name, not marked used.
    NetworkableInfo* findByName(const std::string& name);

    // One reference to each listed info.
    std::map<int32_t, NetworkableInfo*> m_infosById;
    int32_t m_nextId = 0;
    std::vector<std::forward_list<NameEntry>> m_infosByName;
    INetworkableInfo* m_activeInfo = nullptr;
    std::map<int32_t, std::string> m_scriptFiles;
    std::vector<INetworkableInfo*> m_usedInfos;
};

} // namespace tovi::kov2::world

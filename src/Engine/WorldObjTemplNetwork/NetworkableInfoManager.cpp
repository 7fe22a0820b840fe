/*
 * Keeps the networkable infos in two indexes: a map by id that holds the manager's reference to
 * each info, and a hash table by name that merely points at them. createNewInfo enters an info in
 * both and makes it active; removeInfo takes it out of both before giving up the reference.
 * Lookups by id or name mark an info used, and getUsedInfos gathers the marked ones.
 */
#include "Engine/WorldObjTemplNetwork/NetworkableInfoManager.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/World/NameTable.h"
#include "Engine/WorldObjTemplBase/ScriptContext.h"

namespace tovi::kov2::world {

namespace {

const char* const c_networkableInfoManagerSource = "Engine\\WorldObjTemplNetwork\\NetworkableInfoManager";

constexpr float c_maxBasePriority = 255.0f;

} // namespace

void NetworkableInfo::setBasePriority(float priority)
{
    // There is no lower bound: 300 becomes 255, while -5 stays -5.
    m_basePriority = priority > c_maxBasePriority ? c_maxBasePriority : priority;
}

NetworkableInfoManager::NetworkableInfoManager() : m_infosByName(c_bucketCount)
{
    DebugMessage(DTDebug, c_networkableInfoManagerSource, __LINE__) << "networkableinfomanager()";
}

NetworkableInfoManager::~NetworkableInfoManager()
{
    m_scriptFiles.clear();
    m_infosByName.clear();
    // The name entries hold no reference, so one release per id gives back what the manager owns.
    for (auto& [id, info] : m_infosById)
        info->release();
    m_infosById.clear();
}

std::forward_list<NetworkableInfoManager::NameEntry>& NetworkableInfoManager::bucketOf(const std::string& name)
{
    return m_infosByName[hashName(name) % c_bucketCount];
}

NetworkableInfo* NetworkableInfoManager::findByName(const std::string& name)
{
    for (const NameEntry& entry : bucketOf(name))
        if (entry.name == name)
            return entry.info;
    return nullptr;
}

INetworkableInfo* NetworkableInfoManager::getInfoById(int32_t id)
{
    auto it = m_infosById.find(id);
    if (it == m_infosById.end())
        return nullptr;
    it->second->setUsed(true);
    return it->second;
}

INetworkableInfo* NetworkableInfoManager::getInfoByName(const std::string& name)
{
    if (name.empty())
        return nullptr;
    NetworkableInfo* info = findByName(name);
    if (info != nullptr)
        info->setUsed(true);
    return info;
}

void NetworkableInfoManager::removeInfo(INetworkableInfo* info)
{
    if (info == nullptr)
        return;
    // An info whose id is listed for a different object is left alone.
    auto it = m_infosById.find(info->getId());
    if (it == m_infosById.end() || it->second != info)
        return;
    bucketOf(info->getName()).remove_if([info](const NameEntry& entry) { return entry.info == info; });
    // it->first has to be read here, before the erase below ends the iterator.
    m_scriptFiles.erase(it->first);
    m_infosById.erase(it);
    // The setters act on the active info, which may go with the manager's
    // reference; networkables bound to it keep theirs.
    if (m_activeInfo == info)
        m_activeInfo = nullptr;
    info->release();
}

INetworkableInfo* NetworkableInfoManager::createNewInfo(const std::string& name)
{
    if (findByName(name) != nullptr) {
        // With no active info after a duplicate name, setters that follow cannot change the older
        // info of that name.
        m_activeInfo = nullptr;
        return nullptr;
    }
    auto* info = new NetworkableInfo();
    info->setName(name);
    bucketOf(name).push_front(NameEntry{name, info});
    info->setId(m_nextId++);
    info->setUsed(false);
    m_infosById.emplace(info->getId(), info);
    m_activeInfo = info;
    std::string script = currentScriptFile();
    if (!script.empty())
        m_scriptFiles.emplace(info->getId(), script);
    return info;
}

std::string NetworkableInfoManager::getInfoFileName(const std::string& name)
{
    // findByName rather than getInfoByName, so asking for the file does not mark the info used.
    NetworkableInfo* info = findByName(name);
    if (info == nullptr)
        return std::string();
    auto it = m_scriptFiles.find(info->getId());
    return it != m_scriptFiles.end() ? it->second : std::string();
}

const std::vector<INetworkableInfo*>& NetworkableInfoManager::getUsedInfos()
{
    // The caller gets the manager's own list, in ascending id order, and the next call rebuilds
    // it.
    m_usedInfos.clear();
    for (const auto& [id, info] : m_infosById)
        if (info->isUsed())
            m_usedInfos.push_back(info);
    return m_usedInfos;
}

} // namespace tovi::kov2::world

/*
 * Stand-ins for the network manager's tests and fuzz target (no test
 * framework here): objects that form hierarchies and may answer as player
 * control objects, networkables with infos of their own, players, and a
 * game server that records what the manager tells it (or, as a pure client,
 * does not answer as a server). Templates are real: rotational bundles for
 * the grouping, a simple template under any class id for the rest.
 *
 *     NetWorld w;
 *     NetObject* tank = w.object(w.templ(50370, "Tank"), w.info("Tank"), true);
 *     w.object(wheel, w.info("Wheel"), false, tank);
 *     RecordingServer server;                       // the current game while it lives
 *     manager.addObject(tank);
 *
 * The world owns what it makes; reference counts only count.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/Networkable.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"
#include "Engine/WorldObjTemplBase/SimpleObjectTemplate.h"
#include "PlayerControlObjectStub.h"

namespace halvo::test {

using namespace tovi::kov2;
using namespace tovi::kov2::world;

class NetInfo final : public INetworkableInfo {
public:
    explicit NetInfo(std::string infoName) : name(std::move(infoName)) {}

    int addRef() override { return ++refs; }
    int release() override { return --refs; }
    IBase* queryInterface(uint32_t iid) override
    {
        return iid == IBase::c_iid || iid == INetworkableInfo::c_iid ? this : nullptr;
    }
    void setName(const std::string& value) override { name = value; }
    const std::string& getName() const override { return name; }
    int32_t getId() const override { return 0; }
    void setId(int32_t) override {}
    void setPredictionMode(PredictionMode) override {}
    PredictionMode getPredictionMode() const override { return PMLinear; }
    void setBasePriority(float value) override { priority = value; }
    float getBasePriority() const override { return priority; }
    void setIsUnique(bool value) override { unique = value; }
    bool getIsUnique() const override { return unique; }
    void setForceNetworkableId(bool value) override { forceId = value; }
    bool getForceNetworkableId() const override { return forceId; }
    int32_t getSpareInt() const override { return 0; }
    void setSpareInt(int32_t) override {}
    bool getSpareFlagA() const override { return false; }
    void setSpareFlagA(bool) override {}
    bool getSpareFlagB() const override { return false; }
    bool getSpareFlagC() const override { return false; }
    bool getSpareFlagD() const override { return false; }
    void setSpareFlagB(bool) override {}
    void setSpareFlagC(bool) override {}
    void setSpareFlagD(bool) override {}

    std::string name;
    float priority = 1.0f;
    bool unique = false;
    bool forceId = false;
    int refs = 1;
};

// A networkable that writes nothing; its minimum size is what it is given.
class NetNetworkable final : public Networkable {
public:
    explicit NetNetworkable(INetworkableInfo* info, int32_t bits = 0) : m_bits(bits) { setInfo(info); }

    // From the heap: the shared pool of small objects needs a started module.
    static void* operator new(size_t size) { return ::operator new(size); }
    static void operator delete(void* memory) { ::operator delete(memory); }

    int addRef() override { return ++m_refs; }
    int release() override
    {
        int count = --m_refs;
        if (count <= 0)
            delete this;
        return count;
    }
    IBase* queryInterface(uint32_t iid) override { return iid == IBase::c_iid || iid == c_iid ? this : nullptr; }
    bool setObject(IObject* object) override
    {
        m_object = object;
        return true;
    }
    bool writeState(BitStream*, BaselineRecord*, uint32_t, int32_t, bool) override { return true; }
    void readState(BitStream*, float, bool, BaselineRecord*, bool) override {}
    int32_t getMinimumBitSize() override { return m_bits; }

private:
    ~NetNetworkable() override = default;

    int32_t m_bits;
    int m_refs = 1;
};

class NetControlObject final : public PlayerControlObjectStub {
public:
    IObject* getSoldier() override { return soldier; }
    bool isOccupied() override { return soldier != nullptr; }
    int32_t getPcoId() override { return pcoId; }
    void setPcoId(int32_t id) override { pcoId = id; }

    int32_t pcoId = -1;
    // The soldier seated in it, as the test places him.
    IObject* soldier = nullptr;
};

// An object of a hierarchy: a template, an optional networkable and, as a
// player control object, the control object interface.
class NetObject final : public IObject {
public:
    NetObject(IObjectTemplate* objectTemplate, bool controlObject)
    {
        m_template = objectTemplate;
        if (controlObject)
            m_control = std::make_unique<NetControlObject>();
    }
    ~NetObject() override
    {
        if (m_net != nullptr) {
            m_net->clearObject();
            m_net->release();
        }
    }

    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IPlayerControlObject::c_iid)
            return m_control.get();
        return iid == IBase::c_iid || iid == IObject::c_iid ? this : nullptr;
    }
    void init() override {}
    void removeFromWorld() override {}
    void destroy() override {}
    bool isRemoved() const override { return false; }
    bool setComponent(uint32_t, IBase*) override { return true; }
    IBase* getComponent(uint32_t iid, uint32_t) override { return iid == c_iidNetworkable ? m_net : nullptr; }
    void setFlags(uint32_t set, uint32_t clear) override { mFlags = (mFlags | set) & ~clear; }
    const std::string& getName() const override { return m_name; }
    void setName(const std::string& name) override { m_name = name; }
    const Vec3& getAbsolutePosition() override { return m_position; }
    void setAbsolutePosition(const Vec3& position) override { m_position = position; }
    const Mat4& getAbsoluteMatrix() override { return m_matrix; }
    void setAbsoluteMatrix(const Mat4& matrix) override { m_matrix = matrix; }
    float getBoundingRadius() override { return 0.0f; }
    void updateVisual(float, float) override {}
    void update(float) override {}
    void updateInGroup(float, uint32_t) override
    {
        if (updateLog != nullptr)
            updateLog->push_back(m_name);
    }
    bool handleCollision(IObject*, const Vec3*, const Vec3*, const Vec3*, int32_t, int32_t) override { return true; }
    void updateGeometryMatrix() override {}
    int32_t getPhysicsFrequency() override { return 1; }
    int32_t getUpdateGroup() override { return m_group; }
    void setUpdateGroup(int32_t group) override { m_group = group; }
    const Vec3& getPosition() override { return m_position; }
    void setPosition(const Vec3& position) override { m_position = position; }
    const Mat4& getMatrix() override { return m_matrix; }
    void setMatrix(const Mat4& matrix) override { m_matrix = matrix; }
    IObject* getFirstChild() override { return m_firstChild; }
    // Appends the child at the end of the children.
    void addChild(IObject* child) override
    {
        auto* object = static_cast<NetObject*>(child);
        object->m_parent = this;
        if (m_firstChild == nullptr) {
            m_firstChild = object;
            return;
        }
        NetObject* last = m_firstChild;
        while (last->m_nextSibling != nullptr)
            last = static_cast<NetObject*>(last->m_nextSibling);
        last->m_nextSibling = object;
    }
    void removeChild(IObject*) override {}
    void addSibling(IObject*) override {}
    void removeSibling(IObject*) override {}
    void setParent(IObject* parent) override { m_parent = parent; }
    void clearCachedRoot() override {}
    void handlePlayerInput(IPlayer*, const io::PlayerInput*, float) override {}
    void handleEvent(int32_t, const void*) override {}
    uint8_t getTeam() override { return 0; }
    void setTeam(uint8_t) override {}
    uint8_t getPlayerByteA() override { return 0; }
    void setPlayerByteA(uint8_t) override {}

    // Attaches a new networkable bound to this object.
    NetNetworkable* attach(INetworkableInfo* info, int32_t bits = 0)
    {
        m_net = new NetNetworkable(info, bits);
        m_net->setObject(this);
        return m_net;
    }
    NetNetworkable* networkable() const { return m_net; }
    NetControlObject* control() const { return m_control.get(); }

    // Where handle updates write the object's name, when set.
    std::vector<std::string>* updateLog = nullptr;

private:
    std::string m_name;
    Vec3 m_position;
    Mat4 m_matrix;
    int32_t m_group = 0;
    NetObject* m_firstChild = nullptr;
    NetNetworkable* m_net = nullptr;
    std::unique_ptr<NetControlObject> m_control;
};

class NetPlayer final : public IPlayer {
public:
    explicit NetPlayer(int32_t id) : m_id(id) {}
    ~NetPlayer() override
    {
        if (net != nullptr)
            net->release();
    }

    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == c_iidNetworkable)
            return net;
        return iid == IBase::c_iid || iid == IPlayer::c_iid ? this : nullptr;
    }
    int32_t getClassId() override { return 50154; }
    void setName(const std::string& name) override { m_name = name; }
    const std::string& getName() const override { return m_name; }
    void setFlags(PlayerFlags) override {}
    bool testFlags(PlayerFlags) override { return false; }
    void handleControlInput(float, int32_t) override {}
    int32_t getInputId() override { return 0; }
    void setInputId(int32_t) override {}
    void handlePlayerInput(const io::PlayerInput*, float) override {}
    ICamera* getCamera() override { return nullptr; }
    IObject* getVehicle() override { return vehicle; }
    bool setVehicle(IObject*, int32_t) override { return false; }
    int32_t getSeat() override { return -1; }
    int32_t getId() override { return m_id; }
    void setId(int32_t id) override { m_id = id; }
    void setFlagA(bool) override {}
    bool getFlagA() override { return false; }
    void setFlagB(bool) override {}
    bool getFlagB() override { return false; }

    NetNetworkable* net = nullptr;
    // The object the player sits in, as the test places him.
    IObject* vehicle = nullptr;

private:
    std::string m_name;
    int32_t m_id;
};

// A simple template under a class id of the test's choice.
class NetTemplate final : public SimpleObjectTemplate {
public:
    NetTemplate(uint32_t classId, const std::string& name, int32_t number) : m_classId(classId)
    {
        setName(name);
        setId(number);
    }
    uint32_t getClassId() override { return m_classId; }
    IObjectTemplate* queryImplementation(uint32_t classId) override
    {
        return classId == m_classId ? this : SimpleObjectTemplate::queryImplementation(classId);
    }

private:
    uint32_t m_classId;
};

// One call the manager made on the server: "added", "removed" or "global", with the id.
struct ServerCall {
    std::string what;
    uint16_t id;
    bool operator==(const ServerCall&) const = default;
};

// The current game while it lives: a server that records each call and then
// runs the hook, or (server = false) a pure client that answers no server interface.
class RecordingServer final : public IGameServer, public IServerGhosting, public IConnectionScope {
public:
    explicit RecordingServer(bool server = true) : m_server(server) { setCurrentGame(this); }
    ~RecordingServer() { setCurrentGame(nullptr); }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    int addRef() override { return 1; }
    int release() override { return 1; }
    IBase* queryInterface(uint32_t iid) override
    {
        if (iid == IGameServer::c_iid)
            return m_server ? static_cast<IGameServer*>(this) : nullptr;
        if (iid == IServerGhosting::c_iid)
            return m_server ? static_cast<IServerGhosting*>(this) : nullptr;
        if (iid == IConnectionScope::c_iid)
            return m_server ? static_cast<IConnectionScope*>(this) : nullptr;
        return iid == IBase::c_iid || iid == IGame::c_iid ? static_cast<IGame*>(this) : nullptr;
    }
    bool init() override { return true; }
    bool stop() override { return true; }
    bool shutdown() override { return true; }
    void addPlayerInput(int32_t, const io::PlayerInput&) override {}
    bool isAiLevel() override { return false; }
    int32_t getGameState() override { return 0; }
    bool getDebugDamage() override { return false; }
    std::string getServerName() override { return "Recording"; }
    int32_t getServerDeathCameraType() override { return 0; }
    void onDescriptorAdded(io::NetworkableDescriptor* descriptor) override { record("added", descriptor); }
    void onDescriptorRemoved(io::NetworkableDescriptor* descriptor) override { record("removed", descriptor); }
    void onGlobalDescriptorAdded(io::NetworkableDescriptor* descriptor) override { record("global", descriptor); }
    // What confirmed game events ask of the server: {connection, network id}, and connections.
    void forceObjectInScope(int32_t connectionId, int32_t networkId) override
    {
        inScope.emplace_back(connectionId, networkId);
    }
    void enableGhosting(int32_t connectionId) override { ghostingEnabled.push_back(connectionId); }

    std::vector<ServerCall> calls;
    std::vector<std::pair<int32_t, int32_t>> inScope;
    std::vector<int32_t> ghostingEnabled;
    std::function<void(const std::string&, io::NetworkableDescriptor*)> hook;

private:
    void record(const std::string& what, io::NetworkableDescriptor* descriptor)
    {
        calls.push_back({what, descriptor->id});
        if (hook)
            hook(what, descriptor);
    }

    bool m_server;
};

// Owns the templates, infos, objects and players of a test.
class NetWorld {
public:
    NetWorld() = default;
    ~NetWorld()
    {
        // Networkables hold their infos: the objects go first.
        m_objects.clear();
        m_players.clear();
        for (IObjectTemplate* t : m_templates)
            t->release();
    }
    NetWorld(const NetWorld&) = delete;
    NetWorld& operator=(const NetWorld&) = delete;

    IObjectTemplate* templ(uint32_t classId, const std::string& name)
    {
        return keep(new NetTemplate(classId, name, int32_t(m_templates.size())));
    }
    // A rotational bundle template; its properties are the test's to set.
    RotationalBundleTemplate* rotational(const std::string& name)
    {
        auto* t = new RotationalBundleTemplate();
        t->setName(name);
        t->setId(int32_t(m_templates.size()));
        keep(t);
        return t;
    }
    NetInfo* info(const std::string& name, float priority = 1.0f)
    {
        m_infos.push_back(std::make_unique<NetInfo>(name));
        m_infos.back()->priority = priority;
        return m_infos.back().get();
    }
    // An object below the parent (if any), networked with the info (if any).
    NetObject* object(IObjectTemplate* objectTemplate, INetworkableInfo* info, bool controlObject = false,
                      NetObject* parent = nullptr, int32_t bits = 0)
    {
        m_objects.push_back(std::make_unique<NetObject>(objectTemplate, controlObject));
        NetObject* object = m_objects.back().get();
        if (info != nullptr)
            object->attach(info, bits);
        if (parent != nullptr)
            parent->addChild(object);
        return object;
    }
    NetPlayer* player(int32_t id, INetworkableInfo* info)
    {
        m_players.push_back(std::make_unique<NetPlayer>(id));
        if (info != nullptr)
            m_players.back()->net = new NetNetworkable(info);
        return m_players.back().get();
    }
    // A networkable of no object (a game-wide manager's).
    NetNetworkable* free(INetworkableInfo* info) { return player(-1, info)->net; }
    const std::vector<std::unique_ptr<NetObject>>& objects() const { return m_objects; }

private:
    IObjectTemplate* keep(IObjectTemplate* t)
    {
        m_templates.push_back(t);
        return t;
    }

    std::vector<IObjectTemplate*> m_templates;
    std::vector<std::unique_ptr<NetInfo>> m_infos;
    std::vector<std::unique_ptr<NetObject>> m_objects;
    std::vector<std::unique_ptr<NetPlayer>> m_players;
};

} // namespace halvo::test

/*
 * Networkables: the network companion of a world object.
 *
 * On the server a networkable samples its object's state once per state-mask
 * pass and writes the parts a connection still lacks into ghost updates; on
 * a client it reads those updates into a short history and, once per frame,
 * turns the history into the object's transform (NetworkablePredictor). One
 * networkable class exists per replicated object class; the object keeps its
 * networkable as the component c_iidNetworkable. The network manager owns
 * everything above it (ids, state masks, priorities, baselines, packets):
 *
 *     n->sampleState(&mask);                                   // server, per pass
 *     n->writeState(&stream, nullptr, mask & n->getUpdateMask(), 2, false);
 *     ghost->readState(&stream, serverTimeMs, false, nullptr, false);   // client
 *     ghost->getPredictor()->predict(clientServerTimeMs);               // per frame
 *
 * Networkable infos are named settings (prediction mode, base priority,
 * uniqueness, forced network id) that templates name; the info manager
 * (the singleton world::networkableInfoManager, Engine/Io/
 * NetworkableInfoManagerGlobal.h) holds them by name and id and the
 * NetworkableInfo console commands define them.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Core/IBase.h"
#include "Engine/Core/PooledObject.h"

namespace tovi::kov2 {
class BitStream;
}

namespace tovi::kov2::world {

class IObject;

enum PredictionMode : int32_t {
    PMNone = 0,
    PMLinear = 1,
    PMCubic = 2,
    PMUsePhysics = 3,
};

// Class ids of the networkable classes, by the object class they serve.
constexpr uint32_t c_classIdSimpleObjectNetworkable = 39000;
constexpr uint32_t c_classIdRotationalBundleNetworkable = 39001;
constexpr uint32_t c_classIdFreeCameraNetworkable = 39002;
constexpr uint32_t c_classIdTWSoldierNetworkable = 39003;
constexpr uint32_t c_classIdSpringNetworkable = 39004;
constexpr uint32_t c_classIdEngineNetworkable = 39011;

// The baseline of one object's descriptor for one connection: 512 16-bit
// words, then the write position in words. Each networkable of the
// descriptor appends its entry (of a size in bytes) at byte 2 x position and
// advances the position by that size.
struct BaselineRecord {
    static constexpr uint16_t c_words = 512;

    uint8_t data[c_words * 2];
    uint16_t position;
};
static_assert(sizeof(BaselineRecord) == 1026, "a baseline record is 1,026 bytes");

class INetworkableInfo : public IBase {
public:
    static constexpr uint32_t c_iid = 0xbb1fd9fc;

    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;
    virtual int32_t getId() const = 0;
    virtual void setId(int32_t id) = 0;
    virtual void setPredictionMode(PredictionMode mode) = 0;
    virtual PredictionMode getPredictionMode() const = 0;
    // Values above 255 are stored as 255; there is no lower limit.
    virtual void setBasePriority(float priority) = 0;
    virtual float getBasePriority() const = 0;
    // A unique networkable never shares a state group with another.
    virtual void setIsUnique(bool unique) = 0;
    virtual bool getIsUnique() const = 0;
    // An object below the described one with this set gets a descriptor of its own.
    virtual void setForceNetworkableId(bool force) = 0;
    virtual bool getForceNetworkableId() const = 0;
    virtual ~INetworkableInfo() = default;
    // Settings without a use in the system yet.
    virtual int32_t getSpareInt() const = 0;
    virtual void setSpareInt(int32_t value) = 0;
    virtual bool getSpareFlagA() const = 0;
    virtual void setSpareFlagA(bool value) = 0;
    virtual bool getSpareFlagB() const = 0;
    virtual bool getSpareFlagC() const = 0;
    virtual bool getSpareFlagD() const = 0;
    virtual void setSpareFlagB(bool value) = 0;
    virtual void setSpareFlagC(bool value) = 0;
    virtual void setSpareFlagD(bool value) = 0;
};

// Infos by name (exact letter case) and by id (0, 1, 2, ... in creation
// order). Lookups mark what they find as used. The manager holds one
// reference to each info it lists; networkables hold their own.
class INetworkableInfoManager : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidNetworkableInfoManager;

    virtual INetworkableInfo* getInfoById(int32_t id) = 0;
    // Null for an empty name, without a lookup.
    virtual INetworkableInfo* getInfoByName(const std::string& name) = 0;
    // Takes the info off every table; null does nothing.
    virtual void removeInfo(INetworkableInfo* info) = 0;
    virtual void deleteInfoById(int32_t id) = 0;
    virtual void deleteInfoByName(const std::string& name) = 0;
    virtual INetworkableInfo* getActiveInfo() = 0;
    virtual void setActiveInfo(INetworkableInfo* info) = 0;
    // A new info made the active one; null, and no active info, when the name is taken.
    virtual INetworkableInfo* createNewInfo(const std::string& name) = 0;
    // The script that created the named info; empty when unknown or made outside a script.
    virtual std::string getInfoFileName(const std::string& name) = 0;
    // Every used info in id order; one list, rebuilt on each call.
    virtual const std::vector<INetworkableInfo*>& getUsedInfos() = 0;
    virtual ~INetworkableInfoManager() = default;
};

// The client side of a networkable; addRef, release and queryInterface are
// the networkable's.
class NetworkablePredictor : public IBase {
public:
    static constexpr uint32_t c_iid = c_iidNetworkablePredictor;

    // Sets the object's transform for timeMs, the client's estimate of the
    // server time, from the history.
    virtual void predict(float timeMs) = 0;

protected:
    ~NetworkablePredictor() = default;
};

// The base of every networkable class, with the fields they share. A new
// networkable is bound once: setObject, then setInfo.
class Networkable : public IBase, public PooledObject {
public:
    static constexpr uint32_t c_iid = c_iidNetworkable;

    // Binds the object and fills the history from it; false when no history could be had.
    virtual bool setObject(IObject* object) = 0;
    // The state parts regular ghost updates may carry.
    virtual uint32_t getUpdateMask() { return 0xFFFFFFFF; }
    // Server: samples the next history entry and ORs the changed parts into *changeMask.
    virtual void sampleState(uint32_t*) {}
    // Writes the parts of stateMask from the newest entry; false, with the
    // stream's error cleared, when the stream ran out of room. writeKind is
    // 2 for ghost updates and 3 for full states; fullRotation selects 32-bit
    // instead of 16-bit quaternion components.
    virtual bool writeState(BitStream* stream, BaselineRecord* baseline, uint32_t stateMask, int32_t writeKind,
                            bool fullRotation) = 0;
    // Client: reads what writeState wrote into a new entry stamped timeStampMs.
    virtual void readState(BitStream* stream, float timeStampMs, bool applyNow, BaselineRecord* baseline,
                           bool fullRotation) = 0;
    // Appends the newest state to a baseline record.
    virtual bool writeBaseline(BaselineRecord*) { return true; }
    virtual int32_t getMinimumBitSize() { return 0; }

    // Stores the info and, for an info, copies its base priority once.
    void setInfo(INetworkableInfo* info);
    INetworkableInfo* getInfo() const { return m_info; }
    uint16_t getNetworkId() const { return m_networkId; }
    void setNetworkId(uint16_t id) { m_networkId = id; }
    bool hasAuthority() const { return m_authority; }
    void setAuthority(bool authority) { m_authority = authority; }
    float getBasePriority() const { return m_basePriority; }
    void setBasePriority(float priority) { m_basePriority = priority; }
    // While set (server, local objects) reads leave hit points, rest state
    // and class-specific values to the object.
    bool getKeepLocalValues() const { return m_keepLocalValues; }
    void setKeepLocalValues(bool keep) { m_keepLocalValues = keep; }
    NetworkablePredictor* getPredictor()
    {
        return static_cast<NetworkablePredictor*>(queryInterface(NetworkablePredictor::c_iid));
    }
    IObject* getObject() const { return m_object; }
    // Clears the object pointer of a networkable that is given up.
    void clearObject() { m_object = nullptr; }
    // While set, predict holds a mobile node at rest.
    void setForceRest(bool force) { m_forceRest = force; }
    bool isAwaitingFirstRead() const { return m_awaitingFirstRead; }
    // -1 after an immediate apply; 0 holding, 1 extrapolating, 2 interpolating.
    int32_t getPredictionState() const { return m_predictionState; }

protected:
    Networkable() = default;
    virtual ~Networkable();

    // The info's mode, PMCubic for PMLinear while the global mode is PMCubic.
    PredictionMode effectivePredictionMode(PredictionMode globalMode) const;

    // Ordered so that small networkables fit a pooled-object element.
    INetworkableInfo* m_info = nullptr; // one reference
    IObject* m_object = nullptr;
    float m_basePriority = 1.0f;
    int32_t m_predictionState = -1;
    uint16_t m_networkId = 0;
    bool m_authority = true;
    bool m_keepLocalValues = true;
    bool m_awaitingFirstRead = true;
    bool m_forceRest = false;
};

// The networkable stored on an object, null without one.
Networkable* networkableOf(IObject* object);

} // namespace tovi::kov2::world

namespace tovi::kov2 {

// Names compared with their letter case; any other word is PMNone.
template <>
struct ConsoleType<world::PredictionMode> {
    static const char* name() { return "PredictionMode"; }
    static bool parse(const std::string& text, world::PredictionMode& value);
    static void format(std::string& out, world::PredictionMode value);
};

} // namespace tovi::kov2

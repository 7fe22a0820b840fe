/*
 * What one side knows of one object: an Information record, filed in the
 * information table under a handle by the object's AI object (AIObject.h),
 * one record per side. The owning side's record (Real) reads the object
 * live; another side's record (Known) holds a snapshot refreshed when that
 * side perceives the object, and its temperature cools from 1 to 0 over the
 * template's degeneration time:
 *
 *     Information* info = informationManager->getInformation(handle);
 *     if (info != nullptr && info->getTemperature() > 0.5f)
 *         aimAt(info->getPosition());
 *
 * A record carries up to six information plug-ins (index 0 physical,
 * 1 cover, 2 mobile, 3 unit, 4 armament, 5 control info), which its AI
 * object's plug-ins make and which the record owns. Records come from
 * pools. Main thread only.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Engine/Math/Mat4.h"
#include "Engine/Math/Vector.h"

namespace tovi::tw {

class AIObject;
class Information;

enum InformationPlugInIndex : int32_t {
    IPIIndexPhysical = 0,
    IPIIndexCover = 1,
    IPIIndexMobile = 2,
    IPIIndexUnit = 3,
    IPIIndexArmament = 4,
    IPIIndexControlInfo = 5,
};
constexpr int32_t c_informationPlugInCount = 6;

class InformationPlugIn {
public:
    explicit InformationPlugIn(Information* info) : m_info(info) {}
    virtual ~InformationPlugIn() = default;
    InformationPlugIn(const InformationPlugIn&) = delete;
    InformationPlugIn& operator=(const InformationPlugIn&) = delete;

    virtual int32_t getIndex() const = 0;
    virtual void update(float time) = 0;
    // update at the AI clock's time.
    void updateNow();
    Information* getInformation() const { return m_info; }

protected:
    // The record that owns this plug-in.
    Information* m_info;
};

class Information {
public:
    enum Sort : int32_t { Real = 0, Known = 1, Dummy = 2, None = 3 };

    virtual ~Information();
    Information(const Information&) = delete;
    Information& operator=(const Information&) = delete;

    virtual int32_t getInformationSort() const { return None; }
    virtual void raise(float time, float level) = 0;
    virtual void update(float time) = 0;
    // At the AI clock's time.
    float getTemperature() const;
    virtual float getTemperatureAt(float time) const = 0;
    virtual kov2::Vec3 getPosition() const;
    virtual kov2::Mat4 getTransform() const;
    kov2::Vec3 getForward() const { return getTransform().getRow(2); }
    virtual int32_t getOwnerSide() const;
    // Height above ground or water, whichever is nearer (snapshot position
    // for a Known record); the position's height without a terrain.
    float getAltitude() const { return altitudeAt(getPosition()); }
    // The least altitude on the way along the vector, sampled in tenths of it.
    float getMinAltitudeAlong(const kov2::Vec3& vector) const;
    static float altitudeAt(const kov2::Vec3& position);

    // Takes the plug-in; false (and the plug-in destroyed) when its index
    // is outside 0 to 5 or the slot is taken.
    bool addPlugIn(InformationPlugIn* plugIn);
    void removePlugIn(int32_t index);
    InformationPlugIn* getPlugIn(int32_t index) const;

    AIObject* getAIObject() const { return m_object; }
    int32_t getTypes() const { return m_types; }
    uint32_t getFlags() const { return m_flags; }
    // Kept apart from the plug-in bits above: c_airborne marks an airborne
    // vehicle, a record of an aircraft (type ITAir).
    static constexpr uint32_t c_airborne = 16;
    uint32_t getSecondFlags() const { return m_secondFlags; }
    bool isAirborne() const { return (m_secondFlags & c_airborne) != 0; }
    void setSecondFlags(uint32_t flags) { m_secondFlags = flags; }
    float getAllowedTimeDiff() const { return m_allowedTimeDiff; }
    // The temperature the record starts from: how much the object matters as a target.
    float getBasicTemp() const { return m_basicTemp; }
    float getLastUpdateTime() const { return m_lastUpdate; }

protected:
    Information(AIObject* object, int32_t types, float allowedTimeDiff, float basicTemp, float lastUpdate);
    // The health fraction into the unit's strength factor, then every
    // plug-in in index order.
    void updatePlugIns(float time);

    int32_t m_types;
    float m_allowedTimeDiff;
    uint32_t m_flags = 0x40;
    uint32_t m_secondFlags = 0;
    float m_basicTemp;
    float m_initialBasicTemp;
    float m_lastUpdate;
    // The AI object owns this record and outlives it.
    AIObject* m_object;
    std::array<InformationPlugIn*, c_informationPlugInCount> m_plugIns{};
};

class InformationReal final : public Information {
public:
    InformationReal(AIObject* object, int32_t types, float basicTemp, float time, float allowedTimeDiff);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    int32_t getInformationSort() const override { return Real; }
    void raise(float time, float level) override;
    void update(float time) override;
    float getTemperatureAt(float) const override { return 1.0f; }
};

class InformationKnown final : public Information {
public:
    InformationKnown(AIObject* object, int32_t types, float time, float degeneration, float basicTemp,
                     float allowedTimeDiff, int32_t viewingSide);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    int32_t getInformationSort() const override { return Known; }
    void raise(float time, float level) override;
    void update(float time) override;
    float getTemperatureAt(float time) const override;
    kov2::Vec3 getPosition() const override { return m_position; }
    kov2::Mat4 getTransform() const override { return m_transform; }
    int32_t getOwnerSide() const override { return m_ownerSide; }
    int32_t getViewingSide() const { return m_viewingSide; }
    float getLastPerceivedTime() const { return m_lastPerceived; }

private:
    float m_lastPerceived;
    float m_degeneration;
    kov2::Vec3 m_position{0.0f, 0.0f, 0.0f};
    kov2::Mat4 m_transform;
    int32_t m_ownerSide;
    int32_t m_viewingSide;
};

namespace AI {
// The AI clock's time; 0 without an AI clock.
float aiTimeNow();
} // namespace AI

} // namespace tovi::tw

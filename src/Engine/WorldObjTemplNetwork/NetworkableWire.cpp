/*
 * Holds the encoding and lifetime helpers that networkables share: scaled floats for the bit
 * stream, little-endian baseline entries, finiteness checks, and the base class's handling of
 * references, stream errors and first reads. The store and load helpers form pairs that must keep
 * the same byte order and offsets. baselineEntryOf finds an entry but leaves moving the record's
 * position to its caller.
 */
#include "Engine/WorldObjTemplNetwork/NetworkableWire.h"

#include <bit>
#include <cmath>

#include "Engine/Core/ByteOrder.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::kov2::world {

bool writeRangedFloat(BitStream& stream, float value, uint32_t bits, float range)
{
    // A range of 0 would divide by zero; both sides agree on 0.
    if (range == 0.0f)
        return stream.writeSignedUnitFloat(0.0f, bits);
    return stream.writeScaledFloat(value, bits, range);
}

float readRangedFloat(BitStream& stream, uint32_t bits, float range)
{
    // The bits are consumed even for a range of 0, so the next field starts at the right place. A
    // unit value of 0.5 with range 90 gives 45.
    float value = stream.readSignedUnitFloat(bits);
    return range == 0.0f ? 0.0f : value * range;
}

uint8_t* baselineEntryOf(BaselineRecord& record, uint16_t entryBytes, uint16_t limit, const char* source)
{
    if (record.position >= limit) {
        DebugMessage(DTDebug, source, __LINE__) << "baseLine offset out of bounds " << record.position
                                                << " baseLinedatasize " << entryBytes;
        return nullptr;
    }
    // Positions count two-byte words: position 50 is byte 100.
    return record.data + 2 * size_t(record.position);
}

// 1.0f has the bits 0x3F800000 and is stored as the bytes 00 00 80 3F.
void storeBaselineFloat(uint8_t* p, float value) { writeLE32(p, std::bit_cast<uint32_t>(value)); }
float loadBaselineFloat(const uint8_t* p) { return std::bit_cast<float>(readLE32(p)); }

void storeBaselineVector(uint8_t* p, const Vec3& value)
{
    storeBaselineFloat(p, value.x);
    storeBaselineFloat(p + 4, value.y);
    storeBaselineFloat(p + 8, value.z);
}

Vec3 loadBaselineVector(const uint8_t* p)
{
    return Vec3(loadBaselineFloat(p), loadBaselineFloat(p + 4), loadBaselineFloat(p + 8));
}

void storeBaselineRotation(uint8_t* p, const Quat& value)
{
    storeBaselineFloat(p, value.x);
    storeBaselineFloat(p + 4, value.y);
    storeBaselineFloat(p + 8, value.z);
    storeBaselineFloat(p + 12, value.w);
}

Quat loadBaselineRotation(const uint8_t* p)
{
    return Quat(loadBaselineFloat(p), loadBaselineFloat(p + 4), loadBaselineFloat(p + 8), loadBaselineFloat(p + 12));
}

bool isFiniteVector(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool isFiniteRotation(const Quat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

int PartNetworkableBase::release()
{
    int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

IBase* PartNetworkableBase::queryInterface(uint32_t iid)
{
    // IBase is answered through the Networkable side, so both ids give the same pointer; no
    // reference is added here.
    if (iid == IBase::c_iid || iid == Networkable::c_iid)
        return static_cast<Networkable*>(this);
    if (iid == NetworkablePredictor::c_iid)
        return static_cast<NetworkablePredictor*>(this);
    return nullptr;
}

bool PartNetworkableBase::endWrite(BitStream* stream, uint32_t start)
{
    if (stream->isError()) {
        // Clearing the error lets the stream be used again; the refused write stays out of the
        // statistics.
        stream->clearError();
        return false;
    }
    io::NetworkStats::addWritten(statsKind(), stream->getBitPosition() - start);
    return true;
}

void PartNetworkableBase::readFailed(const char* source, BitStream* stream)
{
    // The peer sent it: a Warning, which no log handler takes for fatal.
    DebugMessage(DTWarning, source, __LINE__) << "error reading data";
    stream->clearError();
}

bool PartNetworkableBase::takeApplyNow(bool applyNow, bool consultMode)
{
    bool now = applyNow || m_awaitingFirstRead ||
               (consultMode && m_info != nullptr && m_info->getPredictionMode() == PMUsePhysics);
    // Cleared by the first call, so this is to be called once for a state that read whole; a
    // failed read must not use up the first-read rule.
    m_awaitingFirstRead = false;
    return now;
}

} // namespace tovi::kov2::world

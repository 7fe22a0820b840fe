/*
 * Stream wrappers and memory streams of the framework.
 *
 * A forwarding IStream claims its inner stream when it is made (the inner
 * stream's top becomes the wrapper), so every byte read through either
 * object passes the wrapper's raw operations, which forward to the inner
 * stream. It must be destroyed before an inner stream it does not own; one
 * it owns it destroys.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "TwLumo/FieldStream.h"

namespace tovi::lumo {

class ForwardingIStream : public IStream {
public:
    ForwardingIStream(IStream* inner, bool ownsInner);
    ~ForwardingIStream() override;

    int bytesLeft() override { return m_inner->bytesLeft(); }
    bool skip(int count) override { return m_inner->skip(count); }
    int readBytes(void* buffer, int count) override { return m_inner->readBytes(buffer, count); }
    int getPosition() override { return m_inner->getPosition(); }
    bool setPosition(int position) override { return m_inner->setPosition(position); }

protected:
    IStream* inner() const { return m_inner; }

private:
    IStream* m_inner;
    IStream* m_innerTop;
    bool m_ownsInner;
};

class ForwardingOStream : public OStream {
public:
    explicit ForwardingOStream(OStream* target) : m_target(target) {}

    int writeBytes(const void* buffer, int count) override { return m_target->writeBytes(buffer, count); }
    void flush() override { m_target->flush(); }
    int getPosition() override { return m_target->getPosition(); }
    bool setPosition(int position) override { return m_target->setPosition(position); }
    bool staticString(System* system, const char* text, const char* label) override
    {
        return m_target->staticString(system, text, label);
    }

protected:
    OStream* target() const { return m_target; }
    void setTarget(OStream* target) { m_target = target; }

private:
    OStream* m_target;
};

// A fixed buffer: writes beyond the capacity are cut, never grown.
class MemoryOStream : public OStream {
public:
    explicit MemoryOStream(int capacity);
    ~MemoryOStream() override;

    int writeBytes(const void* buffer, int count) override;
    int getPosition() override { return m_position; }
    // Positions 0 to capacity - 1.
    bool setPosition(int position) override;

    const uint8_t* data() const { return m_buffer; }
    int capacity() const { return m_capacity; }

private:
    uint8_t* m_buffer;
    int m_capacity;
    int m_position = 0;
};

// Reads a byte buffer it holds a copy of.
class MemoryIStream : public IStream {
public:
    MemoryIStream() = default;
    MemoryIStream(const void* data, int size) { assign(data, size); }

    void assign(const void* data, int size);
    std::vector<uint8_t>& bytes() { return m_bytes; }

    int bytesLeft() override { return static_cast<int>(m_bytes.size()) - m_position; }
    // False, not moving, when fewer bytes are left.
    bool skip(int count) override;
    int readBytes(void* buffer, int count) override;
    int getPosition() override { return m_position; }
    // Positions 0 to the size.
    bool setPosition(int position) override;

private:
    std::vector<uint8_t> m_bytes;
    int m_position = 0;
};

// Collects what is written, growing as needed.
class GrowingOStream : public OStream {
public:
    int writeBytes(const void* buffer, int count) override;
    int getPosition() override { return m_position; }
    // Positions 0 to the size.
    bool setPosition(int position) override;

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int m_position = 0;
};

} // namespace tovi::lumo

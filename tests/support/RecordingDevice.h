// The graphics device of the tests: it writes down what it is asked and
// keeps its buffers in memory.
//
// State calls and the frame's calls become one text each in `calls`
// ("rs 22=3", "tss 0.1=4", "texture 0=7", "clear 3 0", "present"); buffer
// locks and draws are kept as records, with the buffers' bytes. It makes no
// textures, programs or occlusion queries: a test that needs them derives
// and overrides those calls. Header-only, so the fuzz targets use it too.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/GraphicsDevice.h"

namespace halvo::test {

// Turns device calls into data a test can read afterwards. State calls format a text and pass it
// to record, whose result becomes their return value, while buffer calls work on byte vectors
// looked up by handle and bindings keep just the latest value. The logs grow for the device's
// lifetime, so a test that looks at one phase clears them itself beforehand. Two switches,
// `failing` and `failCreate`, make state calls and buffer creation fail independently of each
// other.
class RecordingDevice : public tovi::platform::IGraphicsDevice {
public:
    // Refused locks are kept too. The entry holds a handle and an offset instead of a pointer, so
    // it stays harmless to keep after the buffer is released.
    struct Lock {
        uint32_t buffer, offset, size, flags;
        bool granted; // inside the buffer
    };
    // A draw from user memory has the same shape as a non-indexed one with first = 0.
    struct Draw {
        bool indexed;
        int32_t primitive;
        uint32_t first, count;
    };

    // The driver's texts and limits: none.
    std::string getVersionText() override { return std::string(); }
    std::string getVendorText() override { return std::string(); }
    std::string getRendererText() override { return std::string(); }
    // The false result comes with the caller's struct left as it was.
    bool getLimits(tovi::platform::DeviceLimits&) override { return false; }
    bool setSwapInterval(int) override { return false; }
    void getBackBufferSize(int32_t& width, int32_t& height) override { width = height = 0; }

    // The frame.
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float) override
    {
        record("viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
               std::to_string(height));
    }
    void clear(uint32_t flags, uint32_t colour, float, uint32_t) override
    {
        // Numbers are written in decimal, so a colour of 0xFF000000 reads 4278190080. The depth
        // and stencil values are not part of the text.
        record("clear " + std::to_string(flags) + " " + std::to_string(colour));
    }
    bool present() override
    {
        record("present");
        return true;
    }
    bool readPixel(int32_t, int32_t, uint32_t&) override { return false; }
    bool readBackBuffer(int32_t, int32_t, int32_t, int32_t, void*, uint32_t) override { return false; }
    bool readWindowBuffer(int32_t, int32_t, int32_t, int32_t, void*, uint32_t) override { return false; }
    bool applyGamma(float gamma) override
    {
        // std::to_string gives a float six decimals: 1.5 is logged as "gamma 1.500000". A gamma of
        // zero or below is logged as well, then answered with false.
        record("gamma " + std::to_string(gamma));
        return gamma > 0.0f;
    }
    bool setRenderTarget(uint32_t, uint32_t) override { return false; }

    // Buffers in memory; a buffer of no bytes is refused.
    uint32_t createBuffer(uint32_t kind, uint32_t bytes, bool dynamic) override
    {
        // A refusal uses up no handle and adds nothing to `created`.
        if (bytes == 0 || failCreate)
            return 0;
        // Incremented before use, so the first handle is 1 and 0 stays free to mean failure.
        // Released handles are not handed out again, short of the counter wrapping.
        uint32_t handle = ++m_nextBuffer;
        // The bytes start as zeros, so a test can tell what was written from what was not.
        buffers[handle] = std::vector<uint8_t>(bytes);
        created.push_back(std::string(kind == tovi::platform::DBVertex ? "vertex " : "index ") +
                          std::to_string(bytes) + (dynamic ? " dynamic" : " static"));
        return handle;
    }
    void releaseBuffer(uint32_t buffer) override
    {
        // Erasing an unknown handle does nothing, yet the call still counts in `released`.
        buffers.erase(buffer);
        ++released;
    }
    void* lockBuffer(uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags) override
    {
        auto it = buffers.find(buffer);
        // The handle test must come first, since the end iterator has no size to read. The sum is
        // widened because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and pass. For 64 bytes,
        // offset 48 with size 16 is granted and with size 17 refused.
        bool granted = it != buffers.end() && uint64_t(offset) + size <= it->second.size();
        locks.push_back({buffer, offset, size, flags, granted});
        // Points straight into the stored vector, so writes show up in `buffers` at once. It holds
        // until the buffer is released, as the device does not resize a vector and map entries do
        // not move.
        return granted ? it->second.data() + offset : nullptr;
    }
    // Succeeds for a handle that exists, whether or not a lock came before.
    bool unlockBuffer(uint32_t buffer) override { return buffers.count(buffer) != 0; }
    void setVertexLayout(const tovi::platform::DeviceVertexLayout& l) override { layout = l; }
    void setStreamSource(uint32_t buffer, uint32_t stride) override
    {
        // Bindings leave no text in `calls` and the handle is not looked up, so a test reads these
        // fields after the call it cares about.
        stream = buffer;
        streamStride = stride;
    }
    void setIndices(uint32_t buffer, uint32_t size, int32_t base) override
    {
        indices = buffer;
        indexSize = size;
        baseVertex = base;
    }
    bool drawPrimitives(int32_t primitive, uint32_t first, uint32_t count) override
    {
        // Draws succeed even while `failing` is set; that switch acts through record alone.
        draws.push_back({false, primitive, first, count});
        return true;
    }
    bool drawIndexedPrimitives(int32_t primitive, uint32_t, uint32_t, uint32_t first, uint32_t count) override
    {
        draws.push_back({true, primitive, first, count});
        return true;
    }
    bool drawUserPrimitives(int32_t primitive, uint32_t count, const tovi::platform::DeviceVertexLayout& l,
                            uint32_t, const void*) override
    {
        // Kept apart from `layout` so that a user-memory draw does not overwrite the layout set
        // for buffer draws. The vertices themselves are not copied.
        userLayout = l;
        draws.push_back({false, primitive, 0, count});
        return true;
    }

    // The state block, one text a call; `failing` refuses them all.
    int32_t setRenderState(uint32_t state, uint32_t value) override
    {
        return record("rs " + std::to_string(state) + "=" + std::to_string(value));
    }
    int32_t setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override
    {
        return record("tss " + std::to_string(stage) + "." + std::to_string(type) + "=" + std::to_string(value));
    }
    int32_t setTransform(uint32_t which, const float*) override { return record("transform " + std::to_string(which)); }
    int32_t setMaterial(const tovi::platform::DeviceMaterial&) override { return record("material"); }
    int32_t setLight(uint32_t index, const tovi::platform::DeviceLight& light) override
    {
        // Stored before the call is recorded, so it changes even when the call is refused. The
        // text carries just the index.
        lastLight = light;
        return record("light " + std::to_string(index));
    }
    int32_t lightEnable(uint32_t index, bool enable) override
    {
        return record("lightEnable " + std::to_string(index) + "=" + std::to_string(enable));
    }
    int32_t setTexture(uint32_t stage, uint32_t texture) override
    {
        return record("texture " + std::to_string(stage) + "=" + std::to_string(texture));
    }
    int32_t setVertexShader(uint32_t handle) override { return record("vs " + std::to_string(handle)); }
    int32_t setPixelShader(uint32_t handle) override { return record("ps " + std::to_string(handle)); }
    int32_t setVertexShaderConstant(uint32_t first, const float*, uint32_t count) override
    {
        // Start and count, not the values: two constants from index 4 read "vsc 4+2".
        return record("vsc " + std::to_string(first) + "+" + std::to_string(count));
    }
    int32_t setPixelShaderConstant(uint32_t first, const float*, uint32_t count) override
    {
        return record("psc " + std::to_string(first) + "+" + std::to_string(count));
    }

    // Textures, programs and occlusion queries: refused.
    bool supportsTextureFormat(int32_t) override { return false; }
    uint32_t createTexture(uint32_t, int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    void releaseTexture(uint32_t) override {}
    bool writeTextureLevel(uint32_t, uint32_t, uint32_t, const void*, uint32_t) override { return false; }
    bool readTextureLevel(uint32_t, uint32_t, uint32_t, void*, uint32_t) override { return false; }
    uint32_t createSystemTexture(int32_t, uint32_t, uint32_t, uint32_t) override { return 0; }
    bool updateTexture(uint32_t, uint32_t) override { return false; }
    // Leaves both strings alone, so a caller gets the 0 without any message text.
    uint32_t createVertexProgram(const std::string&, std::string&) override { return 0; }
    uint32_t createPixelProgram(const std::string&, std::string&) override { return 0; }
    void releaseProgram(uint32_t) override {}
    uint32_t createOcclusionQuery() override { return 0; }
    void releaseOcclusionQuery(uint32_t) override {}
    bool beginOcclusionQuery(uint32_t) override { return false; }
    bool endOcclusionQuery(uint32_t) override { return false; }
    bool getOcclusionQueryResult(uint32_t, uint32_t&) override { return false; }

    int32_t record(const std::string& call)
    {
        // Logged before `failing` is consulted, so refused calls appear in `calls` as well.
        // Callers returning bool or void ignore this result.
        calls.push_back(call);
        return failing ? tovi::platform::DRInvalidCall : 0;
    }

    // The bytes of the latest granted lock of that size; null when none.
    const uint8_t* lastLocked(uint32_t size) const
    {
        // Searches backwards and wants the exact size: after 32-byte locks at offsets 0 and 64,
        // asking for 32 gives offset 64. Locks of released buffers are skipped, which also keeps
        // at() from throwing. The bytes are the present ones, including anything written there
        // since.
        for (auto it = locks.rbegin(); it != locks.rend(); ++it)
            if (it->granted && it->size == size && buffers.count(it->buffer) != 0)
                return buffers.at(it->buffer).data() + it->offset;
        return nullptr;
    }

    std::vector<std::string> calls;
    bool failing = false;
    tovi::platform::DeviceLight lastLight;

    std::map<uint32_t, std::vector<uint8_t>> buffers;
    std::vector<std::string> created;
    std::vector<Lock> locks;
    std::vector<Draw> draws;
    int released = 0;
    bool failCreate = false;
    tovi::platform::DeviceVertexLayout layout, userLayout;
    uint32_t stream = 0, streamStride = 0, indices = 0, indexSize = 2;
    int32_t baseVertex = 0;

private:
    uint32_t m_nextBuffer = 0;
};

} // namespace halvo::test

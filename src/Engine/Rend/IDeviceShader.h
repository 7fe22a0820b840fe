/*
 * Device shaders: the vertex and pixel programs the renderer loads by name
 * (IRenderer::loadVertexShader, loadPixelShader). Each is a counted object
 * shared by name; it carries the device handle, which is 0 on a renderer
 * without a device, and the program's 32-bit tokens. A vertex shader also
 * carries the vertex declaration built from the vertex formats of its
 * streams. The render-state cache asks a vertex shader for 1100070 and a
 * pixel shader for 1100080 and reads the handle through getHandleAddress.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Core/IBase.h"

namespace tovi::kov2::rend {

class IDeviceShader : public IBase {
public:
    static constexpr uint32_t c_iid = 500031;

    virtual uint32_t getHandle() = 0;
    // The program tokens; empty for a declaration-only vertex shader.
    virtual const std::vector<uint32_t>& getCode() = 0;

protected:
    ~IDeviceShader() = default;
};

class IVertexShader : public IDeviceShader {
public:
    static constexpr uint32_t c_iid = 500032;
    static constexpr uint32_t c_iidDevice = 1100070;
    using ParentInterface = IDeviceShader;

    virtual const std::vector<uint32_t>& getDeclaration() = 0;
    virtual uint32_t* getHandleAddress() = 0;

protected:
    ~IVertexShader() = default;
};

class IPixelShader : public IDeviceShader {
public:
    static constexpr uint32_t c_iid = 500033;
    static constexpr uint32_t c_iidDevice = 1100080;
    using ParentInterface = IDeviceShader;

    virtual uint32_t* getHandleAddress() = 0;

protected:
    ~IPixelShader() = default;
};

} // namespace tovi::kov2::rend

/*
 * The device shader manager: gives both renderers their vertex and pixel
 * programs by name. A program is GLSL 330 core source read through
 * io::fileManager (so archives and mod paths apply): the vertex program of
 * "Shaders/Skinning" is "Shaders/Skinning.vert", the pixel program
 * "Shaders/Skinning.frag". The device compiles it; one that does not
 * compile gives null, with the compiler's log at Debug. Objects are shared
 * by name ("\" counts as "/"); each watches its source and takes the new
 * program when it changes, so programs can be edited while the game runs.
 * Without a device a shader's handle is 0 and it still carries its program
 * (the source's bytes packed into little-endian words) and declaration.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"
#include "Engine/Rend/IDeviceShader.h"

namespace tovi::platform {
class IGraphicsDevice;
}

namespace tovi::kov2::rend {

class IRendererImpl;
class DX8ShaderManager;
class FileChangeForwarder;

// Declaration tokens of a vertex layout: per stream its stream token and
// the input registers of its format's components, then the end token.
std::vector<uint32_t> buildVertexDeclaration(const std::vector<uint32_t>& vertexFormats);

class DX8VertexShader : public RefCounted<IVertexShader> {
public:
    DX8VertexShader(DX8ShaderManager* manager, uint32_t handle, std::vector<uint32_t> code,
                    std::vector<uint32_t> declaration);

    IBase* queryInterface(uint32_t iid) override;
    uint32_t getHandle() override { return m_handle; }
    const std::vector<uint32_t>& getCode() override { return m_code; }
    const std::vector<uint32_t>& getDeclaration() override { return m_declaration; }
    uint32_t* getHandleAddress() override { return &m_handle; }

    // A reload hands the object its new program.
    void replace(uint32_t handle, std::vector<uint32_t> code);
    // The manager is gone; the object stays valid for its holders.
    void detachManager() { m_manager = nullptr; }

private:
    ~DX8VertexShader() override;

    DX8ShaderManager* m_manager;
    uint32_t m_handle;
    std::vector<uint32_t> m_code;
    std::vector<uint32_t> m_declaration;
};

class DX8PixelShader : public RefCounted<IPixelShader> {
public:
    DX8PixelShader(DX8ShaderManager* manager, uint32_t handle, std::vector<uint32_t> code);

    IBase* queryInterface(uint32_t iid) override;
    uint32_t getHandle() override { return m_handle; }
    const std::vector<uint32_t>& getCode() override { return m_code; }
    uint32_t* getHandleAddress() override { return &m_handle; }

    void replace(uint32_t handle, std::vector<uint32_t> code);
    void detachManager() { m_manager = nullptr; }

private:
    ~DX8PixelShader() override;

    DX8ShaderManager* m_manager;
    uint32_t m_handle;
    std::vector<uint32_t> m_code;
};

class DX8ShaderManager {
public:
    // Kind indexes of the file names and messages.
    static constexpr int c_pixelKind = 0;
    static constexpr int c_vertexKind = 1;

    // Takes the renderer's device, if it has one; the renderer outlives the manager.
    explicit DX8ShaderManager(IRendererImpl* owner);
    ~DX8ShaderManager();
    DX8ShaderManager(const DX8ShaderManager&) = delete;
    DX8ShaderManager& operator=(const DX8ShaderManager&) = delete;

    // A shader with one reference for the caller, or null. An empty name
    // makes a declaration-only shader, new on every call.
    IVertexShader* getVertexShader(const std::string& name, const std::vector<uint32_t>& vertexFormats);
    IPixelShader* getPixelShader(const std::string& name);
    // A watched file changed: ".vert" reloads the vertex shader of its
    // name, ".frag" the pixel shader.
    void fileChanged(const std::string& fileName);

    // The shader objects leave the manager as they are destroyed.
    void onShaderReleased(DX8VertexShader* shader);
    void onShaderReleased(DX8PixelShader* shader);

private:
    static std::string shaderKey(const std::string& name);
    // Reads the program source of the name; false when there is none to read.
    bool loadShaderSource(const std::string& name, int kind, std::string& source);
    void releaseDeviceProgram(uint32_t handle);
    bool createShader(const std::string& name, int kind, uint32_t& handle, std::vector<uint32_t>& code);
    void watch(const std::string& key, int kind);
    void unwatch(const std::string& key, int kind);
    template <class Shader>
    void reload(std::map<std::string, Shader*>& shaders, const std::string& key, int kind, const char* assertion);
    template <class Shader>
    void detachAll(std::map<std::string, Shader*>& shaders, int kind);
    template <class Shader>
    void forget(std::map<std::string, Shader*>& shaders, Shader* shader, int kind);

    std::map<std::string, DX8VertexShader*> m_vertexShaders;
    std::map<std::string, DX8PixelShader*> m_pixelShaders;
    platform::IGraphicsDevice* m_device = nullptr;
    FileChangeForwarder* m_listener;
};

} // namespace tovi::kov2::rend

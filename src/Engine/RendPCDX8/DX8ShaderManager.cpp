/*
 * Loads vertex and pixel programs from source files, shares them by name and swaps in new ones
 * when a file changes. A request looks in the map for its kind; on a miss the source is read,
 * packed into words, built on the device if there is one, and its file is watched. The maps hold
 * plain pointers without a reference, so each shader's destructor calls back to remove its entry
 * and release its program. A file change replaces the program inside the existing object, so
 * holders keep their pointers. On destruction the manager detaches the shaders still in its maps.
 */
#include "Engine/RendPCDX8/DX8ShaderManager.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileChangeManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/FileChangeForwarder.h"
#include "Engine/Rend/IRenderer.h"
#include "Platform/GraphicsDevice.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_dx8ShaderManagerSource = "Engine\\RendPCDX8\\DX8ShaderManager";

// Per kind: 0 pixel, 1 vertex.
const char* const c_sourceExtension[2] = {".frag", ".vert"};
const char* const c_kindName[2] = {"pixelshader", "vertexshader"};
const char* const c_loadErrorName[2] = {"pixel shader", "vertex shader"};
// A program's source is text of a few kilobytes; a larger file is not one.
constexpr uint32_t c_shaderSourceLimit = 1u << 20;

// The high bits say what a token is. A stream token carries the stream number in its low bits, a
// register token the input register there and the component type from bit 16 up.
constexpr uint32_t c_streamToken = 0x20000000;
constexpr uint32_t c_registerToken = 0x40000000;
constexpr uint32_t c_endToken = 0xFFFFFFFF;

enum DeclarationType : uint32_t { DTFloat1 = 0, DTFloat2 = 1, DTFloat3 = 2, DTFloat4 = 3, DTColor = 4 };

// One component: the format bit that switches it on, the register it feeds and its type. Rows that
// share a register differ in type, as the four sizes from DTFloat1 to DTFloat4 on register 1 do.
struct DeclarationRow {
    uint32_t formatBit;
    uint32_t inputRegister;
    uint32_t type;
};
// The input registers of a vertex format's components, in declaration order.
constexpr DeclarationRow c_declarationRows[] = {
    {0x1, 0, DTFloat3},         {0x4, 0, DTFloat4},         {0x200000, 1, DTFloat1},   {0x400000, 1, DTFloat2},
    {0x800000, 1, DTFloat3},    {0x1000000, 1, DTFloat4},   {0x20000000, 13, DTColor}, {0x10, 3, DTFloat3},
    {0x40, 5, DTColor},         {0x100, 6, DTColor},        {0x200, 7, DTFloat1},      {0x400, 7, DTFloat2},
    {0x800, 7, DTFloat3},       {0x2000000, 7, DTFloat4},   {0x1000, 8, DTFloat1},     {0x2000, 8, DTFloat2},
    {0x4000, 8, DTFloat3},      {0x4000000, 8, DTFloat4},   {0x8000, 9, DTFloat1},     {0x10000, 9, DTFloat2},
    {0x20000, 9, DTFloat3},     {0x8000000, 9, DTFloat4},   {0x40000, 10, DTFloat1},   {0x80000, 10, DTFloat2},
    {0x100000, 10, DTFloat3},   {0x10000000, 10, DTFloat4},
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The source's bytes as little-endian words, the last one zero-padded.
std::vector<uint32_t> packedSource(const std::string& source)
{
    // Rounds up to whole words: 5 bytes take 2. The text "abcde" becomes 0x64636261 and
    // 0x00000065. The cast to uint8_t below keeps bytes above 0x7F from being sign-extended over
    // their neighbours.
    std::vector<uint32_t> words((source.size() + 3) / 4, 0u);
    for (size_t i = 0; i < source.size(); ++i)
        words[i / 4] |= uint32_t(uint8_t(source[i])) << (8 * (i % 4));
    return words;
}

} // namespace

// Each format in the list becomes one stream, numbered by its position. A single format 0x11 gives
// 0x20000000, 0x40020000 (register 0, three floats), 0x40020003 (register 3, three floats) and
// 0xFFFFFFFF. The order of the table rows decides the order of the tokens, so moving a row changes
// the declared layout.
std::vector<uint32_t> buildVertexDeclaration(const std::vector<uint32_t>& vertexFormats)
{
    std::vector<uint32_t> tokens;
    for (size_t stream = 0; stream < vertexFormats.size(); ++stream) {
        tokens.push_back(c_streamToken + static_cast<uint32_t>(stream));
        for (const DeclarationRow& row : c_declarationRows)
            if (vertexFormats[stream] & row.formatBit)
                tokens.push_back(c_registerToken + (row.type << 16) + row.inputRegister);
    }
    tokens.push_back(c_endToken);
    return tokens;
}

DX8VertexShader::DX8VertexShader(DX8ShaderManager* manager, uint32_t handle, std::vector<uint32_t> code,
                                 std::vector<uint32_t> declaration)
    : m_manager(manager), m_handle(handle), m_code(std::move(code)), m_declaration(std::move(declaration))
{
}

// The manager still has this shader's pointer in its map and its program on the device, and both
// go in this call. A shader detached from its manager skips it, as detachAll has released the
// program already.
DX8VertexShader::~DX8VertexShader()
{
    if (m_manager != nullptr)
        m_manager->onShaderReleased(this);
}

IBase* DX8VertexShader::queryInterface(uint32_t iid)
{
    if (iid == c_iidDevice)
        return static_cast<IVertexShader*>(this);
    return RefCounted<IVertexShader>::queryInterface(iid);
}

// Only stores the new values. The caller has to read the old handle beforehand and release it, as
// reload does.
void DX8VertexShader::replace(uint32_t handle, std::vector<uint32_t> code)
{
    m_handle = handle;
    m_code = std::move(code);
}

DX8PixelShader::DX8PixelShader(DX8ShaderManager* manager, uint32_t handle, std::vector<uint32_t> code)
    : m_manager(manager), m_handle(handle), m_code(std::move(code))
{
}

DX8PixelShader::~DX8PixelShader()
{
    if (m_manager != nullptr)
        m_manager->onShaderReleased(this);
}

IBase* DX8PixelShader::queryInterface(uint32_t iid)
{
    if (iid == c_iidDevice)
        return static_cast<IPixelShader*>(this);
    return RefCounted<IPixelShader>::queryInterface(iid);
}

void DX8PixelShader::replace(uint32_t handle, std::vector<uint32_t> code)
{
    m_handle = handle;
    m_code = std::move(code);
}

// The forwarder's callback captures this, so the destructor has to detach it before the manager is
// gone.
DX8ShaderManager::DX8ShaderManager(IRendererImpl* owner)
    : m_listener(new FileChangeForwarder([this](const std::string& fileName) { fileChanged(fileName); }))
{
    if (owner != nullptr)
        m_device = owner->getDevice();
}

// The shaders come first because unwatch still needs m_listener; the manager's reference to it is
// given up last.
DX8ShaderManager::~DX8ShaderManager()
{
    detachAll(m_vertexShaders, c_vertexKind);
    detachAll(m_pixelShaders, c_pixelKind);
    m_listener->detach();
    m_listener->release();
}

// The objects stay valid for their holders, without a manager.
template <class Shader>
void DX8ShaderManager::detachAll(std::map<std::string, Shader*>& shaders, int kind)
{
    for (auto& [key, shader] : shaders) {
        shader->detachManager();
        releaseDeviceProgram(shader->getHandle());
        if (!key.empty())
            unwatch(key, kind);
    }
    shaders.clear();
}

std::string DX8ShaderManager::shaderKey(const std::string& name) { return replaceSeparatorsCopy(name, '/'); }

// The caller owns one reference to the result: a hit adds it, and a new shader is handed over with
// the one it was created with. An empty name skips the lookup and makes a new declaration-only
// shader on every call.
IVertexShader* DX8ShaderManager::getVertexShader(const std::string& name, const std::vector<uint32_t>& vertexFormats)
{
    std::string key = shaderKey(name);
    if (!key.empty()) {
        auto it = m_vertexShaders.find(key);
        if (it != m_vertexShaders.end()) {
            it->second->addRef();
            return it->second;
        }
    }
    uint32_t handle = 0;
    std::vector<uint32_t> code;
    if (!createShader(key, c_vertexKind, handle, code))
        return nullptr;
    auto* shader = new DX8VertexShader(this, handle, std::move(code), buildVertexDeclaration(vertexFormats));
    // A declaration-only shader has no file to watch; a newer one replaces
    // it under the empty key.
    m_vertexShaders[key] = shader;
    if (!key.empty())
        watch(key, c_vertexKind);
    return shader;
}

// There is no declaration-only case here, so an empty name is looked up and loaded like any other.
// A failed load stores nothing, and the next request tries the file again.
IPixelShader* DX8ShaderManager::getPixelShader(const std::string& name)
{
    std::string key = shaderKey(name);
    auto it = m_pixelShaders.find(key);
    if (it != m_pixelShaders.end()) {
        it->second->addRef();
        return it->second;
    }
    uint32_t handle = 0;
    std::vector<uint32_t> code;
    if (!createShader(key, c_pixelKind, handle, code))
        return nullptr;
    auto* shader = new DX8PixelShader(this, handle, std::move(code));
    m_pixelShaders[key] = shader;
    watch(key, c_pixelKind);
    return shader;
}

// The name without its extension must equal the map key, which holds because watch registers the
// key plus the extension. Other extensions are ignored.
void DX8ShaderManager::fileChanged(const std::string& fileName)
{
    std::string key = stripFileExtension(fileName);
    const std::string extension = extractFileExtension(fileName);
    if (equalsNoCase(extension, "vert"))
        reload(m_vertexShaders, key, c_vertexKind, "it != m_vertexShaders.end()");
    else if (equalsNoCase(extension, "frag"))
        reload(m_pixelShaders, key, c_pixelKind, "it != m_pixelShaders.end()");
}

void DX8ShaderManager::onShaderReleased(DX8VertexShader* shader) { forget(m_vertexShaders, shader, c_vertexKind); }

void DX8ShaderManager::onShaderReleased(DX8PixelShader* shader) { forget(m_pixelShaders, shader, c_pixelKind); }

template <class Shader>
void DX8ShaderManager::forget(std::map<std::string, Shader*>& shaders, Shader* shader, int kind)
{
    releaseDeviceProgram(shader->getHandle());
    // The search goes by pointer, not by name: an unnamed shader may have been replaced under the
    // empty key, and its release must not remove the newer one.
    for (auto it = shaders.begin(); it != shaders.end(); ++it) {
        if (it->second == shader) {
            // The file name is built from the entry's key, so unwatching has to come before the
            // erase that destroys it.
            if (!it->first.empty())
                unwatch(it->first, kind);
            shaders.erase(it);
            return;
        }
    }
}

bool DX8ShaderManager::loadShaderSource(const std::string& name, int kind, std::string& source)
{
    if (io::fileManager == nullptr)
        return false;
    const std::string fileName = name + c_sourceExtension[kind];
    // A name with no source is no program; the caller decides whether to say so.
    INonlinearStream* stream = io::fileManager->open(fileName, OMOpenExisting, OARead, 0);
    if (stream == nullptr)
        return false;
    const uint32_t size = stream->getSize();
    // A file of 0 bytes or of more than 1048576 leaves the source empty, and that one test below
    // then covers both as well as a short read. The stream is released before the test, so the
    // failure path needs no release of its own.
    source.assign(size > 0 && size <= c_shaderSourceLimit ? size : 0, '\0');
    const uint32_t got = source.empty() ? 0 : stream->read(source.data(), size);
    stream->release();
    if (source.empty() || got != size) {
        DebugMessage(DTDebug, c_dx8ShaderManagerSource, __LINE__)
            << "Error reading " << c_kindName[kind] << " " << quoted(fileName) << ": empty, unreadable or larger than "
            << c_shaderSourceLimit << " bytes";
        return false;
    }
    return true;
}

// On a renderer without a device a shader's handle is 0. A vertex shader
// without a name only declares a vertex layout and has no program.
bool DX8ShaderManager::createShader(const std::string& name, int kind, uint32_t& handle, std::vector<uint32_t>& code)
{
    handle = 0;
    if (kind == c_vertexKind && name.empty())
        return true;
    std::string source;
    if (!loadShaderSource(name, kind, source))
        return false;
    // The packed words are kept even without a device, so such a shader still has its code
    // although its handle is 0.
    code = packedSource(source);
    if (m_device == nullptr)
        return true;
    std::string log;
    handle = kind == c_vertexKind ? m_device->createVertexProgram(source, log) : m_device->createPixelProgram(source, log);
    if (handle == 0) {
        DebugMessage(DTDebug, c_dx8ShaderManagerSource, __LINE__)
            << "Error loading " << c_loadErrorName[kind] << " " << quoted(name) << ": " << log;
        return false;
    }
    return true;
}

// Handle 0 stands for no program, as with declaration-only shaders, and is passed over.
void DX8ShaderManager::releaseDeviceProgram(uint32_t handle)
{
    if (m_device != nullptr && handle != 0)
        m_device->releaseProgram(handle);
}

void DX8ShaderManager::watch(const std::string& key, int kind)
{
    if (io::fileChangeManager != nullptr)
        io::fileChangeManager->addListener(m_listener, key + c_sourceExtension[kind], 0);
}

// The name has to be put together exactly as in watch, or the listener isn't found.
void DX8ShaderManager::unwatch(const std::string& key, int kind)
{
    if (io::fileChangeManager != nullptr)
        io::fileChangeManager->removeListener(m_listener, key + c_sourceExtension[kind]);
}

// The new program is built before the old one is touched, so a source that can't be read or
// compiled leaves the shader working with its previous program.
template <class Shader>
void DX8ShaderManager::reload(std::map<std::string, Shader*>& shaders, const std::string& key, int kind,
                              const char* assertion)
{
    auto it = shaders.find(key);
    if (it == shaders.end()) {
        DebugMessage(DTAssert, c_dx8ShaderManagerSource, __LINE__, assertion);
        return;
    }
    uint32_t handle = 0;
    std::vector<uint32_t> code;
    if (!createShader(key, kind, handle, code)) {
        DebugMessage(DTDebug, c_dx8ShaderManagerSource, __LINE__) << "Error reloading " << c_kindName[kind] << " \"" << key << "\"";
        return;
    }
    // The object takes the new program; the old one goes from the device.
    const uint32_t old = it->second->getHandle();
    it->second->replace(handle, std::move(code));
    releaseDeviceProgram(old);
}

} // namespace tovi::kov2::rend

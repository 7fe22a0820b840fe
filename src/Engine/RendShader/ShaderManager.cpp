/*
 * Answers requests for shaders by name and keeps what shaders share: handlers, builders, parameter
 * records and a fallback shader. load tries its table, then the handlers, and ends with the
 * solid-colour default shader, so an unknown name still gets one. Handlers and builders have to be
 * added before a load can use them. unloadAll drops the builders but keeps the handlers and the
 * parameter records.
 */
#include "Engine/RendShader/ShaderManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/RendShader/DefaultShader.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_shaderManagerSource = "Engine\\RendShader\\ShaderManager";

// A colour component 0-1 as a byte: times 255, truncated toward zero, the
// low 8 bits kept. Values no integer holds count as 0.
uint32_t colourByte(float component)
{
    // 1.0 gives 255 and 0.5 gives 127 (127.5 truncated). Values above 1 wrap instead of stopping
    // at 255: 2.0 gives 510, whose low byte is 254.
    double scaled = std::trunc(double(component) * 255.0);
    // Written as a negated less-than so that NaN, which fails the comparison, ends here too. What
    // passes fits the int32_t cast below.
    if (!(std::fabs(scaled) < 2147483648.0))
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFF;
}

} // namespace

bool ShaderManager::NameLess::operator()(const std::string& a, const std::string& b) const { return lessNoCase(a, b); }

// Out of line: the held default shader is complete only here.
ShaderManager::ShaderManager() = default;

ShaderManager::~ShaderManager()
{
    // In this order: shaders may still use their handlers and builders.
    releaseDefaultShader();
    releaseShaders();
    m_handlers.clear();
    releaseBuilders();
    m_shaderParams.clear();
}

// The caller owns one reference to whatever comes back, whether found, loaded or default. The
// table's key is the name as asked for, prefix included.
IShader* ShaderManager::load(const std::string& name)
{
    static unsigned s_profileSlot = Profiler::NoTimerId;
    ProfileScope profile("ShaderManager_load", &s_profileSlot);
    auto it = m_shaders.find(name);
    if (it != m_shaders.end()) {
        it->second->addRef();
        return it->second.get();
    }
    if (IShader* shader = loadFromHandlers(name)) {
        // The table keeps the handler's reference; the caller gets another.
        shader->addRef();
        m_shaders.emplace(name, RefPtr<IShader>(shader));
        return shader;
    }
    // Not stored: the name is offered to the handlers again next time.
    DebugMessage(DTDebug, c_shaderManagerSource, __LINE__)
        << "Couldn't load shader \"" << name << "\", loading default shader instead";
    DefaultShader* shader = defaultShader();
    shader->addRef();
    return shader;
}

// Offers the name to the handlers in the order they were added; the first to give a shader wins. A
// handler without a prefix gets the names that hold no colon. With the prefix "Mesh", "mesh:Glass"
// matches because character 4 is the colon, and the handler is asked for "Glass".
IShader* ShaderManager::loadFromHandlers(const std::string& name)
{
    for (const RefPtr<IShaderHandler>& handler : m_handlers) {
        std::string prefix = handler->getPrefix();
        IShader* shader = nullptr;
        if (prefix.empty() && name.find(':') == std::string::npos)
            shader = handler->load(name);
        else if (name.size() > prefix.size() && name[prefix.size()] == ':' && startsWithNoCase(name, prefix))
            shader = handler->load(name.substr(prefix.size() + 1));
        if (shader != nullptr)
            return shader;
    }
    return nullptr;
}

// Made on first use and again after unloadAll has dropped it, which is why the colour is kept
// apart from the shader. The pointer carries no reference for the caller.
DefaultShader* ShaderManager::defaultShader()
{
    if (!m_defaultShader) {
        m_defaultShader.reset(new DefaultShader());
        m_defaultShader->setColour(m_defaultShaderColour);
    }
    return m_defaultShader.get();
}

void ShaderManager::reload(const std::string& name)
{
    for (const RefPtr<IShaderHandler>& handler : m_handlers)
        handler->reload(name);
}

// Handlers are not told and keep the shaders they store themselves. getBuilder finds nothing
// afterwards until builders are added again.
void ShaderManager::unloadAll()
{
    // Only the manager's own references go: a builder or default shader
    // that others still hold (the render set-up keeps "PatchTerrain")
    // lives on with them.
    DebugMessage(DTDebug, c_shaderManagerSource, __LINE__) << "Unloading all shader sz:" << m_shaders.size();
    releaseShaders();
    DebugMessage(DTDebug, c_shaderManagerSource, __LINE__) << "Unloading all shaderBuilders sz:" << m_builders.size();
    for (auto& [name, builder] : m_builders)
        DebugMessage(DTDebug, c_shaderManagerSource, __LINE__) << "releaseBuilder:" << static_cast<const void*>(builder.get());
    releaseBuilders();
    if (m_defaultShader) {
        int left = m_defaultShader.release();
        DebugMessage(DTDebug, c_shaderManagerSource, __LINE__) << "m_defaultShader.release() refCnt:" << left;
    }
}

// The tables are emptied before their references go, so that a release
// that calls back into the manager finds them empty.
void ShaderManager::releaseShaders() { std::map<std::string, RefPtr<IShader>, NameLess>().swap(m_shaders); }

void ShaderManager::releaseBuilders()
{
    std::map<std::string, RefPtr<ISubShaderBuilder>, NameLess>().swap(m_builders);
}

void ShaderManager::releaseDefaultShader() { m_defaultShader.release(); }

// The list takes a reference of its own. A handler added twice is listed twice, and removeHandler
// then takes out only the earlier entry.
void ShaderManager::addHandler(IShaderHandler* handler)
{
    if (handler == nullptr) {
        DebugMessage(DTAssert, c_shaderManagerSource, __LINE__, "handler != 0");
        return;
    }
    m_handlers.push_back(RefPtr<IShaderHandler>::share(handler));
}

bool ShaderManager::removeHandler(IShaderHandler* handler)
{
    if (handler == nullptr) {
        DebugMessage(DTAssert, c_shaderManagerSource, __LINE__, "handler != 0");
        return false;
    }
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [handler](const RefPtr<IShaderHandler>& held) { return held.get() == handler; });
    if (it == m_handlers.end())
        return false;
    m_handlers.erase(it);
    return true;
}

void ShaderManager::addBuilder(ISubShaderBuilder* builder)
{
    if (builder == nullptr) {
        DebugMessage(DTAssert, c_shaderManagerSource, __LINE__, "builder != 0");
        return;
    }
    DebugMessage(DTDebug, c_shaderManagerSource, __LINE__) << "addBuilder:" << static_cast<const void*>(builder);
    // A builder already held under this name is replaced and loses the manager's reference.
    m_builders[builder->getName()] = RefPtr<ISubShaderBuilder>::share(builder);
}

bool ShaderManager::removeBuilder(ISubShaderBuilder* builder)
{
    DebugMessage(DTDebug, c_shaderManagerSource, __LINE__) << "removeBuilder:" << static_cast<const void*>(builder);
    if (builder == nullptr) {
        DebugMessage(DTAssert, c_shaderManagerSource, __LINE__, "builder != 0");
        return false;
    }
    auto it = m_builders.find(builder->getName());
    if (it == m_builders.end())
        return false;
    m_builders.erase(it);
    return true;
}

// The pointer is borrowed: it holds good while the builder stays in the table or someone else
// keeps a reference.
ISubShaderBuilder* ShaderManager::getBuilder(const std::string& name)
{
    auto it = m_builders.find(name);
    return it != m_builders.end() ? it->second.get() : nullptr;
}

// An unknown name gets a new record at the end, so asking never fails, and the same name in other
// letter case gives the same handle. Records are only appended, which keeps earlier handles valid.
int ShaderManager::getHandle(const std::string& name)
{
    for (size_t i = 0; i < m_shaderParams.size(); ++i)
        if (equalsNoCase(m_shaderParams[i].name, name))
            return static_cast<int>(i);
    m_shaderParams.emplace_back();
    m_shaderParams.back().name = name;
    return static_cast<int>(m_shaderParams.size() - 1);
}

// The reference points into a vector that getHandle may grow and move, so keep the handle rather
// than the reference.
ShaderParams& ShaderManager::getParams(int handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_shaderParams.size()) {
        DebugMessage(DTAssert, c_shaderManagerSource, __LINE__, "handle >= 0 && handle < m_shaderParams.size()");
        // Cleared at each bad access, so that a value written through one invalid handle is not
        // read back through the next.
        m_invalidParams = ShaderParams();
        return m_invalidParams;
    }
    return m_shaderParams[static_cast<size_t>(handle)];
}

void ShaderManager::setTextureParam(int handle, ITexture* texture)
{
    ShaderParams& params = getParams(handle);
    // The spare record is left out so that it never holds on to a texture.
    if (&params != &m_invalidParams)
        params.texture = RefPtr<ITexture>::share(texture);
}

void ShaderManager::setObjectParam(int handle, IBase* object)
{
    ShaderParams& params = getParams(handle);
    if (&params != &m_invalidParams)
        params.object = RefPtr<IBase>::share(object);
}

bool ShaderManager::setDefaultShaderSolidColor(float red, float green, float blue)
{
    // Alpha is fixed at 255: red 1, green 0.5 and blue 0 give 0xFFFF7F00. The colour is stored
    // before the shader is asked for, so one made now or after unloadAll starts with it.
    m_defaultShaderColour = 0xFF000000 | colourByte(red) << 16 | colourByte(green) << 8 | colourByte(blue);
    return defaultShader()->setColour(m_defaultShaderColour);
}

} // namespace tovi::kov2::rend

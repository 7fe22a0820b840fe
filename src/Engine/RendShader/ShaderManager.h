/*
 * The standard shader manager ("tovi.kov2.rend.ShaderManager.Standard"),
 * made as the singleton "ShaderManager". It holds the loaded shaders by
 * name, the handlers in the order they were added, the builders by name,
 * the parameter records and the default shader, each with one reference
 * of its own (names compare without regard to case). Handles are indexes
 * of the parameter records, which are never removed.
 */
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Core/ClassIds.h"
#include "Engine/Rend/IShader.h"

namespace tovi::kov2::rend {

class DefaultShader;

class ShaderManager : public RefCounted<IShaderManager> {
public:
    static constexpr uint32_t c_classId = c_classIdShaderManager;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.ShaderManager.Standard";

    ShaderManager();

    IShader* load(const std::string& name) override;
    void reload(const std::string& name) override;
    void unloadAll() override;
    void addHandler(IShaderHandler* handler) override;
    bool removeHandler(IShaderHandler* handler) override;
    void addBuilder(ISubShaderBuilder* builder) override;
    bool removeBuilder(ISubShaderBuilder* builder) override;
    ISubShaderBuilder* getBuilder(const std::string& name) override;
    int getHandle(const std::string& name) override;
    ShaderParams& getParams(int handle) override;
    void setTextureParam(int handle, ITexture* texture) override;
    ITexture* getTextureParam(int handle) override { return getParams(handle).texture.get(); }
    void setObjectParam(int handle, IBase* object) override;
    IBase* getObjectParam(int handle) override { return getParams(handle).object.get(); }
    void setFloatParam(int handle, float value) override { getParams(handle).floatValue = value; }
    float getFloatParam(int handle) override { return getParams(handle).floatValue; }
    void setIntegerParam(int handle, int32_t value) override { getParams(handle).integerValue = value; }
    int32_t getIntegerParam(int handle) override { return getParams(handle).integerValue; }
    void setVectorParam(int handle, const Vec4& value) override { getParams(handle).vectorValue = value; }
    const Vec4& getVectorParam(int handle) override { return getParams(handle).vectorValue; }
    void setIntegerOption(int32_t value) override { m_integerOption = value; }
    int32_t getIntegerOption() override { return m_integerOption; }
    void setDisableStandardMeshShader(bool disable) override { m_disableStandardMeshShader = disable; }
    bool getDisableStandardMeshShader() override { return m_disableStandardMeshShader; }
    bool setDefaultShaderSolidColor(float red, float green, float blue) override;

    uint32_t getDefaultShaderColour() const { return m_defaultShaderColour; }

protected:
    ~ShaderManager() override;

private:
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    IShader* loadFromHandlers(const std::string& name);
    DefaultShader* defaultShader();
    void releaseShaders();
    void releaseBuilders();
    void releaseDefaultShader();

    std::map<std::string, RefPtr<IShader>, NameLess> m_shaders;
    std::vector<RefPtr<IShaderHandler>> m_handlers;
    std::map<std::string, RefPtr<ISubShaderBuilder>, NameLess> m_builders;
    std::vector<ShaderParams> m_shaderParams;
    // What an invalid handle reaches, so that a caller's mistake touches no
    // real record.
    ShaderParams m_invalidParams;
    RefPtr<DefaultShader> m_defaultShader;
    uint32_t m_defaultShaderColour = 0xFF000000;
    int32_t m_integerOption = 2;
    bool m_disableStandardMeshShader = false;
};

} // namespace tovi::kov2::rend

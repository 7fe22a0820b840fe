/*
 * Shaders and the shader manager, the singleton rend::shaderManager. All
 * geometry obtains its shaders by name; a shader sets device state for one
 * or more passes around the drawing of a piece of geometry:
 *
 *     IShader* shader = shaderManager->load("shaders/tank");   // never null
 *     for (int p = 0; p < shader->getNumPasses(); ++p) {
 *         shader->beginPass(p);  ... draw ...  shader->endPass(p);
 *     }
 *
 * The manager makes no shader itself. Shader handlers load shaders by name;
 * a handler with a prefix serves the names "<prefix>:<rest>". Sub-shader
 * builders, one per kind of geometry, turn the parameters of one block of a
 * shader file into a shader. A name no handler loads yields the default
 * shader, which draws in one solid colour. Named shader parameters (a
 * texture, a counted object, a float, an integer and a vector per name) are
 * set by console commands and read by builders through their handles.
 * Names compare without regard to case.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/IBase.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::rend {

class ITexture;

class IShader : public IBase {
public:
    static constexpr uint32_t c_iid = 500038;

    virtual int getNumPasses() = 0;
    // Sets the pass's device state through the render-state cache.
    virtual void beginPass(int pass) = 0;
    // Restores what beginPass changed.
    virtual void endPass(int pass) = 0;
    virtual bool isTransparent() = 0;

protected:
    ~IShader() = default;
};

class IShaderHandler : public IBase {
public:
    static constexpr uint32_t c_iid = 500040;

    // A shader with a new reference, or null.
    virtual IShader* load(const std::string& name) = 0;
    // A request to reload one shader; a handler may ignore it.
    virtual void reload(const std::string& name) = 0;
    // Forgets every shader and file the handler has loaded.
    virtual void clear() = 0;
    // Empty for a handler of names without a prefix.
    virtual std::string getPrefix() = 0;

protected:
    ~IShaderHandler() = default;
};

class ISubShaderBuilder : public IBase {
public:
    static constexpr uint32_t c_iid = 500041;

    // The builder name shader files use, e.g. "StandardMesh".
    virtual std::string getName() = 0;
    // Starts the block of a subshader built as variant; false rejects the variant.
    virtual bool beginSubShader(const std::string& name, const std::string& variant) = 0;
    // The shader with a reference for the caller, or null.
    virtual IShader* endSubShader() = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setInteger(const std::string& key, int value) = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setVector(const std::string& key, const Vec4& value) = 0;

protected:
    ~ISubShaderBuilder() = default;
};

// One named shader parameter; the manager holds a reference to each object.
struct ShaderParams {
    std::string name;
    // The record holds a reference to each.
    RefPtr<ITexture> texture;
    RefPtr<IBase> object;
    float floatValue = 0.0f;
    int32_t integerValue = 0;
    Vec4 vectorValue;
};

class IShaderManager : public IBase {
public:
    static constexpr uint32_t c_iid = 500039;

    // Finds or loads a shader; never null; the caller owns one reference.
    virtual IShader* load(const std::string& name) = 0;
    // Passes the request to every handler.
    virtual void reload(const std::string& name) = 0;
    // Drops the manager's shaders, builders and default shader.
    virtual void unloadAll() = 0;
    virtual void addHandler(IShaderHandler* handler) = 0;
    virtual bool removeHandler(IShaderHandler* handler) = 0;
    // Registers the builder under its name, replacing one of the same name.
    virtual void addBuilder(ISubShaderBuilder* builder) = 0;
    virtual bool removeBuilder(ISubShaderBuilder* builder) = 0;
    // No reference added.
    virtual ISubShaderBuilder* getBuilder(const std::string& name) = 0;
    // The parameter record of the name, created when missing; valid for the manager's life.
    virtual int getHandle(const std::string& name) = 0;
    virtual ShaderParams& getParams(int handle) = 0;
    virtual void setTextureParam(int handle, ITexture* texture) = 0;
    // No reference added.
    virtual ITexture* getTextureParam(int handle) = 0;
    virtual void setObjectParam(int handle, IBase* object) = 0;
    virtual IBase* getObjectParam(int handle) = 0;
    virtual void setFloatParam(int handle, float value) = 0;
    virtual float getFloatParam(int handle) = 0;
    virtual void setIntegerParam(int handle, int32_t value) = 0;
    virtual int32_t getIntegerParam(int handle) = 0;
    virtual void setVectorParam(int handle, const Vec4& value) = 0;
    virtual const Vec4& getVectorParam(int handle) = 0;
    virtual void setIntegerOption(int32_t value) = 0;
    virtual int32_t getIntegerOption() = 0;
    virtual void setDisableStandardMeshShader(bool disable) = 0;
    virtual bool getDisableStandardMeshShader() = 0;
    // Components 0-1; the default shader's colour becomes opaque red, green, blue.
    virtual bool setDefaultShaderSolidColor(float red, float green, float blue) = 0;

protected:
    ~IShaderManager() = default;
};

// The singleton "ShaderManager".
extern IShaderManager* shaderManager;

} // namespace tovi::kov2::rend

/*
 * The sub-shader builder of standard meshes as the shader manager knows it:
 * registered under the name "StandardMesh" so that shader files naming it
 * find a builder. It builds no shaders yet: every subshader is refused and
 * the mesh falls back to the manager's default shader.
 */
#pragma once

#include "Engine/Core/IBase.h"
#include "Engine/Rend/IShader.h"

namespace tovi::kov2::geom {

class StandardMeshShaderBuilder : public RefCounted<rend::ISubShaderBuilder> {
public:
    static constexpr uint32_t c_classId = 0x02e240c3;
    static constexpr const char* c_classIdentifier = "tovi.kov2.rend.SubShaderBuilder.StandardMesh";

    std::string getName() override { return "StandardMesh"; }
    bool beginSubShader(const std::string&, const std::string&) override { return false; }
    rend::IShader* endSubShader() override { return nullptr; }
    void setString(const std::string&, const std::string&) override {}
    void setFloat(const std::string&, float) override {}
    void setInteger(const std::string&, int) override {}
    void setBool(const std::string&, bool) override {}
    void setVector(const std::string&, const Vec4&) override {}
};

} // namespace tovi::kov2::geom

/*
 * The render module's console: the objects "Renderer", "textureList",
 * "TextureManager" and "ShaderManager" (their bindings live in
 * RendConsole.cpp and the module's init registers them), the console types
 * MultiSampleMode and DeviceBehaviourMode, the texture arguments and the
 * text form of texture formats that the texture code logs:
 *
 *     renderer.multiSampleMode MSM4SamplesMultiSampleGaussian
 *     textureManager.alternativePath textures/alt
 *     DebugMessage(DTDebug, ...) << textureFormatName(format);
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"

namespace tovi::kov2 {

class ConsoleMethodList;
ConsoleMethodList& rendConsoleMethods();

namespace rend {

// "RGB 888", "DXT1", ... and "Unknown format" for values without a name.
const char* textureFormatName(int32_t format);
// Exact names; an unknown word gives c_multiSampleModeUnknown.
MultiSampleMode parseMultiSampleMode(const std::string& word);
// The name, or "" for a value without one.
const char* multiSampleModeName(int32_t mode);
// Names in any letter case; false (value unchanged) for an unknown word.
bool parseDeviceBehaviourMode(const std::string& word, DeviceBehaviourMode& mode);
const char* deviceBehaviourModeName(int32_t mode);

} // namespace rend

template <>
struct ConsoleType<rend::MultiSampleMode> {
    static const char* name() { return "MultiSampleMode"; }
    static bool parse(const std::string& text, rend::MultiSampleMode& value);
    static void format(std::string& out, rend::MultiSampleMode value) { out += rend::multiSampleModeName(value); }
};

template <>
struct ConsoleType<rend::DeviceBehaviourMode> {
    static const char* name() { return "DeviceBehaviourMode"; }
    static bool parse(const std::string& text, rend::DeviceBehaviourMode& value);
    static void format(std::string& out, rend::DeviceBehaviourMode value)
    {
        out += rend::deviceBehaviourModeName(value);
    }
};

// The texture manager's texture of that name (loaded when needed); null
// without a texture manager.
template <>
struct ConsoleType<rend::ITexture*> {
    static const char* name() { return "ITexture*"; }
    static bool parse(const std::string& text, rend::ITexture*& value);
    static void format(std::string& out, rend::ITexture* value);
};

// A new object of class "tovi.kov2.rend.ScaleFilter.<word>", or null; the
// caller owns the reference. Written as an empty text.
template <>
struct ConsoleType<rend::IScaleFilter*> {
    static const char* name() { return "IScaleFilter*"; }
    static bool parse(const std::string& text, rend::IScaleFilter*& value);
    static void format(std::string&, rend::IScaleFilter*) {}
};

} // namespace tovi::kov2

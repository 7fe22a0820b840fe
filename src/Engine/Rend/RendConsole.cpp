// Every binding of the render module lives in this one file: their
// construction order is the order of the module's binding list.
#include "Engine/Rend/RendConsole.h"

#include <cctype>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2 {

// Binds the render module's singletons to the script console: static objects register properties
// and commands for the renderer, texture manager and shader manager in the one list returned here.
// A console call reaches its object through an accessor that reads the singleton pointer, and its
// text arguments pass through the ConsoleType parsers, which turn words into modes, textures or
// filters. Name tables serve both directions, word to value and value to word. The bindings depend
// on definition order, since a ConsoleObjectScope supplies the object name and access level for
// those defined after it.
ConsoleMethodList& rendConsoleMethods()
{
    // A function-local static is built on first use, so the list exists before the first binding
    // below registers in it, whichever file's static objects are constructed first.
    static ConsoleMethodList list;
    return list;
}

namespace {

// One row of a name table. The value is a plain integer so that one lookup can serve several
// enums, and the name points at a string literal, so a name handed out stays valid for the whole
// run and is never freed.
struct Named {
    int32_t value;
    const char* name;
};

// Holds sample modes and prefilter modes together, because both console properties parse into
// MultiSampleMode. The spelling here is what a script must write, including upper and lower case.
constexpr Named c_multiSampleModes[] = {
    {rend::MSMNone, "MSMNone"},
    {rend::MSM2SamplesMultiSampleLinear, "MSM2SamplesMultiSampleLinear"},
    {rend::MSM2SamplesMultiSampleLinearQuinCunx, "MSM2SamplesMultiSampleLinearQuinCunx"},
    {rend::MSM2SamplesSuperSampleHorizontalLinear, "MSM2SamplesSuperSampleHorizontalLinear"},
    {rend::MSM2SamplesSuperSampleVerticalLinear, "MSM2SamplesSuperSampleVerticalLinear"},
    {rend::MSM4SamplesMultiSampleLinear, "MSM4SamplesMultiSampleLinear"},
    {rend::MSM4SamplesMultiSampleGaussian, "MSM4SamplesMultiSampleGaussian"},
    {rend::MSM4SamplesSuperSampleLinear, "MSM4SamplesSuperSampleLinear"},
    {rend::MSM4SamplesSuperSampleGaussian, "MSM4SamplesSuperSampleGaussian"},
    {rend::MSM9SamplesMultiSampleGaussian, "MSM9SamplesMultiSampleGaussian"},
    {rend::MSM9SamplesSuperSampleGaussian, "MSM9SamplesSuperSampleGaussian"},
    {rend::MSMPrefilterDefault, "MSMPrefilterDefault"},
    {rend::MSMPrefilter_XRGB_1555, "MSMPrefilter_XRGB_1555"},
    {rend::MSMPrefilter_RGB_565, "MSMPrefilter_RGB_565"},
    {rend::MSMPrefilter_XRBG_8888, "MSMPrefilter_XRBG_8888"},
    {rend::MSMPrefilter_ARGB_8888, "MSMPrefilter_ARGB_8888"},
};

// Words for these modes are matched without regard to case, unlike the multisample names above.
constexpr Named c_deviceBehaviourModes[] = {
    {rend::DBMHardwareVertexProcessing, "DBMHardwareVertexProcessing"},
    {rend::DBMMixedVertexProcessing, "DBMMixedVertexProcessing"},
    {rend::DBMPureDevice, "DBMPureDevice"},
    {rend::DBMSoftwareVertexProcessing, "DBMSoftwareVertexProcessing"},
};

// The numbers are the TextureFormat values, with the S3TC formats 12 to 16 shown under their DXT
// names. Value 11 and the depth formats 17 to 19 have no row, so they are reported as unknown.
constexpr Named c_textureFormats[] = {
    {1, "RGB 888"}, {2, "ARGB 8888"}, {3, "XRGB 8888"}, {4, "ARGB 4444"}, {5, "ARGB 1555"},
    {6, "RGB 565"}, {7, "RGB 555"},   {8, "Alpha 8"},   {9, "Lum 8"},     {10, "Pal 8"},
    {12, "DXT1"},   {13, "DXT2"},     {14, "DXT3"},     {15, "DXT4"},     {16, "DXT5"},
};

// The array length is deduced from the table, so adding a row needs no change here. The fallback
// is returned as the same pointer, so it must outlive the caller's use; the callers below pass
// literals.
template <size_t N>
const char* nameOf(const Named (&table)[N], int32_t value, const char* otherwise)
{
    // The search runs from the top, so if two rows share a value, the earlier name is the one
    // reported.
    for (const Named& row : table)
        if (row.value == value)
            return row.name;
    return otherwise;
}

// Cuts the first word out of console text, with blanks and tabs as the separators; whatever
// follows the word is ignored. For "  MSMNone x" start is 2 and end is 9, which gives the 7
// characters "MSMNone".
std::string consoleWord(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t");
    // Empty or blank text gives an empty word, which the texture and filter parsers take as a
    // request for null.
    if (start == std::string::npos)
        return std::string();
    size_t end = text.find_first_of(" \t", start);
    // A word that runs to the end of the text has no end position, so npos is passed on as the
    // length rather than being used in the subtraction.
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool equalNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    // The casts to unsigned char are needed because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, so a prefix does not match: "DBMPure" against
    // "DBMPureDevice" leaves the loop at 7 with text still left in b.
    return i == a.size() && b[i] == '\0';
}

} // namespace

namespace rend {

// Never null; a format without a row gives "Unknown format".
const char* textureFormatName(int32_t format) { return nameOf(c_textureFormats, format, "Unknown format"); }

// Compares exactly, so "msmnone" is not found. Failure is reported through the value
// c_multiSampleModeUnknown instead of a separate flag.
MultiSampleMode parseMultiSampleMode(const std::string& word)
{
    for (const Named& row : c_multiSampleModes)
        if (word == row.name)
            return MultiSampleMode(row.value);
    return MultiSampleMode(c_multiSampleModeUnknown);
}

// A mode without a row gives an empty string, not null.
const char* multiSampleModeName(int32_t mode) { return nameOf(c_multiSampleModes, mode, ""); }

// Writes mode only on a match; on false the caller's value stays as it was.
bool parseDeviceBehaviourMode(const std::string& word, DeviceBehaviourMode& mode)
{
    for (const Named& row : c_deviceBehaviourModes) {
        if (equalNoCase(word, row.name)) {
            mode = DeviceBehaviourMode(row.value);
            return true;
        }
    }
    return false;
}

const char* deviceBehaviourModeName(int32_t mode) { return nameOf(c_deviceBehaviourModes, mode, ""); }

} // namespace rend

// Accepts any text. An unknown word is passed on as c_multiSampleModeUnknown, so the setter behind
// the property has to expect that value.
bool ConsoleType<rend::MultiSampleMode>::parse(const std::string& text, rend::MultiSampleMode& value)
{
    value = rend::parseMultiSampleMode(consoleWord(text));
    return true;
}

bool ConsoleType<rend::DeviceBehaviourMode>::parse(const std::string& text, rend::DeviceBehaviourMode& value)
{
    rend::parseDeviceBehaviourMode(consoleWord(text), value);
    return true;
}

// Parsing the argument already loads the texture, or finds it by name, before the command body
// runs. Only the first word counts, so a file name with a blank in it cannot be given this way.
bool ConsoleType<rend::ITexture*>::parse(const std::string& text, rend::ITexture*& value)
{
    const std::string word = consoleWord(text);
    // Null stands for an empty word, an absent manager, or a manager that is disabled or can load
    // nothing. An empty word is never looked up, so it does not bring in the default texture.
    value = rend::textureManager != nullptr && !word.empty() ? rend::textureManager->getTexture(word) : nullptr;
    return true;
}

// Appends to out and keeps what is already there. A null texture, or one the manager has no name
// for, adds nothing.
void ConsoleType<rend::ITexture*>::format(std::string& out, rend::ITexture* value)
{
    std::string name;
    if (value != nullptr && rend::textureManager != nullptr && rend::textureManager->getName(value, name))
        out += name;
}

// Creates a new filter from the last part of its class name: a word W asks the class manager for
// "tovi.kov2.rend.ScaleFilter.W". The new object's reference passes to whoever receives the value,
// and the mipmapFilter setter below releases it.
bool ConsoleType<rend::IScaleFilter*>::parse(const std::string& text, rend::IScaleFilter*& value)
{
    const std::string word = consoleWord(text);
    value = nullptr;
    // The cast relies on the interface id in the same call: the instance is requested as
    // IScaleFilter, so the pointer returned is of that type.
    if (classManager != nullptr && !word.empty())
        value = static_cast<rend::IScaleFilter*>(classManager->createInstanceByName(
            "tovi.kov2.rend.ScaleFilter." + word, rend::IScaleFilter::c_iid, nullptr));
    return true;
}

namespace rend {

namespace {

const char* const c_rendConsoleSource = "Engine\\Rend\\RendConsole";

// The bindings take these functions instead of the pointers themselves, because they are
// constructed during static initialisation, before the singletons are created. Each call therefore
// sees the pointer as it is at that moment.
IRenderer* theRenderer() { return renderer; }
ITextureManager* theTextureManager() { return textureManager; }
IShaderManager* theShaderManager() { return shaderManager; }
// The texture list exists in no renderer: its commands are never available.
IBase* textureList()
{
    auto* impl = renderer != nullptr ? static_cast<IRendererImpl*>(renderer->queryInterface(IRendererImpl::c_iid))
                                     : nullptr;
    return impl != nullptr ? impl->getTextureList() : nullptr;
}
// Bindings that run with or without their manager still need a target to
// be reached under the object's lower-case name.
struct Always {
} g_always;
// Never null, so a command bound to it runs even without its manager, and its body must test the
// manager pointer itself.
Always* always() { return &g_always; }

// Null only when there is no shader manager. Looking up an unknown name creates its record, so
// even a read through the console leaves a parameter with default values behind.
ShaderParams* paramsOf(const std::string& name)
{
    return shaderManager != nullptr ? &shaderManager->getParams(shaderManager->getHandle(name)) : nullptr;
}

// The bindings down to the next scope belong to "Renderer" with full access. Moving one past a
// scope line changes the object or the access it is registered with.
ConsoleObjectScope s_rendererFull("Renderer", c_fullAccess);
// The conversion to DeviceBehaviourMode selects the ConsoleType that works with mode names, so
// scripts write a word here and not a number.
auto s_deviceBehaviour = consoleInstanceProperty(
    rendConsoleMethods(), "deviceBehaviour", &theRenderer,
    [](IRenderer& r) { return DeviceBehaviourMode(r.getDeviceBehaviour()); },
    [](IRenderer& r, DeviceBehaviourMode mode) { r.setDeviceBehaviour(mode); });
auto s_enableCentered = consoleInstanceCommand(rendConsoleMethods(), "enableCenteredMultiSampling", &theRenderer,
                                               &IRenderer::enableCenteredMultiSampling);
auto s_isCentered = consoleInstanceCommand(rendConsoleMethods(), "isMultiSamplingCentered", &theRenderer,
                                           &IRenderer::isMultiSamplingCentered);
auto s_multiSampleMode = consoleInstanceProperty(
    rendConsoleMethods(), "multiSampleMode", &theRenderer,
    [](IRenderer& r) { return MultiSampleMode(r.getMultiSampleMode()); },
    [](IRenderer& r, MultiSampleMode mode) { r.setMultiSampleMode(mode); });
// Shares the type, parser and name table of multiSampleMode, so the parser also accepts a sample
// mode name here; it does not tell the two groups apart.
auto s_multiSamplePrefilter = consoleInstanceProperty(
    rendConsoleMethods(), "multiSamplePrefilter", &theRenderer,
    [](IRenderer& r) { return MultiSampleMode(r.getMultiSamplePrefilter()); },
    [](IRenderer& r, MultiSampleMode mode) { r.setMultiSamplePrefilter(mode); });
auto s_numBackbuffers = consoleInstanceProperty(rendConsoleMethods(), "numBackbuffers", &theRenderer,
                                                &IRenderer::getNumBackbuffers, &IRenderer::setNumBackbuffers);
auto s_hwTransform =
    consoleInstanceProperty(rendConsoleMethods(), "hWProgramableTransformEnabled", &theRenderer,
                            &IRenderer::getHWProgramableTransformEnabled, &IRenderer::setHWProgramableTransformEnabled);
auto s_lodPercent = consoleInstanceProperty(rendConsoleMethods(), "globalLodPercent", &theRenderer,
                                            &IRenderer::getGlobalLodPercent, &IRenderer::setGlobalLodPercent);
auto s_lodRadius = consoleInstanceProperty(rendConsoleMethods(), "globalLodRadius", &theRenderer,
                                           &IRenderer::getGlobalLodRadius, &IRenderer::setGlobalLodRadius);
auto s_lodRadiusScale =
    consoleInstanceProperty(rendConsoleMethods(), "globalLodRadiusScaleFactor", &theRenderer,
                            &IRenderer::getGlobalLodRadiusScaleFactor, &IRenderer::setGlobalLodRadiusScaleFactor);
auto s_beginGlobalCluster = consoleInstanceCommand(rendConsoleMethods(), "beginGlobalCluster", &theRenderer,
                                                   [](IRenderer& r, const std::string& name) { r.beginGlobalCluster(name); });
auto s_endGlobalCluster =
    consoleInstanceCommand(rendConsoleMethods(), "endGlobalCluster", &theRenderer, &IRenderer::endGlobalCluster);
auto s_drawEnable = consoleInstanceProperty(rendConsoleMethods(), "drawEnable", &theRenderer,
                                            &IRenderer::getDrawEnable, &IRenderer::setDrawEnable);

// Opens the same object a second time with end-user access, which applies to the two VSync
// commands only.
ConsoleObjectScope s_rendererEndUser("Renderer", c_endUserAccess);
auto s_setVSync = consoleInstanceCommand(rendConsoleMethods(), "setVSyncEnabled", &theRenderer,
                                         [](IRenderer& r, bool enable, bool second) { r.setVSyncEnabled(enable, second); });
auto s_getVSync =
    consoleInstanceCommand(rendConsoleMethods(), "getVSyncEnabled", &theRenderer, &IRenderer::getVSyncEnabled);

// No renderer has a texture list, so nothing here runs; the commands keep
// their names for scripts that name them.
ConsoleObjectScope s_textureList("textureList", c_fullAccess);
// The empty bodies still declare parameters, since these give each command its argument list.
auto s_listPrint = consoleInstanceCommand(rendConsoleMethods(), "print", &textureList, [](IBase&, const std::string&) {});
auto s_listSkipMipmap = consoleInstanceCommand(rendConsoleMethods(), "skipMipmap", &textureList,
                                               [](IBase&, const std::string&, uint32_t, uint32_t) {});
auto s_listPrintNames = consoleInstanceCommand(rendConsoleMethods(), "printNames", &textureList, [](IBase&) {});
auto s_listPrintLoaded = consoleInstanceCommand(rendConsoleMethods(), "printLoaded", &textureList, [](IBase&) {});

ConsoleObjectScope s_textureManager("TextureManager", c_fullAccess);
auto s_setAlternativePath = consoleInstanceCommand(rendConsoleMethods(), "setAlternativePath", &theTextureManager,
                                                   [](ITextureManager& m, const std::string& path) { m.addAlternativePath(path); });
auto s_addAlternativePath = consoleInstanceCommand(rendConsoleMethods(), "addAlternativePath", &theTextureManager,
                                                   [](ITextureManager& m, const std::string& path) { m.addAlternativePath(path); });
// Bound to always instead of the texture manager so that a call without a manager reaches the body
// and is reported there.
auto s_alternativePath =
    consoleInstanceCommand(rendConsoleMethods(), "alternativePath", &always, [](Always&, const std::string& path) {
        if (textureManager == nullptr) {
            DebugMessage(DTAssert, c_rendConsoleSource, __LINE__, "rend::textureManager != 0")
                << "No active texture manager when trying to set alternative path.";
            // Leaves before the call below would go through the null pointer.
            return;
        }
        // The manager ignores the path while its alternative paths are locked.
        textureManager->addAlternativePath(path);
    });
// Reads back the effective skip level, which need not be the number last set here, as the manager
// also keeps an override.
auto s_skipMipmaps = consoleInstanceProperty(
    rendConsoleMethods(), "skipMipmaps", &theTextureManager,
    [](ITextureManager& m) { return uint32_t(m.getSkipMipmaps()); },
    [](ITextureManager& m, uint32_t levels) { m.setSkipMipmaps(int32_t(levels)); });
auto s_mipmaps = consoleInstanceProperty(rendConsoleMethods(), "mipmaps", &theTextureManager,
                                         &ITextureManager::getMipmaps, &ITextureManager::setMipmaps);
auto s_mipmapFilter = consoleInstanceProperty(
    rendConsoleMethods(), "mipmapFilter", &theTextureManager, [](ITextureManager& m) { return m.getMipmapFilter(); },
    [](ITextureManager& m, IScaleFilter* filter) {
        // The manager shares the filter; the converter's reference ends here.
        m.setMipmapFilter(filter);
        // An empty word or an unknown class gives a null filter. It is still passed to the
        // manager, but there is no reference to give back.
        if (filter != nullptr)
            filter->release();
    });
auto s_unload = consoleInstanceCommand(rendConsoleMethods(), "unload", &theTextureManager,
                                       [](ITextureManager& m, const std::string& name) { m.unload(name); });
auto s_unloadAll = consoleInstanceCommand(rendConsoleMethods(), "unloadAll", &theTextureManager,
                                          &ITextureManager::unloadAll);
// Hands the manager's result back to the console, unlike unload above.
auto s_reload = consoleInstanceCommand(rendConsoleMethods(), "reload", &theTextureManager,
                                       [](ITextureManager& m, const std::string& name) { return m.reload(name); });
auto s_reloadAll = consoleInstanceCommand(rendConsoleMethods(), "reloadAll", &theTextureManager,
                                          &ITextureManager::reloadAll);

// Command names need to be distinct only within one object, so unloadAll can appear here as well
// as under "TextureManager".
ConsoleObjectScope s_shaderManager("ShaderManager", c_fullAccess);
// Drops shaders and builders, while the parameter records live as long as the manager, so values
// set by the commands below and handles to them survive.
auto s_shaderUnloadAll =
    consoleInstanceCommand(rendConsoleMethods(), "unloadAll", &theShaderManager, &IShaderManager::unloadAll);
// getHandle creates a missing record, so a script may set a parameter before any builder asks for
// it. The builder later gets the handle of the same record, as names compare without regard to
// case.
auto s_setVectorParam = consoleInstanceCommand(rendConsoleMethods(), "setVectorParam", &always,
                                               [](Always&, const std::string& name, const Vec4& value) {
                                                   if (shaderManager != nullptr)
                                                       shaderManager->setVectorParam(shaderManager->getHandle(name), value);
                                               });
auto s_getVectorParam =
    consoleInstanceCommand(rendConsoleMethods(), "getVectorParam", &always, [](Always&, const std::string& name) {
        ShaderParams* params = paramsOf(name);
        // Yields a copy, so the result does not depend on the record afterwards. Without a manager
        // it is a default Vec4.
        return params != nullptr ? params->vectorValue : Vec4();
    });
auto s_setFloatParam = consoleInstanceCommand(rendConsoleMethods(), "setFloatParam", &always,
                                              [](Always&, const std::string& name, float value) {
                                                  if (shaderManager != nullptr)
                                                      shaderManager->setFloatParam(shaderManager->getHandle(name), value);
                                              });
auto s_getFloatParam =
    consoleInstanceCommand(rendConsoleMethods(), "getFloatParam", &always, [](Always&, const std::string& name) {
        ShaderParams* params = paramsOf(name);
        // The fallback equals a new record's default, so 0 can mean no manager, a parameter never
        // set, or one set to 0.
        return params != nullptr ? params->floatValue : 0.0f;
    });
auto s_setIntegerParam = consoleInstanceCommand(rendConsoleMethods(), "setIntegerParam", &always,
                                                [](Always&, const std::string& name, int value) {
                                                    if (shaderManager != nullptr)
                                                        shaderManager->setIntegerParam(shaderManager->getHandle(name), value);
                                                });
auto s_getIntegerParam =
    consoleInstanceCommand(rendConsoleMethods(), "getIntegerParam", &always, [](Always&, const std::string& name) {
        ShaderParams* params = paramsOf(name);
        return params != nullptr ? int(params->integerValue) : 0;
    });
// The texture argument has been through the ITexture parser by now, so a name that yields null
// stores null in the record.
auto s_setTextureParam = consoleInstanceCommand(rendConsoleMethods(), "setTextureParam", &always,
                                                [](Always&, const std::string& name, ITexture* texture) {
                                                    if (shaderManager != nullptr)
                                                        shaderManager->setTextureParam(shaderManager->getHandle(name), texture);
                                                });
auto s_disableStandardMeshShader =
    consoleInstanceProperty(rendConsoleMethods(), "disableStandardMeshShader", &theShaderManager,
                            &IShaderManager::getDisableStandardMeshShader, &IShaderManager::setDisableStandardMeshShader);
// Takes one vector with components from 0 to 1 as red, green and blue; 1, 0, 0 makes the default
// shader opaque red. The manager's result is dropped, so the command returns nothing to the
// script.
auto s_defaultSolidColor = consoleInstanceCommand(rendConsoleMethods(), "setDefaultShaderSolidColor", &theShaderManager,
                                                  [](IShaderManager& m, const Vec3& colour) {
                                                      m.setDefaultShaderSolidColor(colour.x, colour.y, colour.z);
                                                  });

} // namespace

} // namespace rend

} // namespace tovi::kov2

/*
 * Gives the options menu its access to the running program: it reads and writes settings files and
 * passes each setting on to the renderer, the window, the sound, the input devices or the set-up.
 * The host keeps nothing but a reference to the Setup, where the option values and profiles live.
 * The other services are looked up at each call and may be absent; a setter then skips that part
 * and a query answers with false, zero, null or an empty list. Changes to voices are made under
 * the sound set-up's mutex, and a change of display mode follows a fixed order with a way back.
 */
#include "TWMainNewRend/SetupOptionsHost.h"

#include <array>
#include <mutex>

#include "Engine/Core/DebugMessage.h"
#include "Engine/GeomBase/StandardMeshShaderBuilder.h"
#include "Engine/GeomBase/TreeRenderer.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObject/ILodObject.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/Video/PlatformVideo.h"
#include "TWGame/TWPlayer.h"
#include "TWGame/GameApplication.h"
#include "TWGame/SettingsScript.h"
#include "TWMainNewRend/ClientShell.h"
#include "TWMainNewRend/MenuOptions.h"
#include "TWMainNewRend/RenderSetup.h"
#include "TWMainNewRend/Setup.h"
#include "TWMainNewRend/SoundSetup.h"
#include "TWSoundEngine/SoundEngine.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace setupOptionsHostLocal {

// Settings files are the owner's alone, as the start-up copies are.
constexpr unsigned c_settingsFileMode = 0600;
// The scale at which trees keep their full billboard distances; applyGraphicsDetail divides by it.
constexpr float c_highestGeometryScale = 2.0f;
constexpr const char* c_optionsHostSource = "TWMainNewRend\\SetupOptionsHost";

// Null when there is no input device manager. Callers test the result and look the mouse up again
// each time instead of keeping it.
io::IAnalogInputDevice* mouse()
{
    return io::inputDeviceManager != nullptr
               ? queryInterfaceAs<io::IAnalogInputDevice>(io::inputDeviceManager->getDevice(io::IDFMouse))
               : nullptr;
}

class SetupOptionsHost final : public IOptionsHost {
public:
    explicit SetupOptionsHost(Setup& setup) : m_setup(setup) {}

    // Hands out the set-up's own values, not a copy, so what the menu writes is there for the
    // set-up at once.
    MenuOptionValues& optionValues() override { return m_setup.menuOptions().values; }
    // Null without a sound set-up. The pointer leads into that set-up and must not be kept beyond
    // its life.
    SoundOptionValues* soundValues() override
    {
        return m_setup.getSoundSetup() != nullptr ? &m_setup.getSoundSetup()->m_options : nullptr;
    }
    Profiles& profiles() override { return m_setup.menuOptions().profiles; }

    // A profile may lack a file (one made by hand, an older one): that is no
    // error of the console's, the file is not run. What is run may set
    // settings only: profiles are shared.
    bool runSettingsScript(const std::string& name) override
    {
        const std::string path = m_setup.getReadPath(name);
        std::string result;
        // The tests run from left to right, so the file is run only after it is known to exist.
        // The script's result text is dropped, and false covers both a missing file and a failed
        // run.
        return io::fileManager != nullptr && io::fileManager->exists(path) && runSettingsFile(path, result);
    }
    bool readSettingsFile(const std::string& name, std::string& text) override
    {
        return readWholeFile(m_setup.getReadPath(name), text);
    }
    bool writeSettingsFile(const std::string& name, const std::string& text) override
    {
        // Reading and writing resolve the name through separate paths, so a file need not be
        // written where it was read from.
        return writeWholeFile(m_setup.getWritePath(name), text, c_settingsFileMode);
    }

    float viewDistance() override { return m_setup.getViewDistance(); }
    void setViewDistance(float distance) override { m_setup.setViewDistance(distance); }

    // A renderer object alone is not enough: the shell must also be set to render.
    bool hasRenderer() override { return rend::renderer != nullptr && m_setup.clientShell().m_rendering; }
    std::vector<OptionsDisplayMode> displayModes() override
    {
        std::vector<OptionsDisplayMode> modes;
        const rend::DisplayMode* listed = rend::renderer != nullptr ? rend::renderer->getDisplayModes() : nullptr;
        // The count is asked for only when there is a list, so the loop does not run without a
        // renderer. Modes that differ only in refresh rate remain separate entries.
        const int count = listed != nullptr ? rend::renderer->getNumDisplayModes() : 0;
        for (int i = 0; i < count; ++i)
            modes.push_back({listed[i].width, listed[i].height, listed[i].bitsPerPixel, listed[i].refreshRate});
        return modes;
    }
    bool allowAllRefreshRates() override { return m_setup.clientShell().m_allowAllRefreshRates; }
    // The effects detail is the effects' intensity scale, which the emitters' rates follow.
    void applyVideo(const VideoSettingValues& values, float effectsDetail) override
    {
        m_setup.clientShell().m_shadows = values.shadows;
        m_setup.setEnvironmentMaps(values.environmentMapping);
        // Zero or a negative detail leaves the current intensity scale as it is, while shadows and
        // environment maps are set in any case.
        if (effectsDetail > 0.0f)
            m_setup.clientShell().m_intensityScale = effectsDetail;
    }
    // The trees' billboard distances are the highest quality's: the geometry
    // scale counts from there (the highest quality leaves them as they are).
    void applyGraphicsDetail(const GraphicsDetail& detail) override
    {
        // A geometry scale of 2.0 gives the factor 1.0, and a scale of 1.0 gives 0.5, which halves
        // the distance scale.
        if (geom::ITreeRenderer* trees = geom::theTreeRenderer())
            trees->setBillboardDistanceScale(detail.geometryScale / c_highestGeometryScale);
        // A plain global of the world, so it is set even when there is no renderer to take the
        // other value.
        world::lodObjectDistanceLodFactor = detail.objectLodFactor;
        if (rend::renderer != nullptr)
            rend::renderer->setGlobalLodPercent(detail.rendererDetail);
    }
    void setLightmaps(bool on) override
    {
        if (geom::IStandardMeshShaderBuilder* builder = geom::findStandardMeshShaderBuilder())
            builder->setLightmapEnabled(on);
    }
    // False means either that there is no renderer or that it did not accept the factor.
    bool setGammaFactor(float factor) override
    {
        return rend::renderer != nullptr && rend::renderer->setGammaFactor(factor);
    }
    bool setFullScreen(bool on) override
    {
        platform::NativeWindow* window = nativeWindow();
        if (window != nullptr && !platform::setWindowFullScreen(window, on))
            DebugMessage(DTWarning, c_optionsHostSource, __LINE__)
                << "The window system refuses " << (on ? "full screen" : "the window's frame");
        // The state is read back from the window and not assumed from the wish. If full screen is
        // asked for and refused, reported is false: the render set-up is told so, "0" is stored in
        // the registry and the caller gets false. Using the wish instead would let the stored
        // value drift from what the window does.
        const bool reported = platform::isWindowFullScreen(window);
        if (RenderSetup* render = m_setup.getRenderSetup())
            render->setFullScreen(reported);
        platform::writeRegistryValue(c_fullScreenRegistryValue, reported ? "1" : "0");
        return reported;
    }
    bool isFullScreen() override { return platform::isWindowFullScreen(nativeWindow()); }
    bool desktopMode(OptionsDisplayMode& mode) override
    {
        platform::VideoMode desktop;
        if (!platform::getDesktopMode(desktop))
            return false;
        mode = {desktop.width, desktop.height, desktop.bitsPerPixel, desktop.refreshRate};
        return true;
    }
    bool windowSize(int& width, int& height) override
    {
        platform::NativeWindow* window = nativeWindow();
        if (window == nullptr)
            return false;
        // The platform call fills int32_t variables, so these stand between it and the interface's
        // int references. They start at 0.
        int32_t w = 0, h = 0;
        platform::getWindowClientSize(window, w, h);
        width = w;
        height = h;
        return true;
    }
    void applyTextureDetail(int skipLevels, float mipMapBias) override
    {
        // Comes before the early return, so a new bias is kept even when the number of skipped
        // levels has not changed.
        if (RenderSetup* render = m_setup.getRenderSetup())
            render->m_mipMapBias = mipMapBias;
        // Reloading reads all the textures again, so it is done only when the number of skipped
        // levels really differs.
        if (rend::textureManager == nullptr || rend::textureManager->getSkipMipmaps() == skipLevels)
            return;
        // The new number has to be set before the reload, so that the textures come back under it.
        rend::textureManager->setSkipMipmaps(skipLevels);
        rend::textureManager->reloadAll();
    }
    bool currentDisplayMode(OptionsDisplayMode& mode) override
    {
        const rend::DisplayMode* current = rend::renderer != nullptr ? rend::renderer->getDisplayMode() : nullptr;
        // A mode without a width counts as no mode, and the caller's value is left alone.
        if (current == nullptr || current->width <= 0)
            return false;
        mode = {current->width, current->height, current->bitsPerPixel, current->refreshRate};
        return true;
    }
    // Resizes the window, sets the renderer's mode and then corrects the views, in that order. On
    // false the views have not been touched.
    bool switchDisplayMode(const OptionsDisplayMode& mode) override
    {
        const rend::DisplayMode* current = rend::renderer != nullptr ? rend::renderer->getDisplayMode() : nullptr;
        // Besides refusing senseless sizes, this keeps the aspect's division below from having a
        // width of zero.
        if (current == nullptr || mode.width <= 0 || mode.height <= 0)
            return false;
        // The mode is windowed while the window has its frame.
        platform::NativeWindow* native = nativeWindow();
        const rend::DisplayMode wanted{mode.width, mode.height, mode.bits, mode.refresh,
                                       uint8_t(platform::isWindowFullScreen(native) ? 0 : rend::c_displayModeWindowed)};
        // Copied before the switch, because current points to the renderer's own mode, which may
        // not hold the old size afterwards. The way back needs these numbers.
        const int oldWidth = current->width, oldHeight = current->height;
        // The frame draws into the window's whole client area: it takes the
        // mode's size first (a full-screen window keeps the desktop's).
        platform::setWindowClientSize(native, mode.width, mode.height);
        if (!rend::renderer->setDisplayMode(wanted)) {
            // The window has already taken the new size by now, so a refused mode has to give it
            // the old one back.
            platform::setWindowClientSize(native, oldWidth, oldHeight);
            return false;
        }
        // Height over width, not the more common reverse: 1024 by 768 gives 0.75.
        const float aspect = float(mode.height) / float(mode.width);
        if (rend::renderView != nullptr)
            rend::renderView->setAspect(aspect);
        // Local players may have render views of their own besides the shared one, and these need
        // the new aspect too. An id without a player, or a player without a view, is passed over.
        for (int id : m_setup.localPlayerIds()) {
            world::IPlayer* player = world::playerManager != nullptr ? world::playerManager->getPlayerById(id) : nullptr;
            TWPlayer* own = player != nullptr ? TWPlayer::from(player) : nullptr;
            if (own != nullptr && own->getRenderView() != nullptr)
                own->getRenderView()->setAspect(aspect);
        }
        return true;
    }

    void setMasterVolume(float volume) override
    {
        if (SoundSetup* sound = m_setup.getSoundSetup())
            sound->soundEngine().setMasterVolume(volume);
        // The engine takes the volume as it comes, the shell keeps it times a hundred: 0.8 is
        // stored as 80. It is stored even without a sound set-up.
        m_setup.clientShell().m_soundOptionsVolume = volume * 100.0f;
    }
    // The voice manager is shared with the sound thread: its mutex keeps the
    // thread's update out while the pool changes.
    void setMaxVoices(int voices) override
    {
        ISoundServices* services = getSoundServices();
        SoundSetup* sound = m_setup.getSoundSetup();
        // Tested before the lock, since the mutex belongs to the sound set-up. A voice count of
        // zero or less is ignored and leaves the pool as it was.
        if (services == nullptr || sound == nullptr || voices <= 0)
            return;
        std::lock_guard<std::recursive_mutex> lock(sound->voiceManagerMutex());
        services->setMaxVoices(voices);
    }
    void setPlayInHardware(bool hardware) override
    {
        SoundSetup* sound = m_setup.getSoundSetup();
        if (sound == nullptr)
            return;
        // Switching between hardware and software takes the same lock as setMaxVoices, so the two
        // cannot overlap with each other or with the thread's update.
        std::lock_guard<std::recursive_mutex> lock(sound->voiceManagerMutex());
        if (hardware)
            sound->soundEngine().playInHardware();
        else
            sound->soundEngine().playInSoftware();
    }
    int hardwareBuffers() override
    {
        SoundInfoValues info;
        ISoundServices* services = getSoundServices();
        // 0 stands for no sound services and for a failed reading as well as for a device without
        // hardware voices.
        return services != nullptr && services->readSoundInfo(info) ? info.hardwareVoices : 0;
    }

    void clearControlMap(const std::string& name) override
    {
        if (io::controlMapManager == nullptr)
            return;
        // Empties the map but keeps it, ready for new mappings. A name that is not known is
        // ignored.
        if (io::IControlMap* map = io::controlMapManager->getByName(name))
            map->clearMappings();
    }
    void setMouseInvert(bool on) override
    {
        // Only axis 1 can be inverted, whereas setMouseScale gives axes 0 and 1 the same scale.
        if (io::IAnalogInputDevice* device = mouse())
            device->setInvertAxis(1, on);
    }
    void setMouseScale(float scale) override
    {
        if (io::IAnalogInputDevice* device = mouse()) {
            device->setAxisScale(0, scale);
            device->setAxisScale(1, scale);
        }
    }

private:
    // Asks the set-up anew each time, so a replaced window is picked up. The cast of the handle is
    // not checked at run time: it must really be the platform layer's window.
    platform::NativeWindow* nativeWindow() const
    {
        rend::IWindow* window = m_setup.getWindow();
        return window != nullptr ? static_cast<platform::NativeWindow*>(window->getHandle()) : nullptr;
    }

    // Not owned.
    Setup& m_setup;
};

} // namespace setupOptionsHostLocal
} // namespace

// The caller owns the host, but the set-up must outlive it, because the host keeps a reference and
// uses it in almost every call.
std::unique_ptr<IOptionsHost> makeOptionsHost(Setup& setup)
{
    return std::make_unique<setupOptionsHostLocal::SetupOptionsHost>(setup);
}

} // namespace tovi::tw

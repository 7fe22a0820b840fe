/*
 * What the options pages, the profile screen and the controls screen ask of
 * the application: the option records the "game.set..." commands fill, the
 * profiles, the settings paths (written where the mod folder allows, else in
 * the per-user copy; read from the per-user copy when it exists), the
 * console that runs the settings scripts, and the engine values a page
 * applies. The application implements it; tests hand in one over a
 * temporary folder:
 *
 *     IOptionsHost* host = menu.application().optionsHost();
 *     host->writeSettingsFile("Settings/Profiles/Custom/Sound.con", text);
 *     host->runSettingsScript("Settings/Sound.con");
 *
 * Main thread only.
 */
#pragma once

#include <string>
#include <vector>

#include "TWGame/MenuOptionValues.h"

namespace tovi::tw {

class Profiles;

struct OptionsDisplayMode {
    int width = 0;
    int height = 0;
    int bits = 0;
    int refresh = 0;
};

// What graphics quality sets in the engine: how far trees keep their
// meshes (a scale of their billboard distances), the object
// level-of-detail distance factor and the renderer's level-of-detail share.
struct GraphicsDetail {
    float geometryScale = 1.0f;
    float objectLodFactor = 1.0f;
    float rendererDetail = 1.0f;
};

// The input the controls screen captures from, one sample: keys held by
// scan code, mouse buttons as a mask (bit 0 the left button), this
// sample's mouse movement (x, y, wheel), and per controller its buttons
// and its axes 0..3.
struct CaptureSample {
    bool hasKeyboard = false;
    std::vector<int> keysHeld;
    bool hasMouse = false;
    unsigned mouseButtons = 0;
    float mouseAxes[3] = {0, 0, 0};
    bool hasController = false;
    unsigned controllerButtons = 0;
    float controllerAxes[4] = {0, 0, 0, 0};
};

class IOptionsHost {
public:
    virtual ~IOptionsHost() = default;

    virtual MenuOptionValues& optionValues() = 0;
    // The sound set-up's options; null when the program has no sound set-up.
    virtual SoundOptionValues* soundValues() = 0;
    virtual Profiles& profiles() = 0;

    // Runs a settings script (read-path resolution) through the console; false when it could not be run.
    virtual bool runSettingsScript(const std::string& name) = 0;
    // A settings file whole (read-path resolution); false when missing.
    virtual bool readSettingsFile(const std::string& name, std::string& text) = 0;
    // Writes a settings file whole (write-path resolution, no link followed).
    virtual bool writeSettingsFile(const std::string& name, const std::string& text) = 0;

    // Video: the renderer's display modes in its order; whether refresh rates show.
    virtual bool hasRenderer() { return false; }
    virtual std::vector<OptionsDisplayMode> displayModes() { return {}; }
    virtual bool allowAllRefreshRates() { return false; }
    // The shadows and environment-mapping switches, the effects detail.
    virtual void applyVideo(const VideoSettingValues& /*values*/, float /*effectsDetail*/) {}
    // Textures load without their first levels (0..3) and are loaded again;
    // the mip-map bias of the frame's texture stages.
    virtual void applyTextureDetail(int /*skipLevels*/, float /*mipMapBias*/) {}
    // The renderer's mode now; false without one.
    virtual bool currentDisplayMode(OptionsDisplayMode& /*mode*/) { return false; }
    // The window takes the mode's size and the renderer switches to it
    // (its views take the new aspect); false when the renderer has no such mode.
    virtual bool switchDisplayMode(const OptionsDisplayMode& /*mode*/) { return false; }
    // Graphics quality's detail values; the standard meshes' light maps on or off.
    virtual void applyGraphicsDetail(const GraphicsDetail& /*detail*/) {}
    virtual void setLightmaps(bool /*on*/) {}
    // The gamma step of every frame; false when the renderer refuses it.
    virtual bool setGammaFactor(float /*factor*/) { return false; }
    // The window covers the desktop (on) or has its frame; the answer is
    // what the window system reports afterwards, and the choice is kept for
    // the next start.
    virtual bool setFullScreen(bool /*on*/) { return false; }
    virtual bool isFullScreen() { return false; }
    // The desktop's mode, which a full-screen window draws at; false without one.
    virtual bool desktopMode(OptionsDisplayMode& /*mode*/) { return false; }
    // The window's client size; false without a window.
    virtual bool windowSize(int& /*width*/, int& /*height*/) { return false; }
    // How far the views see (fog and far plane follow a change).
    virtual float viewDistance() { return 500.0f; }
    virtual void setViewDistance(float /*distance*/) {}

    // Sound: the master volume heard (0..1), the voice count, the detail
    // name handed to the voice layer, the driver's hardware buffers and
    // whether the voices play in them (else in software buffers).
    virtual void setMasterVolume(float /*volume*/) {}
    virtual void setMaxVoices(int /*voices*/) {}
    virtual void setPlayInHardware(bool /*hardware*/) {}
    virtual void setSoundDetailLevel(const std::string& /*level*/) {}
    virtual int hardwareBuffers() { return 0; }

    // Controls: the control maps of the names are emptied.
    virtual void clearControlMap(const std::string& /*name*/) {}
    // The mouse's axis 1 inverted, and the scale of axes 0 and 1.
    virtual void setMouseInvert(bool /*on*/) {}
    virtual void setMouseScale(float /*scale*/) {}
};

} // namespace tovi::tw

/*
 * ClientShell: what only a windowed client needs of the application: the
 * render set-up, the sound set-up, the name-tag drawer and the display and
 * menu switches the console sets. The application object owns one and hands
 * it out; a dedicated server keeps one too but never draws with it:
 *
 *     ClientShell& client = theSetup->clientShell();
 *     client.getRenderSetup()->setViewDistance(800.0f);
 *     client.m_showFPS = true;              // console.showFPS
 *
 * The switches are plain values the console binds by member; the set-ups
 * live as long as the shell.
 */
#pragma once

#include <array>
#include <memory>
#include <string>

namespace tovi::tw {

class IMenuApplication;
class LoadMenu;
class MenuBinding;
class MenuComponents;
class MenuPreview;
class TWMenu;
class RenderSetup;
class SoundSetup;
class SoundServices;
class NameTagDrawer;

class ClientShell {
public:
    explicit ClientShell(bool headless);
    ~ClientShell();
    ClientShell(const ClientShell&) = delete;
    ClientShell& operator=(const ClientShell&) = delete;

    RenderSetup* getRenderSetup() const { return m_renderSetup.get(); }
    // Its sound engine is the process's (sound::getSoundEngine) unless
    // another was set first.
    SoundSetup* getSoundSetup() const { return m_sound.get(); }
    // Puts the sound engine behind the sound set-up (once; not when a test
    // put its own there). A process without it runs silent.
    void installSoundServices();
    // The name-tag drawer the application's init makes; null before and after shutdown.
    NameTagDrawer* getNameTagDrawer() const { return m_nameTagDrawer.get(); }
    void makeNameTagDrawer();
    void dropNameTagDrawer();

    // The menus' state: whether a menu is shown (it takes the keys from the
    // game). Init shows it when a menu host draws it, else hides it.
    bool initMenuState();
    // The menu host of a windowed client; null on a dedicated server and a
    // client without a display.
    TWMenu* getMenuHost() const { return m_menuHost.get(); }
    // The host's load menu and front-end components; null without a host.
    LoadMenu* getLoadMenu() const;
    MenuComponents* getMenuComponents() const;
    bool isMenuShown() const { return m_menuShown; }
    void setMenuShown(bool shown) { m_menuShown = shown; }
    // The menu file shown by Menu.preview, while one is.
    MenuPreview& menuPreview() { return *m_menuPreview; }

    // False for a process without a picture (dedicated or headless).
    bool m_rendering = true;
    // A client without a display: the headless window, renderer and input.
    bool m_headlessClient = false;
    bool m_showMenu = true;
    // game.useMenu: the menu host paints (and the load progress shows the load menu).
    bool m_useMenu = true;
    float m_frameRateLimit = 100.0f;
    float m_nameTagDistance = 75.0f;
    float m_nameTagScope = 300.0f;
    // Game.intensityScale: every effect emitter's rate is multiplied by it.
    float m_intensityScale = 1.0f;
    // Game.mouseLook: local input takes the mouse's look axes.
    bool m_mouseLook = true;
    // Game.aiPathfindingDebuggingActive and aiSensingDebuggingActive: the
    // first local player drives and sees the AI's debug tool.
    bool m_aiPathfindingDebuggingActive = false;
    bool m_aiSensingDebuggingActive = false;
    // console.showFPS, showStats and showNetGraph (text-mode statistics and
    // the network graphs).
    bool m_showFPS = false;
    bool m_showStats = false;
    bool m_showNetGraph = false;
    // Stored for the AI's statistics on the frame and the network display.
    bool m_showAIStats = false;
    bool m_showNetworkInfo = false;
    bool m_allowAllRefreshRates = false;
    bool m_useFrustumClipping = false;
    bool m_environmentMaps = true;
    // The video options' shadows choice: whether the frame runs the shadow
    // manager. On by default; no menu sets it in this program yet.
    bool m_shadows = true;
    // The sound options' volume in percent; the menus set it.
    float m_soundOptionsVolume = 100.0f;
    // The menus' music, relative to the mod folder: menu, load, win, lose,
    // campaign lose and debriefing (game.setMenuMusicFilename ...); the menu
    // host takes them once the settings files have run.
    std::array<std::string, 6> m_musicFileNames;
    // The web pages the menus may open ("RentAServer", the splash screen's);
    // empty: none opens.
    std::string m_rentServerAddress;
    std::string m_publisherAddress;
    // Made and dropped by Setup (SetupMenu.cpp); the binding goes first, then the host.
    std::unique_ptr<IMenuApplication> m_menuApplication;
    std::unique_ptr<TWMenu> m_menuHost;
    // Binds the host for the menus' console rows and HUD notices.
    std::unique_ptr<MenuBinding> m_menuBinding;

private:
    bool m_menuShown = false;
    std::unique_ptr<MenuPreview> m_menuPreview;
    // Outlives the sound set-up, whose shutdown calls it.
    std::unique_ptr<SoundServices> m_soundServices;
    std::unique_ptr<RenderSetup> m_renderSetup;
    std::unique_ptr<SoundSetup> m_sound;
    std::unique_ptr<NameTagDrawer> m_nameTagDrawer;
};

} // namespace tovi::tw

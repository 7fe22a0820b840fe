/*
 * The engine's menu System (tovi::kov2::menu::Kov2System): the framework's
 * System bound to the engine. It reads and writes menu files under "menu/"
 * through the file system, finds pictures under "Menu/Texture/" (by name,
 * whatever their letter case) and fonts by name (one font object per name
 * for the whole process, counted by the Systems that hold it), draws through
 * the menu quad batch in an 800 x 600 orthographic frame, turns up to four
 * local players' game input into menu buttons with key repeat, and writes
 * the framework's log lines to the engine log.
 *
 *     Kov2System system(800, 600);
 *     system.init();                      // loads "Halvo.font", makes the view and the pointer
 *     system.load("InGame", nullptr);
 *     ... every frame: system.setGameInput(input, 0); system.update(dt); system.draw();
 *     system.shutdown();                  // pictures and font references go
 *
 * Main thread only.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/GameMenu/MenuStreams.h"
#include "Engine/Io/Input.h"
#include "TwLumo/System.h"

namespace tovi::kov2 {
class ILexicon;
}

namespace tovi::kov2::rend {
class IRenderView;
}

namespace tovi::kov2::menu {

class MenuFont;
class MenuTexture;

// The key repeat of held menu buttons (console Menu.repeatStart and
// Menu.repeatRate): a held button first repeats once the whole part of its
// timer passes start; its timer grows by rate units a second.
struct MenuButtonRepeat {
    float start = 3.0f;
    float rate = 10.0f;
};
MenuButtonRepeat& menuButtonRepeat();

// What invalidateLocaleStrings asks of the data that show lexicon texts:
// fetch the text again at the next read.
class LocaleStringSource {
public:
    virtual void invalidate() = 0;

protected:
    ~LocaleStringSource() = default;
};

// The input samples of one frame as the menus see them: each channel at
// its highest, so a button tapped between two frames still presses once; a
// frame without a sample keeps the last one's, so a held button stays held.
class GameInputTicks {
public:
    void add(const io::GameInput& input);
    // What the frame hands the System; the next sample starts a new frame.
    const io::GameInput& take();

private:
    io::GameInput m_ticks;
    io::GameInput m_last;
    bool m_hasTicks = false;
};

class Kov2System : public lumo::System {
    LUMO_CLASS(Kov2System)
public:
    static constexpr int c_localPlayers = 4;
    static constexpr int c_menuButtons = 15;

    // The class descriptor's instance has no size.
    Kov2System() : Kov2System(0, 0) {}
    Kov2System(float width, float height);
    // Gives up what shutdown would have given up, if it did not run.
    ~Kov2System() override;

    // The bool data that menu files draw their screen markers under
    // ("Checks/ShowScreenMarkers"): set when HALVO_SCREEN_MARKERS is set
    // to anything but "0".
    static constexpr const char* c_screenMarkersPath = "Checks";
    static constexpr const char* c_screenMarkersName = "ShowScreenMarkers";
    static constexpr const char* c_screenMarkersFullPath = "Checks/ShowScreenMarkers";

    bool init() override;
    bool shutdown() override;
    // Only the filtering: linear unless the screen is 800 x 600.
    void setSize(float width, float height) override;
    // A step above a second (a stall) counts as none.
    bool update(float dt) override;
    lumo::OStream* getLogStream() override { return &m_logStream; }
    // Null when "menu/<name>" does not exist.
    lumo::IStream* openInputFile(const char* name) override;
    lumo::OStream* openOutputFile(const char* name) override;
    // A null font means the first font this System holds, by name.
    bool drawGlyph(int code, lumo::MenuFont* font, lumo::Quad* quad) override;
    bool getGlyphMetrics(int code, lumo::MenuFont* font, lumo::GlyphMetrics* metrics) override;
    float getKerning(int first, int second, lumo::MenuFont* font) override;
    float getFontHeight(lumo::MenuFont* font) override;
    lumo::MenuFont* getFont(const char* name) override;
    const char* getFontName(lumo::MenuFont* font) override;
    bool drawPicture(lumo::MenuTexture* picture, lumo::Quad* quad) override;
    lumo::MenuTexture* getPicture(const char* name) override;
    const char* getPictureName(lumo::MenuTexture* picture) override;
    float getPictureWidth(lumo::MenuTexture* picture) override;
    float getPictureHeight(lumo::MenuTexture* picture) override;
    // A state frame with the menus' 800 x 600 projection, the batch reset.
    void beginDraw() override;
    // The batch drawn, its states restored with the frame.
    void endDraw() override;
    // The menu buttons of the players' game input, with key repeat.
    bool beginUpdate(float dt) override;
    void onResize(const float oldSize[2], const float newSize[2]) override;

    // The game input of local player 0-3 (other indexes are ignored).
    void setGameInput(const io::GameInput& input, int player);
    // Drops the textures of the pictures of the tag; they load again when drawn.
    void releasePicturesWithTag(uint32_t tag);
    void setDeferPictureLoads(bool defer) { m_deferPictureLoads = defer; }
    void setPictureTag(int tag) { m_pictureTag = tag; }
    // The lexicon's text of the number, empty without a lexicon.
    std::u16string getLocaleString(int id) override;
    // A ".dif" font's resolution scale (the screen width over 800), else 1.
    float getFontScale(lumo::MenuFont* font) override;
    void setLexicon(ILexicon* lexicon);
    // Captured quads in slots of the menu quad cache; null without a device
    // renderer (the users then draw every frame).
    lumo::QuadCache* createQuadCache(int verticesPerSlot, int slots) override;
    // A lexicon of the class registry's reader, loaded through the file system.
    lumo::Lexicon* loadLexicon(const char* path, const char* language) override;
    std::string takeClipboardText() override;
    // The mouse's buttons.
    bool isPointerButtonDown(int button) override;
    std::string getModPath() override { return m_modPath; }
    // Where the film names of video nodes lead ("mods/<mod>/"); the owner sets it.
    void setModPath(const std::string& path) { m_modPath = path; }
    // Every data object reachable from the name tree that shows a lexicon
    // text fetches it again; false without a name tree.
    bool invalidateLocaleStrings();
    // Every ".dif" font this System holds snaps to the screen width; the count of them.
    int setFontResolutions(int screenWidth);
    // Captured texts and lists are laid out again at their next draw.
    void refreshLayout();

    float getScreenWidth() const { return m_screenWidth; }
    float getScreenHeight() const { return m_screenHeight; }
    MenuTexture* getPictureList() const { return m_pictures; }
    const std::map<std::string, MenuFont*>& getFonts() const { return m_fonts; }

private:
    // The callback sees every object of the name tree once; the count of its
    // true answers, -1 without a name tree.
    int walkObjects(const std::function<bool(lumo::Object*)>& each);
    MenuFont* fontOrFirst(lumo::MenuFont* font) const;
    void releaseFonts();
    void registerScreenMarkers();
    void sendButtons(int player, float dt);

    std::map<std::string, MenuFont*> m_fonts;
    MenuTexture* m_pictures = nullptr;
    MenuLogStream m_logStream;
    io::GameInput m_gameInputs[c_localPlayers];
    float m_repeatTimers[c_localPlayers][c_menuButtons] = {};
    float m_screenWidth = 0;
    float m_screenHeight = 0;
    RefPtr<rend::IRenderView> m_view;
    RefPtr<ILexicon> m_lexicon;
    bool m_deferPictureLoads = false;
    int m_pictureTag = 0;
    std::string m_modPath;
};

} // namespace tovi::kov2::menu

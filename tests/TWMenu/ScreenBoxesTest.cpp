// The screens of the menus' walk-through as the demo generator makes them,
// each filled with the longest texts its data takes, on the engine's menu
// System recording instead of drawing (the fonts' metrics read from the
// generated font files): every glyph lies inside the box of the node it was
// placed in, no clip cuts a glyph in two, the lines of a box do not overlap,
// and the lists' icons stay inside their lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/GameMenu/DifFont.h"
#include "Engine/GameMenu/Kov2System.h"
#include "Engine/GameMenu/MenuFont.h"
#include "Matchmaking/Matchmaking.h"
#include "Matchmaking/ServerRowWriter.h"
#include "TWMenu/BriefingMenu.h"
#include "TWMenu/Debriefing.h"
#include "TWMenu/HudFrame.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/JoinMenus.h"
#include "TWMenu/LoadMenu.h"
#include "TWMenu/MapVote.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/PanelGame.h"
#include "TWMenu/Scoreboard.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/NodeTree.h"
#include "TwLumo/TransformNode.h"
#include "support/DiskFiles.h"
#include "support/GeneratedDemo.h"
#include "support/RecordingLumoSystem.h"

namespace screenBoxesTest {

using namespace tovi::tw;
namespace kov2 = tovi::kov2;
namespace matchmaking = tovi::matchmaking;
namespace lumo = tovi::lumo;
namespace menu = tovi::kov2::menu;
using Draw = halvo::test::RecordingLumoSystem::Draw;

// Reads the bytes unchanged. A path that cannot be opened gives an empty string, the same as an
// empty file, and loadFont takes that as the sign to try the next folder.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A font of the generated demo, known by the metrics its file gives.
struct MetricFont : lumo::MenuFont {
    std::string name;
    float height = 0;
    std::map<int, lumo::GlyphMetrics> glyphs;
    // Kept after loading because getKerning asks it for each pair. In a font read from a table
    // file it stays default-built, and isDif keeps getKerning from using it.
    menu::DifFont dif;
    bool isDif = false;
};

// The engine's menu System over the generated demo's menu files, whose
// fonts are the metrics of the demo's font files and whose pictures are
// names: glyphs and pictures are recorded with the box of the innermost
// placed node being drawn.
class ScreenRecorder : public menu::Kov2System {
public:
    ScreenRecorder() : Kov2System(800, 600) {}

    // Grows with each drawing callback and is not emptied here; paint clears it before each frame,
    // so check sees the last frame alone.
    std::vector<Draw> draws;
    // A stack that BoxProbe pushes and pops while the menus draw, so back() is the innermost box.
    // It is empty while something outside every placed node draws.
    std::vector<lumo::Rect> boxes;

    // The cast holds because getFont makes nothing but MetricFont objects. A null font is recorded
    // with an empty name.
    bool drawGlyph(int code, lumo::MenuFont* font, lumo::Quad* quad) override
    {
        Draw draw = record(*quad);
        draw.kind = Draw::Glyph;
        draw.glyph = code;
        draw.font = font != nullptr ? static_cast<MetricFont*>(font)->name : std::string();
        draws.push_back(draw);
        return true;
    }
    bool drawPicture(lumo::MenuTexture* picture, lumo::Quad* quad) override
    {
        Draw draw = record(*quad);
        draw.picture = picture != nullptr ? static_cast<Picture*>(picture)->name : std::string();
        draws.push_back(draw);
        return true;
    }
    // The result is cached even when loading fails: the name then maps to a null pointer, so a
    // missing font is looked for on disk once and later calls return null from the map.
    lumo::MenuFont* getFont(const char* name) override
    {
        if (name == nullptr)
            return nullptr;
        auto found = m_fonts.find(name);
        if (found == m_fonts.end())
            found = m_fonts.emplace(name, loadFont(name)).first;
        return found->second.get();
    }
    const char* getFontName(lumo::MenuFont* font) override
    {
        return font != nullptr ? static_cast<MetricFont*>(font)->name.c_str() : nullptr;
    }
    bool getGlyphMetrics(int code, lumo::MenuFont* font, lumo::GlyphMetrics* metrics) override
    {
        const MetricFont* f = fontOrFirst(font);
        if (f == nullptr)
            return false;
        // A glyph code taken from a signed char arrives negative for the upper half of the table;
        // the mask brings it back to 0 to 255, so -28 becomes 228.
        auto glyph = f->glyphs.find(code < 0 ? code & 0xFF : code);
        if (glyph == f->glyphs.end())
            return false;
        *metrics = glyph->second;
        return true;
    }
    float getFontHeight(lumo::MenuFont* font) override
    {
        const MetricFont* f = fontOrFirst(font);
        return f != nullptr ? f->height : 0.0f;
    }
    float getKerning(int first, int second, lumo::MenuFont* font) override
    {
        const MetricFont* f = fontOrFirst(font);
        return f != nullptr && f->isDif ? f->dif.getKerning(first, second) : 0.0f;
    }
    float getFontScale(lumo::MenuFont*) override { return 1.0f; }
    // No picture file is read: a non-empty name gets a Picture on first use and the same pointer
    // afterwards, so layouts can be drawn without the images. An empty name counts as no picture.
    lumo::MenuTexture* getPicture(const char* name) override
    {
        if (name == nullptr || name[0] == 0)
            return nullptr;
        std::unique_ptr<Picture>& picture = m_pictures[name];
        if (!picture)
            picture = std::make_unique<Picture>(name);
        return picture.get();
    }
    const char* getPictureName(lumo::MenuTexture* picture) override
    {
        return picture != nullptr ? static_cast<Picture*>(picture)->name.c_str() : nullptr;
    }
    // Every picture has the nominal size of 16 by 16, so a layout that takes its size from the
    // picture itself is measured with that and not with the image's real size.
    float getPictureWidth(lumo::MenuTexture* picture) override { return picture != nullptr ? 16.0f : 0.0f; }
    float getPictureHeight(lumo::MenuTexture* picture) override { return picture != nullptr ? 16.0f : 0.0f; }

private:
    struct Picture : lumo::MenuTexture {
        explicit Picture(std::string n) : name(std::move(n)) {}
        std::string name;
    };

    // Copies the current box into the draw, since the stack entry is popped as soon as the placed
    // chain has drawn, long before check reads it.
    Draw record(const lumo::Quad& quad) const
    {
        Draw draw = halvo::test::RecordingLumoSystem::recorded(quad);
        draw.boxed = !boxes.empty();
        if (draw.boxed)
            draw.box = boxes.back();
        return draw;
    }
    // A null font stands for the first font that loaded, in the order of the names and not of
    // loading. Names whose load failed are skipped; with no font loaded at all the result is null,
    // and the metric callbacks answer false or 0.
    const MetricFont* fontOrFirst(lumo::MenuFont* font) const
    {
        if (font != nullptr)
            return static_cast<MetricFont*>(font);
        for (const auto& [name, loaded] : m_fonts)
            if (loaded)
                return loaded.get();
        return nullptr;
    }
    // The font file of the working folder (the language's folder first).
    static std::unique_ptr<MetricFont> loadFont(const std::string& name)
    {
        std::string text;
        std::string folder;
        for (const std::string& candidate : {"font/" + menu::menuFontLanguage() + "/", std::string("font/")}) {
            text = readFile(candidate + name);
            if (!text.empty()) {
                folder = candidate;
                break;
            }
        }
        if (text.empty())
            return nullptr;
        auto font = std::make_unique<MetricFont>();
        font->name = name;
        // The ending alone decides the format: a name longer than the bare ending ".dif" goes to
        // the DifFont parser, any other to the table reader with its texture.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".dif") {
            font->isDif = true;
            font->dif.parse(text.data(), text.size());
            font->height = font->dif.getHeight();
            for (const auto& [code, glyph] : font->dif.getSnappedGlyphs())
                font->glyphs[code] = {glyph.before, glyph.width, glyph.after, glyph.height, glyph.yOffset};
            return font;
        }
        menu::TableFontFile table;
        // Gives readTableFont the size of the texture from the first 18 bytes of the picture,
        // without decoding it. Width and height are two bytes each, low byte first: 0x00 0x01
        // gives 256. The casts to uint8_t keep a byte of 0x80 or more from being sign-extended
        // into the upper bits. A short or missing file, or a zero side, is refused.
        auto texture = [](const std::string& picture, menu::TableFontTexture& out) {
            const std::string bytes = readFile(picture);
            if (bytes.size() < 18)
                return false;
            out.imageWidth = uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8;
            out.imageHeight = uint8_t(bytes[14]) | uint8_t(bytes[15]) << 8;
            out.scaleU = 1.0f / float(out.imageWidth);
            out.scaleV = 1.0f / float(out.imageHeight);
            return out.imageWidth > 0 && out.imageHeight > 0;
        };
        if (!menu::readTableFont(text, table, texture))
            return nullptr;
        font->height = table.characterHeight;
        // The table's widths are fractions of the texture, and scaleU is one over its width, so
        // the division gives texels: 0.0625 on a texture 256 wide is 16. Codes not present get no
        // entry, which makes getGlyphMetrics return false for them.
        for (int code = 0; code < 256; ++code)
            if (table.present[size_t(code)])
                font->glyphs[code] = {0, table.table[size_t(code)].w / table.texture.scaleU, 0, table.characterHeight, 0};
        return font;
    }

    // The menus hold raw pointers to these fonts and pictures. Each object sits behind its own
    // unique_ptr, so its address stays the same while the maps grow, and it lives as long as the
    // recorder.
    std::map<std::string, std::unique_ptr<MetricFont>> m_fonts;
    std::map<std::string, std::unique_ptr<Picture>> m_pictures;
};

// Stands between a placed node and the node it places: while the placed
// chain draws, its box is the recorder's innermost box.
class BoxProbe : public lumo::Node {
public:
    // Link 0 is the next node of the chain, which drawChain passes the call on to.
    BoxProbe(ScreenRecorder& recorder, lumo::Node* placed) : m_recorder(recorder) { setLink(0, placed); }
    // Passes area and clip on unchanged, so the probe does not alter the layout. Push and pop must
    // stay paired around the call: a placed node inside this one pushes its own box, and the outer
    // box is the innermost again once that returns. A missing next node counts as drawn.
    bool drawChain(lumo::System* system, lumo::NodeState* state, lumo::Rect* area, lumo::Rect* clip,
                   lumo::EffectLink* link) override
    {
        m_recorder.boxes.push_back(*area);
        const bool drawn = m_next == nullptr || m_next->drawChain(system, state, area, clip, link);
        m_recorder.boxes.pop_back();
        return drawn;
    }

private:
    ScreenRecorder& m_recorder;
};

// The players of the samples: full teams of the longest names a server keeps.
std::string longName(int n)
{
    // The number stands before the filler, so names remain distinct after the cut to 23
    // characters: player 0 is "PLAYER0" and 16 W's, player 31 is "PLAYER31" and 15.
    std::string name = "PLAYER" + std::to_string(n) + "WWWWWWWWWWWWWWWWWWWWWWW";
    return name.substr(0, 23);
}

struct SampleGame : NoMenuGame, NoPanelGame {
    int getGameState() override { return 1; }
    bool getLocalPlayer(MenuPlayer& out) override
    {
        out = menuPlayer(0);
        return true;
    }
    std::vector<MenuPlayer> getPlayers() override
    {
        std::vector<MenuPlayer> players;
        for (int n = 0; n < 32; ++n)
            players.push_back(menuPlayer(n));
        return players;
    }
    // Kits count from 0 to 4 here, matching the n % 5 that the sample players carry. Another kit
    // returns false and leaves out untouched; the team makes no difference.
    bool getKitTexts(int, int kit, MenuKitTexts& out) override
    {
        static const char* const names[] = {"Scout", "Assault", "AT", "Medic", "Engineer"};
        if (kit < 0 || kit > 4)
            return false;
        out = {"Kits/kit_scout.tga", names[kit], names[kit]};
        return true;
    }
    int getGamePlayMode() override { return 2; }
    bool getRoundResult(MenuRoundResult& out) override
    {
        out = MenuRoundResult{};
        out.result = 3;
        out.gamePlayMode = 2;
        return true;
    }

    bool hasScores() override { return true; }
    std::vector<PanelPlayer> rankedPlayers() override
    {
        std::vector<PanelPlayer> players;
        for (int n = 0; n < 32; ++n) {
            PanelPlayer p;
            // Player 0 keeps id 0, the id localPlayer reports, so one row is the local player's;
            // the others run from 31 to 61.
            p.id = n == 0 ? 0 : 30 + n;
            p.name = longName(n);
            // Alternating teams put 16 of the 32 players on each side, the number teamRecord gives
            // first.
            p.team = 1 + n % 2;
            // The minus sign makes this one character longer than the 999 of the other counts.
            p.score = -999;
            p.kills = 999;
            p.deaths = 999;
            p.ping = 9999;
            // The remainders mix the kinds of rows: players 0, 3, 6 and so on are dead, 4, 9, 14
            // and so on are bots, and player 9 is both.
            p.alive = n % 3 != 0;
            p.ai = n % 5 == 4;
            p.kit = n % 5;
            p.gold = p.silver = p.bronze = 1;
            players.push_back(p);
        }
        return players;
    }
    PanelTeamRecord teamRecord(int) override { return {16, -999, 999, 999}; }
    bool localPlayer(int& id, int& team) override
    {
        id = 0, team = 1;
        return true;
    }
    std::vector<PanelMapEntry> mapList() override
    {
        std::vector<PanelMapEntry> maps;
        for (int n = 0; n < 12; ++n) {
            PanelMapEntry entry;
            // The number at the end makes the twelve entries distinct.
            entry.map = "LONGEST_MAP_NAME_WWWWWWWWWWWWWW" + std::to_string(n);
            entry.mod = "Halvo";
            maps.push_back(entry);
        }
        return maps;
    }
    std::string currentMapName() override { return "LONGEST_MAP_NAME_WWWWWWWWWWWWWW"; }
    std::string serverName() override { return "THE LONGEST SERVER NAME AT 31CH"; }
    std::string serverAddress() override { return "255.255.255.255:65535"; }
    std::u16string keyName(int) override { return u"RIGHTSHIFT"; }

    static MenuPlayer menuPlayer(int n)
    {
        MenuPlayer p;
        p.id = n;
        p.name = longName(n);
        p.team = 1 + n % 2;
        p.alive = true;
        p.soldierKit = n % 5;
        p.score = p.kills = p.deaths = 999;
        p.ping = 9999;
        return p;
    }
};

// Both interfaces lead to the same SampleGame, so the menus and the panels agree on the local
// player, the names and the teams.
struct ScreenApp : NoMenuApplication {
    IMenuGame* getMenuGame() override { return &game; }
    IPanelGame* panelGame() override { return &game; }
    std::string getCurrentModName() override { return "Halvo"; }
    SampleGame game;
};

// The slack widens the box on all four sides. With a box from 10 to 110 and a slack of 1, a
// rectangle from 9 to 111 still counts as inside.
bool inside(const lumo::Rect& r, const lumo::Rect& box, float slack)
{
    return r.x >= box.x - slack && r.y >= box.y - slack && r.x + r.w <= box.x + box.w + slack &&
           r.y + r.h <= box.y + box.h + slack;
}

// The common part must be larger than the given amount in both directions. Rectangles that merely
// touch share 0 and do not overlap even with an amount of 0; lines sharing exactly 1 unit of
// height pass with an amount of 1.
bool overlaps(const lumo::Rect& a, const lumo::Rect& b, float by)
{
    return std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x) > by &&
           std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y) > by;
}

std::string describe(const lumo::Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g x %g)", double(r.x), double(r.y), double(r.w), double(r.h));
    return text;
}

class ScreenBoxes : public ::testing::Test {
protected:
    static std::string demo() { return halvo::test::generatedDemo(HALVO_SOURCE_DIR, "--no-bots"); }

    ScreenBoxes() : m_folder(demo()), m_disk()
    {
        // The game's texts in English: the mod's lexicon over the base one.
        kov2::Locale& locale = kov2::Locale::instance();
        // The Locale is one instance for the whole process, so the language found here is put back
        // by the destructor for the tests that run afterwards.
        m_language = locale.getLanguage();
        locale.setLanguage(0);
        locale.loadLexicon("mods/Halvo/lexiconAll.dat", false, false);
        locale.loadLexicon("mods/LexiconAll.dat", false, false);
        auto recorder = std::make_unique<ScreenRecorder>();
        // The raw pointer has to be taken before the move, as TWMenu owns the recorder from then
        // on. It is valid until m_menu is reset.
        m_recorder = recorder.get();
        m_menu = std::make_unique<TWMenu>(m_app, std::move(recorder));
        // The menus must be loaded before probeBoxes, which can only hook nodes that already exist
        // in the tree.
        m_menu->loadMenus(1);
        probeBoxes();
    }
    ~ScreenBoxes() override
    {
        // The links are restored before the menu goes: each placing node gets its real child back
        // and the probe lets go of it. The nodes are then torn down without a pointer into the
        // probes, which m_owned frees after this body.
        for (const Probe& probe : m_probes) {
            probe.placing->setLink(1, probe.placed);
            probe.probe->setLink(0, nullptr);
        }
        m_menu.reset();
        kov2::Locale::instance().unloadLexicons();
        kov2::Locale::instance().setLanguage(m_language);
    }

    // A probe in front of every placed node's child, in every loaded file.
    void probeBoxes()
    {
        // First the folders of the node tree are walked with a stack of their own to collect the
        // nodes they hold; the nodes' links are followed in a second walk.
        std::vector<lumo::Node*> pending;
        std::vector<lumo::NodeTree::Entry*> folders{m_recorder->getNodeTree()->getFolder(m_recorder, "")};
        while (!folders.empty()) {
            lumo::NodeTree::Entry* entry = folders.back();
            folders.pop_back();
            for (lumo::NodeTree::Entry* child = entry->getFirstChild(); child != nullptr; child = child->getNext()) {
                if (child->isFolder())
                    folders.push_back(child);
                else if (auto* node = lumo::lumoCast<lumo::Node>(child->getObject()))
                    pending.push_back(node);
            }
        }
        // A node can be reached by more than one link. The set makes each be handled once, which
        // ends the walk on loops and keeps a placed child from getting two probes.
        std::set<lumo::Node*> seen;
        while (!pending.empty()) {
            lumo::Node* node = pending.back();
            pending.pop_back();
            if (node == nullptr || !seen.insert(node).second)
                continue;
            // The links are collected before a probe replaces one of them, so the walk goes on to
            // the real child and not to the probe. Null links are pushed too and dropped when
            // taken from the stack.
            for (int i = 0; i < node->getLinkCount(); ++i)
                if (lumo::Node** link = node->getLinkField(i))
                    pending.push_back(*link);
            auto* placing = lumo::lumoCast<lumo::TransformNode>(node);
            if (placing != nullptr && placing->transformedNode != nullptr) {
                auto probe = std::make_unique<BoxProbe>(*m_recorder, placing->transformedNode);
                // The original child is remembered here, because after the next line the placing
                // node no longer points to it and the destructor needs it.
                m_probes.push_back({placing, placing->transformedNode, probe.get()});
                placing->setLink(1, probe.get());
                m_owned.push_back(std::move(probe));
            }
        }
    }

    // Frames of the screen; the draws of the last.
    void paint(int frames = 3)
    {
        for (int i = 0; i < frames; ++i) {
            // Without this the glyphs of all frames would add up: check would compare one frame's
            // text with another's, and the counts the tests ask for would be reached by
            // repetition.
            m_recorder->draws.clear();
            m_menu->setFrameTime(0.05f);
            m_menu->update();
            m_menu->paint();
        }
    }
    void set(const std::string& path, const std::string& text)
    {
        // A path that is not accepted fails the test by name but lets it go on, so the rest of the
        // screen is still checked.
        EXPECT_TRUE(m_menu->setDataText(path, text)) << path;
    }
    lumo::TwListBoxData* list(const std::string& path)
    {
        return lumo::lumoCast<lumo::TwListBoxData>(m_recorder->findObject(path.c_str()));
    }
    InGameComponents& inGame() { return *m_menu->inGameComponents(); }

    // Every glyph inside its box and whole within its clip, no two lines of a
    // box on each other, every picture of a list inside the list; the number
    // of glyphs drawn.
    int check(const std::string& screen)
    {
        // Keyed by the kind of fault and the box, so a line of text that runs out of its box gives
        // one failure with its first 40 characters instead of one for each glyph. Codes that are
        // not printable ASCII appear as question marks.
        std::map<std::string, std::string> faults;
        auto fault = [&](const std::string& what, const lumo::Rect& box, int code) {
            std::string& text = faults[what + " " + describe(box)];
            if (text.size() < 40)
                text += code >= 32 && code < 127 ? char(code) : '?';
        };
        int glyphs = 0;
        const std::vector<Draw>& draws = m_recorder->draws;
        for (size_t i = 0; i < draws.size(); ++i) {
            const Draw& d = draws[i];
            // What is drawn outside every placed node is measured against the whole screen, the
            // 800 by 600 the recorder was built with.
            const lumo::Rect box = d.boxed ? d.box : lumo::Rect(0, 0, 800, 600, 0);
            if (d.kind == Draw::Picture) {
                // A picture may lie inside its box, to within a unit, or cover it completely as a
                // background does; one that only sticks out partly is reported. Pictures without a
                // name or a box are passed over. The empty string added below merely creates the
                // entry.
                if (!d.picture.empty() && d.boxed && !inside(d.rect, box, 1.0f) && !inside(box, d.rect, 0.0f))
                    faults["picture " + d.picture + " outside " + describe(box)] += "";
                continue;
            }
            ++glyphs;
            if (!inside(d.rect, box, 1.0f))
                fault("glyphs outside their box", box, d.glyph);
            // Only a glyph that crosses the edge of the clip is cut: one wholly inside passes, and
            // so does one wholly outside, which is not seen at all. With a clip ending at y 100, a
            // glyph from 95 to 107 is reported and one from 100 to 112 is not.
            if (d.clipped && !inside(d.rect, d.clip, 0.0f) && overlaps(d.rect, d.clip, 0.0f))
                fault("glyphs cut by the clip", d.clip, d.glyph);
            // Starting after i looks at each pair once. Two glyphs count as being in the same box
            // when its top left corner is the same; glyphs in different boxes may lie on each
            // other.
            for (size_t j = i + 1; j < draws.size(); ++j) {
                const Draw& e = draws[j];
                if (e.kind != Draw::Glyph || !e.boxed || !d.boxed || e.box.x != d.box.x || e.box.y != d.box.y)
                    continue;
                // A glyph's rim is itself a unit off; another line's glyph is not.
                const bool rim = e.glyph == d.glyph && std::abs(e.rect.x - d.rect.x) <= 1.5f &&
                                 std::abs(e.rect.y - d.rect.y) <= 1.5f;
                // A height difference of up to half a unit means the same line, where neighbours
                // may reach into each other. For 14 unit glyphs above one another, lines at y 100
                // and 112 share 2 units and are reported; at 113 they share 1 and pass.
                if (!rim && std::abs(e.rect.y - d.rect.y) > 0.5f && overlaps(d.rect, e.rect, 1.0f))
                    fault("lines on each other", box, d.glyph);
            }
        }
        for (const auto& [what, text] : faults)
            ADD_FAILURE() << screen << ": " << what << (text.empty() ? "" : ": \"" + text + "\"");
        return glyphs;
    }

    // Holds what the destructor needs to undo one hook; none of the three pointers owns its node.
    struct Probe {
        lumo::TransformNode* placing;
        lumo::Node* placed;
        BoxProbe* probe;
    };

    int m_language = 0;
    // Members are built in this order and destroyed in reverse, so the working folder and the disk
    // files are there before the constructor body reads the lexicons by relative path, and remain
    // until the menu is gone.
    halvo::test::WorkingFolder m_folder;
    halvo::test::DiskFileManager m_disk;
    ScreenApp m_app;
    ScreenRecorder* m_recorder = nullptr;
    std::unique_ptr<TWMenu> m_menu;
    std::vector<Probe> m_probes;
    std::vector<std::unique_ptr<BoxProbe>> m_owned;
};

TEST_F(ScreenBoxes, TheMainMenuAndTheLanScreenWithItsDetailsPanel)
{
    paint();
    // An empty screen has no faults, so the glyph count is what shows that the screen was drawn at
    // all. The other tests use their minimum counts in the same way.
    EXPECT_GT(check("main menu"), 20);

    ServerInfo& info = *m_menu->menuComponents()->serverInfo();
    matchmaking::ServerRowWriter rows;
    rows.setBrowser(&info.browser);
    // Builds one server with long values in every field. The appended n must be a single digit to
    // keep the lengths: "6553" and n make a five digit port, and the address stays at 15
    // characters.
    auto record = [](int n) {
        auto r = std::make_unique<matchmaking::ServerRecord>(nullptr, "lan", n + 1, "255.255.255.25" + std::to_string(n),
                                                             22000 + n, nullptr);
        r->setValue(matchmaking::ServerRecord::TInfo, "hostname", "THE LONGEST SERVER NAME AT 31CH");
        r->setValue(matchmaking::ServerRecord::TInfo, "hostport", "6553" + std::to_string(n));
        r->setValue(matchmaking::ServerRecord::TInfo, "mapname", "LONGEST_MAP_NAME_WWWWWWWWWWWWWW");
        r->setValue(matchmaking::ServerRecord::TInfo, "gametype", "conquest");
        r->setValue(matchmaking::ServerRecord::TInfo, "numplayers", "64");
        r->setValue(matchmaking::ServerRecord::TInfo, "maxplayers", "64");
        r->setValue(matchmaking::ServerRecord::TInfo, "ping", "9999");
        r->setValue(matchmaking::ServerRecord::TInfo, "password", "1");
        r->setValue(matchmaking::ServerRecord::TInfo, "dedicated", "2");
        r->setValue(matchmaking::ServerRecord::TInfo, "content_check", "1");
        // As many players as numplayers says, each under its own index.
        for (int p = 0; p < 64; ++p) {
            r->setIndexedValue(matchmaking::ServerRecord::TPlayers, p, "playername", longName(p));
            r->setIndexedValue(matchmaking::ServerRecord::TPlayers, p, "score", "-999");
            r->setIndexedValue(matchmaking::ServerRecord::TPlayers, p, "kills", "999");
            r->setIndexedValue(matchmaking::ServerRecord::TPlayers, p, "deaths", "999");
            r->setIndexedValue(matchmaking::ServerRecord::TPlayers, p, "ping", "9999");
        }
        for (const char* key : {"mapname", "gametype", "version", "hostname", "game_id", "timelimit", "tickets"})
            r->setValue(matchmaking::ServerRecord::TRules, key, "THE LONGEST VALUE A RULE HAS WWWWWWWWWWWWW");
        return r;
    };
    // The writer is handed raw pointers, so the records are kept here until the test ends.
    std::vector<std::unique_ptr<matchmaking::ServerRecord>> records;
    for (int n = 0; n < 24; ++n) {
        // Keeps n a single digit for the 24 rows; the eleventh record has the values of the first
        // again.
        records.push_back(record(n % 10));
        rows.onServerUpdate(records.back().get(), 100, false);
    }
    m_menu->path("Path", "LanJoin");
    // Row 0 is selected before the details are asked for, and the first record is then reported
    // once more with the panel open. The row counts below make sure the players and rules are
    // there, as check would also pass over empty lists.
    info.browser.lanList.setSelectedRow(0);
    info.showServerInfo();
    rows.onServerUpdate(records.front().get(), 100, false);
    paint();
    EXPECT_GT(info.browser.lanPlayerList.getRowCount(), 0);
    EXPECT_GT(info.browser.lanRulesList.getRowCount(), 0);
    EXPECT_GT(check("LAN list"), 400);
}

// The front end's other screens with what the components give them.
TEST_F(ScreenBoxes, TheOptionsPagesTheHostTheInternetAndTheSkirmishScreens)
{
    paint();
    for (int page = 0; page < 5; ++page) {
        // The screen is requested again for each page before the page number is set.
        m_menu->path("Path", "OptionsScreen");
        set("Options/Page", std::to_string(page));
        paint();
        EXPECT_GT(check("options page " + std::to_string(page)), 20);
    }
    for (const char* screen : {"HostGame", "InternetJoin", "SkirmishMenu", "CampaignMenu"}) {
        m_menu->path("Path", screen);
        paint();
        EXPECT_GT(check(screen), 20);
    }
}

TEST_F(ScreenBoxes, TheLoadMenuAndTheBriefing)
{
    // Stops the test when the demo's lexicon did not give its texts, since the hints measured
    // below come from the same source.
    ASSERT_EQ(kov2::Locale::instance().getString("GAME_PAUSE"), "Game paused") << "the demo's texts";
    m_menu->requestScreen(MSLoadMenu);
    m_menu->loadMenu()->setLevelName(u"CONNECTING TO 255.255.255.255:65535 LONGEST_MAP_NAME_WWWWWWWWWWWWWW");
    m_menu->loadMenu()->setEscapeHint(kov2::widenString(kov2::Locale::instance().getString("LOADING_PRESS_ESCAPE_TO_CANCEL")));
    paint();
    EXPECT_GT(check("load menu"), 20);

    m_menu->requestScreen(MSInGame);
    set("Load/LoadState", "5");
    BriefingMenu& briefing = inGame().briefing();
    briefing.setGeneralInfo(1.0f, 1000, false, false, 2);
    set("InfoMenu/InfoMenuHeading", "LONGEST_MAP_NAME_WWWWWWWWWWWWWW");
    set("InfoMenu/InfoMenuGameType", "CONQUEST - HOLD MORE POINTS THAN THE ENEMY.");
    set("InfoMenu/InfoMenuObjectives", "TAKE THE CONTROL POINTS; A SIDE THAT HOLDS THE MIDDLE AND ITS BASE DRAINS THE "
                                       "OTHER SIDE'S TICKETS, AND EVERY DEATH COSTS ONE MORE.");
    for (int n = 0; n < 10; ++n)
        briefing.setComment(n, "THE LONGEST WELCOME LINE A SERVER SENDS, WITH WORDS AND WORDS TO WRAP IN ITS BOX");
    paint();
    EXPECT_GT(check("briefing"), 400);
}

TEST_F(ScreenBoxes, TheSpawnScreenTheHudAndItsToolTip)
{
    m_menu->requestScreen(MSInGame);
    HudMessages& messages = inGame().hudMessages();
    const std::u16string killer = kov2::widenString(longName(1)), victim = kov2::widenString(longName(2));
    // Two names of 23 characters and the 13 of the weapon part make 59 before fitLine. The teams
    // alternate 1, 2, 1.
    for (int n = 0; n < 3; ++n)
        messages.killMessage(HudMessages::fitLine(killer + u" [DEMORIFLE] " + victim), 1 + n % 2, 1);
    for (int n = 0; n < 2; ++n)
        messages.gameInfoMessage(killer + u" JOINED THE AXIS TEAM", 1);
    // The name, the colon with its space and 96 W's come to 121 characters before fitLine.
    for (int n = 0; n < 4; ++n)
        messages.chatMessage(HudMessages::fitLine(killer + u": " + std::u16string(96, u'W')), 2, 1);
    set("Kit/ShowKit", "1");
    // The data paths number the kits from 1 to 5, unlike the 0 to 4 of SampleGame.
    for (int kit = 1; kit <= 5; ++kit)
        set("Kit/Strings/KitName" + std::to_string(kit), "Engineer");
    for (const char* count : {"Kit/NrOfScout", "Kit/NrOfAssault", "Kit/NrOfMedic"})
        set(count, "32");
    set("SpawnText", kov2::Locale::instance().getString("RESPAWN_SPAWN_POINT_NOT_SELECTED"));
    paint();
    EXPECT_GT(check("spawn screen"), 200);

    set("Kit/ShowKit", "0");
    set("AxisTicket", "999");
    set("AlliedTicket", "999");
    set("Time/ShowTime", "true");
    set("Time/Time", "99:59");
    messages.showStatusMessage(kov2::widenString(kov2::Locale::instance().getString("INFO_MESSAGE_GAME_IS_RESTARTING")));
    messages.showPauseMessage(kov2::widenString(kov2::Locale::instance().getString("GAME_PAUSE")));
    messages.outputServerMessage("THE LONGEST SERVER MESSAGE OF ALL");
    messages.showKillMessage(HudMessages::fitLine(killer + u" [DEMORIFLE] " + victim));
    set("Ammo/PrimaryAmmo", "999");
    ToolTipDisplay& tips = inGame().toolTip();
    // The key texts are stored under 22, the same number the request carries, and are set before
    // it. A refused request ends the test, as the HUD would otherwise be checked without its tool
    // tip.
    for (int line = 0; line < 8; ++line)
        tips.setKeyText(22, line, "RIGHTSHIFT");
    ASSERT_TRUE(tips.request({22, "TOOLTIP_COMMUNICATION", 2, false, false, 35.0f, 8}));
    paint();
    EXPECT_GT(check("HUD"), 300);
}

TEST_F(ScreenBoxes, TheScoreboardTheMapVoteAndTheDebriefing)
{
    m_menu->requestScreen(MSInGame);
    m_menu->setRequestedMenuState(1);
    Scoreboard& board = inGame().scoreboard();
    board.setShown(true);
    paint();
    EXPECT_GT(check("scoreboard"), 400);
    // Each panel is switched off before the next one is shown; otherwise its glyphs would count
    // towards the next check and could satisfy its minimum.
    board.setShown(false);

    MapVoteInterface& vote = inGame().mapVote();
    vote.active = true;
    vote.redrawAll = true;
    paint();
    EXPECT_GT(check("map vote"), 100);
    vote.active = false;

    set("StartingGame", "2");
    m_menu->start();   // the levels, one of them the current one
    Debriefing& debriefing = inGame().debriefing();
    // The debriefing is filled before update, which makes the rows from it, and both come before
    // the frames are painted.
    debriefing.fill(1);
    debriefing.update(0.0f, 1.0f);   // its rows, the best three players
    paint();
    EXPECT_GT(check("debriefing"), 100);
}

} // namespace screenBoxesTest

/*
 * MenuMapNode: the in-game map, a menu node. In a corner of the HUD it is
 * a small minimap that turns with the player's heading; on demand (the map
 * key, the spawn screen) it blends into a large north-up map in the middle
 * of the screen, where a click on a spawn point of the player's team picks
 * it for the spawn screen. Each frame the HUD feeds it the local player and
 * the display state and updates it; the menu framework then draws it and
 * hands it pointer events:
 *
 *     node.setPlayerId(id); node.setInteractive(spawnShown);
 *     node.setView(u, v, heading); node.setZoomLevel(1);
 *     node.setTargetVisibility(1); node.setBigMap(spawnShown);
 *     node.update(dt);
 *
 * What it draws comes from the game each draw (players, vehicles, control
 * points and spawn groups by id and position, nothing kept); pictures come
 * from the texture source by name, and an icon whose picture is missing is
 * not drawn (one Warning per name). Main thread only.
 */
#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "TwLumo/Node.h"
#include "TwLumo/Quad.h"

namespace tovi::lumo {
class MenuTexture;
}

namespace tovi::tw {

class IMenuGame;
struct MenuMapBounds;

// What the map asks of the spawn screen and the HUD; absent hooks do nothing.
struct MapNodeHooks {
    // The spawn screen's chosen kit (its SelectedKit) and its selection.
    std::function<int()> selectedKit;
    std::function<void(int)> setSpawnSelection;
    std::function<void(int)> applySpawnSelection;
    // The HUD's tooltip manager: show (id, lexicon key, seconds) and hide.
    std::function<bool()> tooltipsOn;
    std::function<void(int, const char*, float)> showTooltip;
    std::function<void(int)> hideTooltip;
    // The HUD's near-control-point indicator.
    std::function<void(bool)> nearControlPoint;
    // The HUD's near-flag indicator: an enemy flag within its reach.
    std::function<void(bool)> nearFlag;
    // The HUD's repair, reload and heal indicators: a supply depot of each kind in reach.
    std::function<void(bool, bool, bool)> depotIndicators;
    // The host's input-blocking flags: a click then picks nothing.
    std::function<bool()> inputBlocked;
    // The buddy list's test.
    std::function<bool(int)> isBuddy;
    // Whether a medic call and a repair call were shown in the draw.
    std::function<void(bool, bool)> callsShown;
    // The HUD's message list: a text under a line type (the map passes a team).
    std::function<void(const std::u16string&, int)> showMessage;
    // The HUD's artillery indicator (a call of the team is on the map) and its countdown.
    std::function<void(bool)> artilleryIndicator;
    std::function<void(int)> setArtilleryCountdown;
    // The desertion warning: the seconds left (0 clears it), the host's flag
    // that arms the warning's screen, the screen and the message with the seconds.
    std::function<void(int)> setDesertionSeconds;
    std::function<bool()> desertionScreenArmed;
    std::function<void(bool)> armDesertionScreen;
    std::function<void()> openDesertionScreen;
    std::function<void(const std::u16string&, int)> setDesertionMessage;
};

class MenuMapNode : public lumo::NameNode {
public:
    using TextureSource = std::function<lumo::MenuTexture*(const std::string&)>;

    static constexpr int c_layerCount = 14;
    static constexpr int c_ownLayer = 11;
    static constexpr float c_pickRadiusSquared = 0.0225f;
    static constexpr const char* c_mapBar = "Minimap/Icon_mapbar_small.tga";
    static constexpr const char* c_dot = "Minimap/map_dot.tga";
    static constexpr const char* c_ring = "Minimap/minimap_icon_ring_32x32.tga";
    static constexpr const char* c_soldier = "Minimap/minimap_icon_soldier_16x16.tga";
    static constexpr const char* c_circle = "Minimap/map_circle.tga";
    static constexpr const char* c_neutralControlPoint = "conp_neutral.tga";
    static constexpr const char* c_medicCall = "Minimap/map_medic.tga";
    static constexpr const char* c_engineerCall = "Minimap/map_engineer.tga";
    static constexpr const char* c_sonar = "Submarine/sonar.tga";
    static constexpr const char* c_artilleryView = "Minimap/artillery_minimap_camview_128x128.tga";
    static constexpr int c_artilleryLayer = 9;
    // The map's tool tips (ids 23 to 28), each shown once per approach.
    static constexpr int c_firstTip = 23, c_tipCount = 6;
    // A call older than this (game seconds) is over.
    static constexpr float c_callSeconds = 25.0f;
    // By completion: number trunc((1 - state) x 8 + 0.5).
    static constexpr const char* c_objectives[9] = {
        "Minimap/Objectives/Objective000.dds", "Minimap/Objectives/Objective012.dds",
        "Minimap/Objectives/Objective025.dds", "Minimap/Objectives/Objective037.dds",
        "Minimap/Objectives/Objective050.dds", "Minimap/Objectives/Objective062.dds",
        "Minimap/Objectives/Objective075.dds", "Minimap/Objectives/Objective087.dds",
        "Minimap/Objectives/Objective100.dds"};

    struct Colour {
        float r = 1, g = 1, b = 1, a = 1;
    };
    static constexpr Colour c_team1{0.996094f, 0.316406f, 0.316406f, 1};
    static constexpr Colour c_team2{0.296875f, 0.496094f, 0.996094f, 1};
    static constexpr Colour c_buddy{0, 1, 0, 1};
    static constexpr Colour c_ring1{0.835938f, 0.175781f, 0.175781f, 1};
    static constexpr Colour c_ring2{0.328125f, 0.558594f, 0.9140625f, 1};
    static constexpr Colour c_highlight{1, 1, 0, 1};

    // One icon: its map-relative position, colour, size in pixels, angle and picture.
    struct Item {
        float u = 0, v = 0;
        Colour colour;
        float size = 16;
        float angle = 0;
        lumo::MenuTexture* texture = nullptr;
    };
    // The map transform of one draw: screen = (a s + b t + c, d s + e t + f).
    struct Transform {
        float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        float cu = 0, cv = 0;
        float zoom = 1;
    };

    static constexpr const char* c_name = "MenuMapNode";
    static constexpr const char* c_path = "InGameMap";

    // Named c_name; the menus find it at "InGameMap/MenuMapNode".
    MenuMapNode(TextureSource source, IMenuGame& game, MapNodeHooks hooks);

    // Fed by the HUD every frame, in this order.
    void setPlayerId(int id) { m_playerId = id; }
    void setInteractive(bool on) { m_interactive = on; }
    void setView(float u, float v, float heading) { m_viewU = u, m_viewV = v, m_heading = heading; }
    void setZoomLevel(int level);
    void setTargetVisibility(float target) { m_targetVisibility = target; }
    void setBigMap(bool on) { m_bigMap = on; }
    using lumo::NameNode::update;
    void update(float dt);
    bool isVisible() const { return m_visibility > 0.01f; }
    float getVisibility() const { return m_visibility; }

    bool isBigMap() const { return m_bigMap; }
    void setStaticMinimap(bool on) { m_staticMinimap = on, m_rotation = 0; }
    bool isStaticMinimap() const { return m_staticMinimap; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    float getOpacity() const { return m_opacity; }
    bool toggleDebugMap() { return m_debugMap = !m_debugMap; }
    bool isDebugMap() const { return m_debugMap; }
    void setPlayerBlink(float onTime, float period) { m_blinkOn = onTime, m_blinkPeriod = period; }
    void setCameraBlink(float onTime, float period) { m_cameraBlinkOn = onTime, m_cameraBlinkPeriod = period; }
    void setFlagIcon(int team, const std::string& name);
    void setControlPointIcon(int team, const std::string& name);
    void setMapTexture(TextureSource source, const std::string& name);
    void addMarker(int playerId, int periods);
    bool hasMarker(int playerId);
    int getPendingSpawnGroup() const { return m_pendingSpawnGroup; }
    void clearPendingSpawnGroup() { m_pendingSpawnGroup = 0; }
    int getSelectedSpawnGroup() const { return m_selectedSpawnGroup; }
    void clearSelectedSpawnGroup() { m_selectedSpawnGroup = 0; }
    // The selected group becomes the local player's, with the spawn screen's kit.
    void applySpawnSelection();
    // A click at the pointer position (centred menu units); false when refused.
    bool pick(float pointerX, float pointerY);

    // The node's square in the 800 x 600 menu space (top-left origin).
    lumo::Rect placement() const;
    Transform transform(const lumo::Rect& rect) const;
    // A world position as the map sees it (s, t before the centre is taken off).
    void mapPosition(float x, float z, float& u, float& v) const;
    float getBlend() const { return m_blend; }
    float getRotation() const { return m_rotation; }
    float getZoom() const { return m_zoom; }
    bool isBlinkOn() const { return m_blinkPhase; }
    // The sonar's sweep: radians per draw (its contacts fade over pi / speed draws).
    void setSonarRotationSpeed(float speed) { m_sonarSpeed = speed, m_sonarFadeStep = speed / 3.14159265f; }
    float getSonarAngle() const { return m_sonarAngle; }
    // The object id of the artillery call announced last (0 none).
    int getAnnouncedArtilleryCall() const { return m_announcedCall; }
    // The bearing of an offset (dx, dz) on the ground, 0 to 2 pi, as the
    // sonar's sweep and the artillery bar measure it; 0 on an axis.
    static float groundBearing(float dx, float dz);

    // The framework's operations: the node draws at its own placement.
    bool draw(lumo::System* system, lumo::NodeState* state, lumo::Rect* area, lumo::Rect* clip,
              lumo::EffectLink* link) override;
    bool onButtonPress(lumo::System* system, lumo::Rect* rect, lumo::NodeState* state, int button, int inputIndex,
                       int repeat) override;

private:
    struct Marker {
        int playerId;
        int periods;
    };
    // A picture by name, looked up once; a missing one is warned about once.
    lumo::MenuTexture* texture(const std::string& name);
    void add(int layer, Item item, bool rotated, float forwardX, float forwardZ);
    void gatherPlayers(const struct MenuPlayer& local);
    void gatherVehicles(const struct MenuPlayer& local);
    void gatherControlPoints(const struct MenuPlayer& local);
    void gatherObjectives();
    void gatherSupplyDepots(const struct MenuPlayer& local);
    void gatherFlags(const struct MenuPlayer& local);
    void drawSonar(lumo::System* system, const Transform& t, const struct MenuPlayer& local);
    void gatherArtillery(const struct MenuPlayer& local);
    // The own ring's shrink and the HUD's warning while the player is outside the combat area.
    void desertion(const struct MenuPlayer& local, Item& ring);
    // A map tool tip while the condition holds, hidden in the first draw it no longer does.
    void tipWhile(int id, const char* key, float seconds, bool condition);
    // The big map's limits apply unless unclamped; the own layer's also on the minimap.
    void drawItem(lumo::System* system, const Transform& t, const Item& item, bool clampOwn,
                  bool clamped = true) const;
    void drawBackground(lumo::System* system, const Transform& t, lumo::Rect* clip) const;
    void clampIcon(float& s, float& t, bool own, bool clamped) const;
    Colour teamColour(int team, int playerId) const;

    TextureSource m_source;
    IMenuGame& m_game;
    MapNodeHooks m_hooks;
    std::set<std::string> m_warned;
    std::vector<std::pair<std::string, lumo::MenuTexture*>> m_textures;
    lumo::MenuTexture* m_map = nullptr;
    lumo::MenuTexture* m_flags[2] = {};
    lumo::MenuTexture* m_controlPoints[2] = {};
    lumo::MenuTexture* m_baseControlPoints[2] = {};

    int m_playerId = -1;
    bool m_bigMap = false;
    bool m_interactive = false;
    bool m_debugMap = false;
    float m_blend = 0;
    float m_zoom = 0, m_targetZoom = 0;
    float m_visibility = 1, m_targetVisibility = 1;
    float m_opacity = 1;
    bool m_staticMinimap = false;
    float m_viewU = 0, m_viewV = 0, m_heading = 0, m_rotation = 0;
    // Centre v and u ranges, own icon range.
    float m_centreV[2] = {-0.85f, -0.14f}, m_centreU[2] = {0.14f, 0.86f}, m_ownRange[2] = {-0.14f, 0.14f};
    float m_blinkOn = 0.5f, m_blinkPeriod = 1.0f, m_cameraBlinkOn = 0.5f, m_cameraBlinkPeriod = 1.0f;
    float m_blinkClock = 0, m_cameraBlinkClock = 0;
    bool m_blinkPhase = false;
    std::vector<Marker> m_markers;
    int m_selectedSpawnGroup = 0, m_pendingSpawnGroup = 0;
    std::array<bool, c_tipCount> m_tipShown{};
    struct SonarContact {
        int objectId;
        float fade;
    };
    float m_sonarAngle = 0, m_sonarSpeed = 0.05f, m_sonarFadeStep = 0.05f / 3.14159265f;
    std::vector<SonarContact> m_sonarContacts;
    int m_announcedCall = 0;
    // The square of the draw in progress: icons past it are cut off there, as the map's tiles are.
    lumo::Rect m_drawRect;
    // The layers of the draw in progress.
    std::array<std::vector<Item>, c_layerCount> m_layers;
};

} // namespace tovi::tw

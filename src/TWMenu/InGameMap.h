/*
 * InGameMap: the in-game component that holds the map node. It makes the
 * node over the System's pictures and registers it at "InGameMap/MenuMapNode",
 * where the in-game menu file links it into the HUD and the spawn screen;
 * the System owns the node from then on.
 *
 *     InGameMap map(game, hooks);
 *     map.attach(system, menu); map.registerData();
 *     map.node().update(dt);
 *
 * Main thread only.
 */
#pragma once

#include <memory>
#include <string>

#include "TWMenu/MenuComponent.h"
#include "TWMenu/MenuMapNode.h"

namespace tovi::tw {

class InGameMap : public MenuComponent {
public:
    InGameMap(IMenuGame& game, MapNodeHooks hooks);
    ~InGameMap() override;

    bool registerData() override;
    bool registerActions() override { return true; }

    MenuMapNode& node() { return *m_node; }
    // The HUD's map step of one frame, in the node's order: the local
    // player's place and heading (from the camera's forward x and z), the
    // spawn screen, the map key and the minimap option; the level's map
    // picture ("Textures/InGameMap.tga" of its folder) when the level changed.
    void feed(float dt, bool spawnShown, bool mapKeyHeld, bool minimapOn, int zoomLevel, float forwardX,
              float forwardZ);
    // The level's map picture, taken again when the game's level changed.
    void followLevel();

private:
    IMenuGame& m_game;
    std::string m_levelPath;
    std::unique_ptr<MenuMapNode> m_owned;
    MenuMapNode* m_node = nullptr;
};

} // namespace tovi::tw

/*
 * Feeds the map node with one frame's HUD state. The constructor makes the node, registerData()
 * hands it to the System, and feed() first takes a changed level's picture, then sets player,
 * view, zoom and visibility before the node updates, so that the update works on this frame's
 * values.
 */
#include "TWMenu/InGameMap.h"

#include <cmath>

#include "TWMenu/MenuGame.h"
#include "TwLumo/System.h"

namespace tovi::tw {

// The pictures are the System's, asked for when the node needs them.
InGameMap::InGameMap(IMenuGame& game, MapNodeHooks hooks)
    : m_game(game), m_owned(std::make_unique<MenuMapNode>(
          [this](const std::string& name) { return m_system != nullptr ? m_system->getPicture(name.c_str()) : nullptr; },
          game, std::move(hooks)))
{
    m_node = m_owned.get();
}

InGameMap::~InGameMap() = default;

bool InGameMap::registerData()
{
    // Ownership passes on only once registration succeeded; m_node stays valid either way.
    if (m_system != nullptr && m_owned && m_system->registerObject(m_node, MenuMapNode::c_path) != nullptr)
        m_owned.release();
    return true;
}

void InGameMap::followLevel()
{
    const std::string level = m_game.getLevelPath();
    if (level == m_levelPath || m_system == nullptr)
        return;
    m_levelPath = level;
    // The menus' pictures lie two folders below the game's root.
    m_node->setMapTexture([this](const std::string& name) { return m_system->getPicture(name.c_str()); },
                          level.empty() ? std::string() : "../../" + level + "Textures/InGameMap.tga");
}

void InGameMap::feed(float dt, bool spawnShown, bool mapKeyHeld, bool minimapOn, int zoomLevel, float forwardX,
                     float forwardZ)
{
    followLevel();
    MenuPlayer local;
    const bool hasLocal = m_game.getLocalPlayer(local);
    float u = 0, v = 0;
    if (hasLocal)
        m_node->mapPosition(local.x, local.z, u, v);
    m_node->setPlayerId(hasLocal ? local.id : -1);
    m_node->setInteractive(spawnShown);
    // Heading 0 looks along +z; forward (1, 0) gives pi/2.
    m_node->setView(u, v, std::atan2(forwardX, forwardZ));
    m_node->setZoomLevel(zoomLevel);
    m_node->setTargetVisibility(mapKeyHeld || minimapOn || spawnShown ? 1.0f : 0.0f);
    // The big map is off in one case: the minimap option alone, without map key or spawn screen.
    m_node->setBigMap(!(!mapKeyHeld && minimapOn && !spawnShown));
    m_node->update(dt);
}

} // namespace tovi::tw

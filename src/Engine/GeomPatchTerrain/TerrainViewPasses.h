/*
 * The land and water passes of a terrain. A terrain holds one while it lives
 * and draws only while it is the world's terrain (geom::terrainBase), so a
 * level's terrain that outlasts the next one's start draws no more:
 *
 *     TerrainViewPasses m_viewPasses{*this};
 */
#pragma once

#include "Engine/Geom/ITerrain.h"
#include "Engine/Rend/ViewPass.h"

namespace tovi::kov2::geom {

class TerrainViewPasses {
public:
    explicit TerrainViewPasses(ITerrain& terrain, rend::ViewPassRegistry& registry = rend::viewPasses())
        : m_terrain(terrain),
          m_land(rend::ViewSlot::TerrainLand, [this](const rend::ViewPassFrame& frame) { drawLand(frame); }, registry),
          m_water(
              rend::ViewSlot::Water,
              [this](const rend::ViewPassFrame& frame) {
                  if (frame.drawTerrain && terrainBase == &m_terrain)
                      m_terrain.drawWater(frame.view, 0);
              },
              registry)
    {
    }
    TerrainViewPasses(const TerrainViewPasses&) = delete;
    TerrainViewPasses& operator=(const TerrainViewPasses&) = delete;

private:
    void drawLand(const rend::ViewPassFrame& frame)
    {
        if (!frame.drawTerrain || terrainBase != &m_terrain)
            return;
        // The terrain takes the sun once, before its first draw: the sun
        // light's direction reversed, pointing at the sun.
        if (!m_sunSet) {
            m_terrain.setLightDirection(frame.sunDirection * -1.0f);
            m_sunSet = true;
        }
        m_terrain.drawLand(frame.view);
    }

    ITerrain& m_terrain;
    bool m_sunSet = false;
    rend::ViewPassRegistration m_land;
    rend::ViewPassRegistration m_water;
};

} // namespace tovi::kov2::geom

/*
 * Menu pictures: one MenuTexture record per picture name, its texture loaded
 * through the texture manager when first needed, with the part of the
 * texture the picture covers (uMax, vMax). Whatever the menus show reaches
 * the screen as screen quads through drawTexturedQuad or a record's
 * drawQuad, which hand them to the process-wide QuadBatch.
 *
 *     MenuTexture* title = MenuTexture::create("title.tga", "Menu/Texture/", true);   // not loaded yet
 *     drawTexturedQuad(title, &quad);      // loads it, batches the quad over the whole picture
 *     delete title;                        // and every record chained behind it
 *
 * A record's owner (the engine System, a font) keeps it; releaseTexture drops
 * the texture and keeps the sizes, and the next draw loads it again.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/RefPtr.h"
#include "TwLumo/Lumo.h"
#include "TwLumo/Quad.h"

namespace tovi::kov2::rend {
class ITexture;
}

namespace tovi::kov2::menu {

// Where the menu back end's messages come from.
extern const char* const c_menuTextureSource;

class MenuTexture : public lumo::MenuTexture {
public:
    // Null for a null or empty name. Deferred: returned unloaded; otherwise
    // loaded now, and null (nothing kept) when the load fails.
    static MenuTexture* create(const char* name, const char* folder, bool deferred);

    // Destroys the records chained behind it first, then drops its texture.
    ~MenuTexture() override;
    MenuTexture(const MenuTexture&) = delete;
    MenuTexture& operator=(const MenuTexture&) = delete;

    // The first load, which reads the sizes; false when no texture came.
    bool load();
    // Loads the texture when it is missing (the first load while needsLoad,
    // else again by path with the first load's settings, keeping the sizes).
    void ensureLoaded();
    // Drops the texture reference; the result of its release, 0 for none.
    int releaseTexture();
    // Batches the quad with these texture coordinates; always true.
    bool drawQuad(const lumo::Quad& quad, float tu0, float tv0, float tu1, float tv1);

    rend::ITexture* getTexture() const { return texture.get(); }

    bool isVideo = false;
    uint32_t tag = 0;
    std::string path;
    RefPtr<rend::ITexture> texture;
    std::string name;
    float uMax = 0;
    float vMax = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    // uMax and vMax are in texels.
    bool unnormalised = false;
    bool needsLoad = true;
    // Colour from the vertices, alpha from the texture (fonts).
    bool alphaMask = false;
    MenuTexture* next = nullptr;

private:
    MenuTexture(const char* name, const char* folder);
    // The texture by path with the manager's mipmaps off and sides rounded
    // up to powers of two, its settings put back after.
    rend::ITexture* loadByPath() const;
};

// Batches the quad over the texture's picture (0, 0)-(uMax, vMax), or
// untextured for a null texture; always true.
bool drawTexturedQuad(MenuTexture* texture, const lumo::Quad& quad);

} // namespace tovi::kov2::menu

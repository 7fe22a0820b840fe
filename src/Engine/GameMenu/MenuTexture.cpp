/*
 * Turns a picture's name into a loaded texture and works out how much of that texture the picture
 * fills. The first load goes through load, which records sizes and texture limits. Later loads go
 * through ensureLoaded, which fetches only the texture and relies on those stored numbers. Drawing
 * passes the record to the shared QuadBatch, which calls ensureLoaded when it sets its states.
 */
#include "Engine/GameMenu/MenuTexture.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/GameMenu/QuadBatch.h"
#include "Engine/Rend/IBinkTexture.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureDesc.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::menu {

const char* const c_menuTextureSource = "Engine\\GameMenu\\Texture";

namespace {
namespace menuTextureLocal {

// Loads into a texture whose sides are rounded up to powers of two.
constexpr int32_t c_nonPow2RoundUp = 4;

// Set while a load runs: a load that starts inside another is a fault.
bool s_loading = false;

} // namespace menuTextureLocal
} // namespace

using namespace menuTextureLocal;

// Folder and name are joined as they are, so the folder must end with its own separator:
// "Menu/Texture/" and "title.tga" give "Menu/Texture/title.tga".
MenuTexture::MenuTexture(const char* name_, const char* folder) : path(std::string(folder) + name_), name(name_) {}

MenuTexture::~MenuTexture()
{
    // The chain goes first, one record at a time: a long picture list
    // would otherwise recurse as deep as it is long.
    MenuTexture* rest = next;
    next = nullptr;
    while (rest != nullptr) {
        MenuTexture* following = rest->next;
        // Unlinked before the delete, so that its destructor finds no chain; otherwise it would
        // also delete the records this loop still has to visit.
        rest->next = nullptr;
        delete rest;
        rest = following;
    }
}

MenuTexture* MenuTexture::create(const char* name, const char* folder, bool deferred)
{
    if (name == nullptr || name[0] == 0)
        return nullptr;
    auto* record = new MenuTexture(name, folder != nullptr ? folder : "");
    if (!deferred && !record->load()) {
        delete record;
        return nullptr;
    }
    return record;
}

rend::ITexture* MenuTexture::loadByPath() const
{
    rend::ITextureManager* manager = rend::textureManager;
    if (manager == nullptr)
        return nullptr;
    // These settings belong to the manager and would affect other textures too, so they are saved
    // here and put back right after the one request.
    bool mipmaps = manager->getMipmaps();
    int32_t nonPow2Mode = manager->getNonPow2Mode();
    manager->setMipmaps(false);
    manager->setNonPow2Mode(c_nonPow2RoundUp);
    rend::ITexture* loaded = manager->getTexture(path);
    manager->setMipmaps(mipmaps);
    manager->setNonPow2Mode(nonPow2Mode);
    return loaded;
}

bool MenuTexture::load()
{
    if (s_loading) {
        DebugMessage(DTDebug, c_menuTextureSource, __LINE__)
            << path << " called again error, this is a nasty bug the we need to sort out...";
        s_loading = false;
        return false;
    }
    needsLoad = false;
    // Each exit from here on clears the flag, or the next load of any record would be refused.
    s_loading = true;
    texture.reset(loadByPath());
    if (!texture) {
        s_loading = false;
        return false;
    }
    if (auto* flat = queryInterfaceAs<rend::ITexture2D>(texture.get())) {
        textureWidth = int32_t(flat->getWidth());
        textureHeight = int32_t(flat->getHeight());
        unnormalised = (texture->getFlags() & 0x20) != 0;
    }
    // The picture counts as filling the texture unless the description below gives its size before
    // rounding up.
    imageWidth = textureWidth;
    imageHeight = textureHeight;
    // The manager needs no null check here: without one loadByPath gives no texture, and load has
    // already returned.
    if (rend::ITextureDesc* info = rend::textureManager->getInfo(path)) {
        if (auto* flatInfo = queryInterfaceAs<rend::ITextureDesc2D>(info)) {
            imageWidth = flatInfo->getWidth();
            imageHeight = flatInfo->getHeight();
        }
        info->release();
    }
    if (unnormalised) {
        uMax = float(imageWidth);
        vMax = float(imageHeight);
    } else {
        // A 640 x 480 picture in a 1024 x 512 texture gives uMax 0.625 and vMax 0.9375;
        // unnormalised, the limits are 640 and 480.
        uMax = textureWidth > 0 ? float(imageWidth) / float(textureWidth) : 0.0f;
        vMax = textureHeight > 0 ? float(imageHeight) / float(textureHeight) : 0.0f;
    }
    auto* film = queryInterfaceAs<rend::IBinkTexture>(texture.get());
    isVideo = film != nullptr;
    if (film != nullptr && textureWidth > 0 && textureHeight > 0) {
        uMax = float(film->getFilmWidth()) / float(textureWidth);
        vMax = float(film->getFilmHeight()) / float(textureHeight);
    }
    s_loading = false;
    return true;
}

void MenuTexture::ensureLoaded()
{
    if (texture)
        return;
    if (needsLoad) {
        load();
        return;
    }
    // Only the reference is replaced. A null result leaves the texture missing, so the next call
    // tries again.
    texture.reset(loadByPath());
}

// needsLoad stays as it was, so a record loaded before takes the reload path in ensureLoaded.
int MenuTexture::releaseTexture() { return texture.release(); }

// The batch holds a plain pointer to this record until its quads are drawn, so the record must
// outlive that flush.
bool MenuTexture::drawQuad(const lumo::Quad& quad, float tu0, float tv0, float tu1, float tv1)
{
    QuadBatch::instance().addQuad(this, quad, tu0, tv0, tu1, tv1);
    return true;
}

bool drawTexturedQuad(MenuTexture* texture, const lumo::Quad& quad)
{
    if (texture == nullptr)
        QuadBatch::instance().addQuad(nullptr, quad, 0, 0, 0, 0);
    else
        QuadBatch::instance().addQuad(texture, quad, 0, 0, texture->uMax, texture->vMax);
    return true;
}

} // namespace tovi::kov2::menu

/*
 * Builds lens flare templates from script settings, and the objects that show them. The counts
 * must be set before initLensFlares, which makes the sprites in one list, flares first and coronas
 * behind them; looking a sprite up by index gives null until then. An object borrows pointers to
 * its template's sprites, so a later change to a sprite reaches the objects made before it.
 * Objects with sprites enter the lens flare manager's list on construction and leave it in their
 * destructor.
 */
#include "Engine/WorldObjTemplFx/LensFlare.h"

#include <algorithm>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Rend/IDeviceShader.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::world {

namespace {

const char* const c_templateSource = "Engine\\WorldObjTemplFx\\LensFlareTemplate";
const char* const c_objectSource = "Engine\\WorldObjTemplFx\\LensFlare";
const char* const c_geometrySource = "Engine\\WorldObjTemplFx\\LensFlareGeom";
const char* const c_shaderName = "Shaders/FlareShader";

bool isCount(int32_t count) { return count >= 0 && count <= LensFlareTemplate::c_maxCount; }

} // namespace

// ---- Template ----

IObjectTemplate* LensFlareTemplate::queryImplementation(uint32_t classId)
{
    return classId == c_classId ? this : SimpleObjectTemplate::queryImplementation(classId);
}

IObject* LensFlareTemplate::createObject() { return new LensFlare(this); }

bool LensFlareTemplate::save(IStream*)
{
    DebugMessage(DTWarning, c_templateSource, __LINE__) << "Lensflare makescript not supported!";
    return false;
}

void LensFlareTemplate::setLensFlareCount(int32_t count)
{
    if (count > c_maxFlares)
        DebugMessage(DTAssert, c_templateSource, __LINE__, "n<=20") << "Only 20 flares is allowed!!!!";
    // The first non-zero count sticks: after 3, a call with 5 changes nothing. A count of 0 leaves
    // the choice open.
    if (isCount(count) && m_numFlares == 0)
        m_numFlares = count;
}

void LensFlareTemplate::setCoronaCount(int32_t count)
{
    if (isCount(count) && m_numCoronas <= 0)
        m_numCoronas = count;
}

void LensFlareTemplate::initLensFlares()
{
    if (m_numFlares == 0 && m_numCoronas == 0)
        return;
    m_totSprites = m_numFlares + m_numCoronas;
    m_flareScaleDistance = 15.0f;
    // A second call appends a second set; the commands keep to the first.
    for (int32_t i = 0; i < m_totSprites; ++i) {
        auto sprite = std::make_unique<FlareSprite>();
        sprite->name = "flare" + std::to_string(i);
        // With 3 flares and 2 coronas, sprites 0 to 2 are flares and 3 and 4 are coronas, named
        // flare0 to flare4.
        sprite->isCorona = i >= m_numFlares;
        m_sprites.push_back(std::move(sprite));
    }
}

FlareSprite* LensFlareTemplate::sprite(int32_t index)
{
    // The list size is tested as well as the total, since m_totSprites is a public field and need
    // not match the list.
    if (index < 0 || index >= m_totSprites || static_cast<size_t>(index) >= m_sprites.size())
        return nullptr;
    return m_sprites[static_cast<size_t>(index)].get();
}

FlareSprite* LensFlareTemplate::flare(int32_t index)
{
    return index >= 0 && index < m_numFlares ? sprite(index) : nullptr;
}

FlareSprite* LensFlareTemplate::corona(int32_t index)
{
    return index >= 0 && index < m_numCoronas ? sprite(m_numFlares + index) : nullptr;
}

void LensFlareTemplate::setSpriteTexture(FlareSprite* sprite, const std::string& name)
{
    if (sprite == nullptr || equalsNoCase(name, sprite->name))
        return;
    sprite->name = name;
    // Without graphics nothing draws the sprite: the name alone is kept.
    if (rend::isHeadless() || rend::textureManager == nullptr) {
        // The old texture goes too, so that the new name does not stand beside a texture loaded
        // under another one.
        sprite->texture.release();
        return;
    }
    sprite->texture.assign(rend::textureManager->getTexture("texture/" + name));
}

// ---- Object ----

LensFlare::LensFlare(LensFlareTemplate* objectTemplate) : SimpleObject(objectTemplate)
{
    // Without sprites the object stays out of the manager's list and has no geometry: getGeometry
    // returns null.
    if (objectTemplate->sprites().empty())
        return;
    m_enable = objectTemplate->m_enable;
    m_isSun = objectTemplate->m_isSun;
    setFlags(OFInUpdateList, 0);
    m_numFlares = objectTemplate->m_numFlares;
    m_totSprites = objectTemplate->m_numFlares + objectTemplate->m_numCoronas;
    // The list can be longer than the total: two initLensFlares calls with 5 sprites leave 10, of
    // which the object takes the first 5.
    size_t count = std::min(objectTemplate->sprites().size(), static_cast<size_t>(std::max(m_totSprites, 0)));
    for (size_t i = 0; i < count; ++i)
        m_sprites.push_back(objectTemplate->sprites()[i].get());
    LensFlareManager::instance().add(this);
    m_geometry.assign(new LensFlareGeom(this, m_totSprites));
    if (!m_geometry)
        DebugMessage(DTAssert, c_objectSource, __LINE__, "m_geometry!=0");
}

LensFlare::~LensFlare()
{
    m_geometry.release();
    // The manager holds plain pointers, so the object must leave the list before its memory goes.
    // For an object that never registered this erases nothing.
    LensFlareManager::instance().remove(this);
}

LensFlareGeom::LensFlareGeom(LensFlare* owner, int32_t totSprites)
    : m_owner(owner), m_vertices(static_cast<size_t>(std::max(totSprites, 0)) * 4)
{
    // Without graphics nothing draws the flare: no shader is built.
    if (rend::isHeadless() || rend::renderer == nullptr)
        return;
    m_flareShader = rend::renderer->loadVertexShader(c_shaderName, {c_vertexFormat});
    if (m_flareShader == nullptr)
        DebugMessage(DTError, c_geometrySource, __LINE__) << "Error loading: " << c_shaderName << " vertex shader";
}

LensFlareGeom::~LensFlareGeom()
{
    // Null when there were no graphics or the shader failed to load.
    if (m_flareShader == nullptr)
        return;
    int remaining = m_flareShader->release();
    DebugMessage(DTDebug, c_geometrySource, __LINE__) << "m_flareShader:" << remaining;
}

LensFlareManager& LensFlareManager::instance()
{
    static LensFlareManager manager;
    return manager;
}

void LensFlareManager::remove(LensFlare* flare) { std::erase(m_flares, flare); }

} // namespace tovi::kov2::world

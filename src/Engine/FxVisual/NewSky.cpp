/*
 * Builds the sky, moves it with the camera and draws it behind the scene. initSky makes the box
 * geometry and a private view, and addCloud and the setters then shape a list of layers in which
 * m_current marks the one removal acts on. Each frame moveClouds shifts the layers' texture
 * matrices, and render copies the caller's camera into the private view, moves the sun object and
 * draws box and clouds at a fixed depth. buildScript turns the same state back into commands.
 * initSky sets the cloud heights to their defaults, so the height setters belong after it, and
 * after closeSky nothing is drawn until initSky runs again.
 */
#include "Engine/FxVisual/NewSky.h"

#include <cmath>
#include <cstdlib>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Geom/IGeometryTemplate.h"
#include "Engine/Geom/IStandardMeshRenderer.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Engine/World/IGeometryInstance.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplFx/LensFlare.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::fx {

namespace {

const char* const c_newSkySource = "Engine\\FxVisual\\NewSky";
const char* const c_renderViewClass = "tovi.kov2.rend.RenderView.Standard";
// The private view has its own wide range, so the far plane of the scene's view doesn't cut the
// sky, whose top layer lies 2500 units overhead by default. The coarse depth precision of such a
// range costs nothing here, since render maps every sky depth to 1.
constexpr float c_skyNear = 0.1f;
constexpr float c_skyFar = 40000.0f;
// The sun object is marked dynamic.
constexpr uint32_t c_sunFlags = 0x8;
// Multiplied by the sun direction as stored, which need not have length 1. A direction of
// 0/0.8/0.6 puts the sun object 3276.8 units above the eye and 2457.6 along z.
constexpr float c_sunDistance = 4096.0f;
constexpr float c_cloudWidening = 20.0f;
constexpr uint32_t c_compareLessEqual = 4;
constexpr uint32_t c_compareGreater = 5;
constexpr uint32_t c_fogLinear = 3;
constexpr float c_cloudFogStart = 500.0f;
constexpr float c_cloudFogEnd = 1000.0f;
constexpr uint32_t c_cloudFogColour = 0xFFFFFFFFu;
// Three components of the texture coordinates go through the texture matrix.
constexpr uint32_t c_textureTransformCount3 = 3;
constexpr uint32_t c_addressClamp = 3;

geom::IGeometryInstance* geometryOf(IBase* base)
{
    return base != nullptr ? static_cast<geom::IGeometryInstance*>(base->queryInterface(geom::IGeometryInstance::c_iid))
                           : nullptr;
}

// The sky lies at the far plane (the depth range the caller sets) and is
// drawn after the opaque world: the depth test keeps it off the pixels the
// world covers, which it would only shade for nothing.
void testDepthBehindTheWorld()
{
    using rend::States;
    States::setDepthBufferMode(1);
    States::setDepthWriteEnable(false);
    // Equality has to pass: with render's depth range every sky pixel has depth 1 exactly, and a
    // plain "less" would reject it against a depth buffer cleared to 1.
    States::setDepthFunc(c_compareLessEqual);
}

// One geometry drawn at once with the view between the mesh renderer's
// brackets; texturesOnly keeps the states in force but for the texture.
void drawDirect(IBase* base, const Mat4* world, rend::IRenderView* view, bool texturesOnly)
{
    geom::IGeometryInstance* geometry = geometryOf(base);
    if (geometry == nullptr)
        return;
    // The geometry gets the address of the matrix, not its values, so the matrix has to outlive
    // this call. Both callers pass a matrix held in a member, not a local one.
    geometry->setTransform(world);
    if (geom::standardMeshRenderer != nullptr)
        geom::standardMeshRenderer->beginDirectDraw(view, texturesOnly);
    geometry->render(view, nullptr);
    if (geom::standardMeshRenderer != nullptr)
        geom::standardMeshRenderer->endDirectDraw();
}

// A new geometry of the named template; null (and the Warning) without one.
IBase* createSkyGeometry(const char* templateName)
{
    // A missing manager and an unknown template name end alike, with the warning and null. initSky
    // then stops without a sky box, while addCloud keeps a layer without geometry that
    // renderClouds passes over.
    geom::IGeometryTemplate* geometryTemplate =
        geom::geometryTemplateManager != nullptr ? geom::geometryTemplateManager->getTemplate(templateName) : nullptr;
    if (geometryTemplate == nullptr) {
        DebugMessage(DTWarning, c_newSkySource, __LINE__) << "Couldn't find sky geometry template!";
        return nullptr;
    }
    return geometryTemplate->createGeometry();
}

void number(std::string& out, float value) { formatConsoleFloat(out, value); }

// Looks the object up anew on each call, so an object the world has destroyed gives null and not a
// stale pointer. Id 0 stands for "none", and an object still in the map but no longer active
// counts as gone too.
world::IObject* findObject(uint32_t id)
{
    if (id == 0 || world::objectManager == nullptr)
        return nullptr;
    world::ObjectMap& objects = world::objectManager->getAllObjects();
    auto it = objects.find(id);
    return it != objects.end() && (it->second->getFlags() & world::OFIsActive) != 0 ? it->second : nullptr;
}

} // namespace

// Rebuilds the matrix from identity, which also drops the texture position and whatever moveClouds
// has added. To have both, set the scale first and the position after it.
void CloudLayer::setTextureScale(float scale)
{
    textureScale = scale;
    textureMatrix = Mat4::identity();
    textureMatrix.scaleUniform(scale);
}

// Replaces the position and with it the scroll gathered so far; the scale on the diagonal stays.
void CloudLayer::setTexturePosition(float u, float v)
{
    textureMatrix.m[2][0] = u;
    textureMatrix.m[2][1] = v;
}

NewSky::NewSky() = default;

NewSky::~NewSky() = default;

// Index 0 is the newest layer, so the distance is counted from the back of the list. With three
// layers, a top of 2500 and a distance of 333, index 2 gets 2500, index 1 gets 2167 and index 0
// gets 1834, the same heights addCloud gives them one by one.
void NewSky::assignHeights()
{
    // The oldest layer is at the top height, each newer one a distance lower.
    size_t count = m_layers.size();
    for (size_t i = 0; i < count; ++i)
        m_layers[i]->height = m_topCloudHeight - static_cast<float>(count - 1 - i) * m_cloudLayerDistance;
}

void NewSky::initSky()
{
    m_initialised = true;
    m_topCloudHeight = c_topCloudHeight;
    m_cloudLayerDistance = c_cloudLayerDistance;
    IBase* skyBox = createSkyGeometry("SkyBox");
    // The sky counts as initialised even without its box, so buildScript still works; the view and
    // the face textures are not set up, and render returns early.
    if (skyBox == nullptr)
        return;
    m_skyBox.assign(skyBox);
    // A view left from an earlier initSky is used again; closeSky is what releases it.
    if (!m_skyView && classManager != nullptr)
        m_skyView.assign(static_cast<rend::IRenderView*>(
            classManager->createInstanceByName(c_renderViewClass, rend::IRenderView::c_iid, nullptr)));
    if (m_skyView) {
        // These are starting values only: render compares field of view and aspect with the
        // caller's view on each call and takes over any change.
        if (rend::renderView != nullptr) {
            m_skyView->setFov(rend::renderView->getFov());
            m_skyView->setAspect(rend::renderView->getAspect());
        }
        m_skyView->setNear(c_skyNear);
        m_skyView->setFar(c_skyFar);
    }
    loadFaceTextures();
}

void NewSky::loadFaceTextures()
{
    for (size_t i = 0; i < m_faceTextureNames.size(); ++i) {
        // Released before the tests below, so a slot whose name has become empty doesn't keep the
        // texture of an earlier load.
        m_faceTextures[i].release();
        // Without graphics nothing draws the sky box.
        if (m_faceTextureNames[i].empty() || rend::isHeadless() || rend::textureManager == nullptr)
            continue;
        m_faceTextures[i].assign(rend::textureManager->getTexture(m_faceTextureNames[i]));
    }
}

void NewSky::addCloud()
{
    auto layer = std::make_unique<CloudLayer>();
    // The count before the insertion is the number of layers above the new one: the first layer
    // gets the top height, the second one distance less.
    layer->height = m_topCloudHeight - static_cast<float>(m_layers.size()) * m_cloudLayerDistance;
    layer->name = "cloud_" + std::to_string(m_layers.size());
    layer->geometry.assign(createSkyGeometry("Cloud"));
    // The raw pointer is taken before the move and stays good afterwards: the layer itself is on
    // the heap, and shifting the vector moves only the owning pointers.
    m_current = layer.get();
    m_layers.insert(m_layers.begin(), std::move(layer));
}

void NewSky::removeCloud()
{
    if (m_current == nullptr)
        return;
    // This destroys the layer m_current points to, so the next statement must give it a new value
    // before anything reads through it. With layers c, b, a and b current, c and a stay and c
    // becomes current.
    std::erase_if(m_layers, [this](const std::unique_ptr<CloudLayer>& layer) { return layer.get() == m_current; });
    m_current = m_layers.empty() ? nullptr : m_layers.front().get();
}

void NewSky::removeAll()
{
    // Ends because m_current is null exactly when the list is empty: addCloud and
    // selectCloudByName point it at a layer in the list, and removeCloud at the front one or null.
    while (m_current != nullptr)
        removeCloud();
}

void NewSky::closeSky()
{
    removeAll();
    // The object is found through m_sunId, so it has to be taken out of the world before the id is
    // cleared.
    if (world::IObject* sun = getSunObject())
        sun->removeFromWorld();
    m_sunId = 0;
    m_cloudFog = 0;
    m_initialised = false;
    m_skyBox.release();
    m_skyView.release();
}

void NewSky::setCloudLayerDistance(float distance)
{
    m_cloudLayerDistance = distance;
    // Recomputes the height of every layer, so a height given to a single layer before this call
    // is lost. The same holds for setTopCloudHeight.
    assignHeights();
}

void NewSky::setTopCloudHeight(float height)
{
    m_topCloudHeight = height;
    assignHeights();
}

void NewSky::setRandomTexturePositions(float amount)
{
    m_randomTexturePosition = amount;
    for (const std::unique_ptr<CloudLayer>& layer : m_layers) {
        // Two statements fix the order of the draws; as arguments of one call they could be
        // evaluated either way round. With amount 2, a draw of 1500 gives 2 x 500 x 0.001 = 1.0,
        // and the result stays below the amount when that is positive.
        int r1 = std::rand();
        int r2 = std::rand();
        layer->setTexturePosition(amount * static_cast<float>(r1 % 1000) * 0.001f,
                                  amount * static_cast<float>(r2 % 1000) * 0.001f);
    }
}

void NewSky::selectCloudByName(const std::string& name)
{
    for (const std::unique_ptr<CloudLayer>& layer : m_layers) {
        if (layer->name == name) {
            m_current = layer.get();
            return;
        }
    }
}

world::IObject* NewSky::getSunObject() const { return findObject(m_sunId); }

// An unknown name leaves the present sun as it is. Otherwise the new object takes its place, after
// a warning if the old one is still active in the world.
void NewSky::setSun(const std::string& objectName)
{
    world::IObject* object =
        world::objectManager != nullptr ? world::objectManager->getObjectByName(objectName) : nullptr;
    if (object == nullptr) {
        DebugMessage(DTWarning, c_newSkySource, __LINE__) << "WARNING:could't find object '" << objectName << "'";
        return;
    }
    if (getSunObject() != nullptr)
        DebugMessage(DTWarning, c_newSkySource, __LINE__) << "WARNING:There is already an old sun ,overiding it";
    m_sunId = object->getId();
    object->setFlags(c_sunFlags, 0);
    // Kept beside the id because scripts name the sun: buildScript writes this name, while the
    // lookups at run time use the id.
    m_sunName = objectName;
    // Only lens flares know whether they are the sun.
    world::IObjectTemplate* objectTemplate = object->getTemplate();
    if (auto* flare = dynamic_cast<world::LensFlareTemplate*>(objectTemplate))
        flare->m_isSun = true;
}

void NewSky::setSunLightDirectionFromCamera()
{
    world::IObject* camera = world::objectManager != nullptr ? world::objectManager->getCamera() : nullptr;
    if (camera != nullptr)
        setSunLightDirection(camera->getAbsoluteMatrix().getRow(2));
}

// Two forms of the direction are kept. The sky stores the vector as given, for the sun's position
// and the script, and the world gets it at length 1: 0/3/4 is stored unchanged and passed on as
// 0/0.6/0.8. For a zero or non-finite length the world keeps its earlier direction, since the
// division would give no usable one.
void NewSky::setSunLightDirection(const Vec3& direction)
{
    m_sunLightDirection = direction;
    // The world keeps the normalised direction towards the sun; a zero vector has none.
    float length = direction.length();
    if (length > 0.0f && std::isfinite(length))
        world::setSunDirection(direction / length);
}

void NewSky::setSkyTextures(const std::array<std::string, 6>& names) { m_faceTextureNames = names; }

// The shift follows the time passed and not the number of frames: a speed of 0.02 adds 0.01 over
// half a second, whether in one call or in ten.
void NewSky::moveClouds(float seconds)
{
    for (const std::unique_ptr<CloudLayer>& layer : m_layers) {
        layer->textureMatrix.m[2][0] += seconds * layer->speed.x;
        layer->textureMatrix.m[2][1] += seconds * layer->speed.y;
        layer->textureMatrix.m[2][2] += seconds * layer->speed.z;
    }
}

void NewSky::render(rend::IRenderView* view)
{
    if (view == nullptr)
        view = rend::renderView;
    if (!m_skyBox || !m_skyView || view == nullptr || view->getCameraMatrix() == nullptr)
        return;
    const Mat4& camera = *view->getCameraMatrix();
    m_skyView->setCameraMatrix(camera);
    // The setters run only on a change, so an unchanged view costs two comparisons a frame.
    if (view->getFov() != m_skyView->getFov() || view->getAspect() != m_skyView->getAspect()) {
        m_skyView->setFov(view->getFov());
        m_skyView->setAspect(view->getAspect());
    }
    const Vec3 eye = camera.getTranslation();
    // Done before the test for a render-state frame, so the sun object follows the camera even
    // when nothing can be drawn. Moving with the eye keeps it in the same direction however far
    // the camera travels.
    if (world::IObject* sun = getSunObject())
        sun->setAbsolutePosition(eye + m_sunLightDirection * c_sunDistance);
    // Without a render-state frame (no device) there is nothing to draw into.
    if (rend::States::getStackDepth() == 0)
        return;
    float farZ = 1.0f, nearZ = 0.0f;
    if (rend::renderer != nullptr) {
        rend::renderer->getDepthRange(&farZ, &nearZ);
        // Near and far both at 1 put all sky pixels on the far plane, whatever their distance in
        // the sky view. The old range is read first and set again after the clouds; otherwise all
        // that is drawn later would land on that plane too.
        rend::renderer->setDepthRange(1.0f, 1.0f);
    }
    renderSkyBox();
    renderClouds();
    if (rend::renderer != nullptr)
        rend::renderer->setDepthRange(nearZ, farZ);
}

void NewSky::renderSkyBox()
{
    using rend::States;
    m_skyBoxMatrix.setIdentity();
    m_skyBoxMatrix.setRotationY(m_rotationAngle);
    // The translation is written last, into a matrix that holds only the rotation, so the box
    // turns about its own centre and that centre stays with the camera, raised by the height
    // offset.
    m_skyBoxMatrix.setRow(3, m_skyView->getCameraMatrix()->getTranslation() + Vec3(0.0f, m_skyHeightOffset, 0.0f));
    States::pushStates();
    States::setLightingEnable(false);
    States::setProjectionMatrix(*m_skyView->getProjectionMatrix());
    testDepthBehindTheWorld();
    // Each face samples its own texture up to its edge: wrapped sampling
    // blends in the opposite edge's texels, and the faces' seams show.
    States::setTextureAddressMode(0, c_addressClamp, c_addressClamp, c_addressClamp);
    drawDirect(m_skyBox.get(), &m_skyBoxMatrix, m_skyView.get(), false);
    States::popStates();
}

// The outer push holds the states the layers share, and the inner one holds blending, texture
// matrix and world matrix, so that no layer's settings reach the next layer or the scene.
void NewSky::renderClouds()
{
    using rend::States;
    const Mat4& projection = *m_skyView->getProjectionMatrix();
    const Vec3 eye = m_skyView->getCameraMatrix()->getTranslation();
    States::pushStates();
    States::setProjectionMatrix(projection);
    testDepthBehindTheWorld();
    States::setAlphaBlendEnable(true);
    States::setAlphaTestEnable(true);
    // Drops the pixels whose alpha is 0, which would add nothing under the default blending.
    States::setAlphaFunc(c_compareGreater, 0);
    States::setFogEnable(true);
    States::setFogMode(c_fogLinear, true);
    States::setFogStart(c_cloudFogStart);
    States::setFogEnd(c_cloudFogEnd);
    States::setFogColor(c_cloudFogColour);
    for (const std::unique_ptr<CloudLayer>& layer : m_layers) {
        if (!layer->geometry)
            continue;
        // Flattened onto a plane and widened, at the layer's height over the camera.
        layer->worldMatrix = Mat4::identity();
        layer->worldMatrix.scale(Vec3(c_cloudWidening, 0.0f, c_cloudWidening));
        // Replaces the translation after the scaling, so the height is not flattened with the
        // geometry. With the eye at y = 100 and a layer height of 2500 the plane lies at y = 2600;
        // it rises and falls with the camera and can't be reached.
        layer->worldMatrix.setRow(3, eye + Vec3(0.0f, layer->height, 0.0f));
        States::pushStates();
        States::setProjectionMatrix(projection);
        testDepthBehindTheWorld();
        States::setBlendMode(static_cast<uint32_t>(layer->sourceBlend), static_cast<uint32_t>(layer->destinationBlend));
        States::setTextureMatrix(0, layer->textureMatrix);
        States::setTextureTransform(0, c_textureTransformCount3);
        States::setWorldMatrix(layer->worldMatrix);
        // The last argument asks the mesh renderer to change only the texture, so the blending and
        // texture transform set above stay in force; the sky box passes false instead.
        drawDirect(layer->geometry.get(), &layer->worldMatrix, m_skyView.get(), true);
        States::popStates();
    }
    States::popStates();
}

bool NewSky::buildScript(std::string& text) const
{
    if (!m_initialised)
        return false;
    // Assigns, so whatever the caller's string held is replaced; the lines below append to it.
    text = "rem\nrem *** Sky ***\nrem\nSky.initSky\n";
    if (!m_textureName.empty())
        text += "Sky.setTexture " + m_textureName + "\n";
    text += "Sky.setRotAngle ";
    number(text, m_rotationAngle);
    text += "\n";
    int j = 0;
    // Runs from the oldest layer to the newest. Sky.addCloud puts each new layer in front, so
    // reading the script back gives the list in the same order.
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it, ++j) {
        const CloudLayer& layer = **it;
        text += "Sky.addCloud\nrem\nrem *** " + std::to_string(j) + ".Cloud '" + layer.name + "' ***\nrem\n";
        text += "Cloud.setName " + layer.name + "\n";
        text += std::string("Cloud.setSrcBlend ") + rend::blendModeName(layer.sourceBlend) + "\n";
        text += std::string("Cloud.setDstBlend ") + rend::blendModeName(layer.destinationBlend) + "\n";
        text += "Cloud.setTexScale\t";
        number(text, layer.textureScale);
        text += "\nCloud.setSpeed ";
        number(text, layer.speed.x);
        text += " ";
        number(text, layer.speed.y);
        text += "\nCloud.setHeight ";
        number(text, layer.height);
        text += "\n";
    }
    if (m_layers.empty())
        return true;
    text += "Sky.changeOfsCloudHeight ";
    number(text, m_topCloudHeight);
    text += "\nSky.changeOfsCloudDist ";
    number(text, m_cloudLayerDistance);
    text += "\nSky.setCloudFog " + std::to_string(m_cloudFog) + "\n";
    if (m_randomTexturePosition != 0.0f) {
        text += "Sky.changeOfsRndTexPos ";
        number(text, m_randomTexturePosition);
        text += "\n";
    }
    if (m_skyHeightOffset != 0.0f) {
        text += "Sky.changeOfsSkyHeight ";
        number(text, m_skyHeightOffset);
        text += "\n";
    }
    // A sun that has been destroyed or is inactive is left out, though m_sunName still holds its
    // name.
    if (getSunObject() != nullptr) {
        text += "Sky.setSun " + m_sunName + "\nSky.setSunLightDirectionVec ";
        ConsoleType<Vec3>::format(text, m_sunLightDirection);
        text += "\n";
    }
    return true;
}

bool NewSky::saveAll(const std::string& fileName) const
{
    std::string text;
    // The file manager is asked only once there is a script, so a failure here leaves an existing
    // file untouched.
    if (!buildScript(text) || io::fileManager == nullptr)
        return false;
    return io::fileManager->writeFile(fileName, text.data(), static_cast<uint32_t>(text.size()), true);
}

NewSky* sky()
{
    // Never destroyed: the world may ask for the sun up to the very end.
    static NewSky* const s_sky = new NewSky();
    return s_sky;
}

} // namespace tovi::kov2::fx

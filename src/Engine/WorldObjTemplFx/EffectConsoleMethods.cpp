// Every binding of the module lives in this one file: their construction
// order is the order of the module's binding list.
#include "Engine/WorldObjTemplFx/EffectConsoleMethods.h"

#include <climits>

#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/World/WorldLookup.h"
#include "Engine/WorldObjTemplFx/EffectBundle.h"
#include "Engine/WorldObjTemplFx/Emitter.h"
#include "Engine/WorldObjTemplFx/LensFlare.h"
#include "Engine/WorldObjTemplFx/Light.h"
#include "Engine/WorldObjTemplFx/MeshParticle.h"
#include "Engine/WorldObjTemplFx/SkidMarkStore.h"
#include "Engine/WorldObjTemplFx/SpriteParticle.h"

namespace tovi::kov2 {

// A static inside the function is made on the first call. The bindings below register while the
// program's statics are being constructed, so the list must exist by then whatever the order of
// the source files.
ConsoleMethodList& worldObjTemplFxConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

using namespace world;

const char* const c_effectConsoleMethodsSource = "Engine\\WorldObjTemplFx\\EffectConsoleMethods";
// The index argument left out: the bundle's current child.
constexpr int32_t c_currentChild = INT_MIN;

// Short form for the bindings below; each of them hands this same list to its helper.
ConsoleMethodList& methods() { return worldObjTemplFxConsoleMethods(); }

// A refused distribution text leaves the property as it was.
void store(RandomDistribution& field, const RandomDistribution& value, const char* name)
{
    // Checked before the assignment, so a property never ends up half changed. If delay holds a
    // constant 2 and the new value isn't finite, it stays 2 and the warning names
    // ObjectTemplate.delay.
    if (!value.isFinite()) {
        DebugMessage(DTWarning, c_effectConsoleMethodsSource, __LINE__) << "ObjectTemplate." << name << ": not a distribution; unchanged";
        return;
    }
    field = value;
}

// Properties on a data member of the active template of class T.
template <class T, class V>
auto member(const char* name, V T::*field)
{
    // What gets bound is the lookup function, not a template, since no template is active yet when
    // the bindings are constructed. The value goes straight into the field with no check, so this
    // helper suits only fields that accept whatever their type can hold.
    return consoleInstanceVariable(methods(), name, &activeTemplateOf<T>, field);
}

// Like member, but the setter goes through store so that a value that isn't finite can't reach the
// template.
template <class T>
auto distribution(const char* name, RandomDistribution T::*field)
{
    // The lambda keeps the bare name pointer for the warning, so the name must outlive the
    // binding; the string literals passed below do.
    return consoleInstanceProperty(
        methods(), name, &activeTemplateOf<T>, [field](T& t) { return t.*field; },
        [field, name](T& t, const RandomDistribution& value) { store(t.*field, value, name); });
}

// Properties on the particle parameters of the active sprite particle template.
template <class V>
auto spriteParameter(const char* name, V geom::ParticleParameters::*field)
{
    // These fields belong to the parameters object inside the template, so a plain pointer to a
    // template member can't reach them and both lambdas go through parameters().
    return consoleInstanceProperty(
        methods(), name, &activeTemplateOf<SpriteParticleTemplate>,
        [field](SpriteParticleTemplate& t) { return t.parameters().*field; },
        [field](SpriteParticleTemplate& t, const V& value) { t.parameters().*field = value; });
}

// Joins the two helpers above: the field is found through parameters(), and the new value must
// pass store.
auto spriteDistribution(const char* name, RandomDistribution geom::ParticleParameters::*field)
{
    return consoleInstanceProperty(
        methods(), name, &activeTemplateOf<SpriteParticleTemplate>,
        [field](SpriteParticleTemplate& t) { return t.parameters().*field; },
        [field, name](SpriteParticleTemplate& t, const RandomDistribution& value) {
            // The warning carries the same name as the console property, so a message about size
            // can come from a mesh particle or a sprite particle template.
            store(t.parameters().*field, value, name);
        });
}

// Turns a left out index into the child added last. INT_MIN stands for "left out" because 0 is a
// real index. A given index passes unchanged, even a bad one, which the template's setters then
// ignore and its getters read as 0. The template argument isn't used, as the current child index
// is static.
int32_t childIndex(EffectBundleTemplate&, int32_t index)
{
    return index == c_currentChild ? BundleTemplate::currentChildIndex() : index;
}

// Lens flare sprite setters: (value, index) on a flare or a corona.
template <class V, class Apply>
auto flareCommand(const char* name, FlareSprite* (LensFlareTemplate::*select)(int32_t), Apply apply)
{
    // The value comes first and the index second on the console line: with arguments 2 and 1, the
    // sprite that select returns for index 1 gets the value 2. One helper serves flares and
    // coronas, which differ only in the select function.
    return consoleInstanceCommand(methods(), name, &activeTemplateOf<LensFlareTemplate>,
                                  [select, apply](LensFlareTemplate& t, const V& value, int index) {
                                      // An index without a sprite gives null, and the line then
                                      // changes nothing and prints no message here.
                                      if (FlareSprite* sprite = (t.*select)(index))
                                          apply(*sprite, value);
                                  });
}

// V is deduced from the field, so the console argument has the field's own type and a new setter
// needs only its name, selector and field.
template <class V>
auto flareField(const char* name, FlareSprite* (LensFlareTemplate::*select)(int32_t), V FlareSprite::*field)
{
    return flareCommand<V>(name, select, [field](FlareSprite& sprite, const V& value) { sprite.*field = value; });
}

auto flareTexture(const char* name, FlareSprite* (LensFlareTemplate::*select)(int32_t))
{
    // A texture is handed to setSpriteTexture instead of being written into a field, so any work
    // tied to a new texture stays in LensFlareTemplate.
    return flareCommand<std::string>(name, select, [](FlareSprite& sprite, const std::string& texture) {
        LensFlareTemplate::setSpriteTexture(&sprite, texture);
    });
}

// One component of the mesh particle's size modifier.
auto sizeModifierAxis(const char* name, float Vec3::*axis)
{
    // Changes one axis and leaves the other two alone: after (1, 1, 1), a sizeModifierY of 2 gives
    // (1, 2, 1).
    return consoleInstanceProperty(
        methods(), name, &activeTemplateOf<ParticleTemplate>,
        [axis](ParticleTemplate& t) { return t.m_sizeModifier.*axis; },
        [axis](ParticleTemplate& t, float v) { t.m_sizeModifier.*axis = v; });
}

// The lens flare geometry of the active object: no lookup finds one.
LensFlareGeom* activeFlareGeometry() { return nullptr; }

// ---- ObjectTemplate: emitters ----

ConsoleObjectScope s_objectTemplateScope("ObjectTemplate", c_fullAccess);
// Statics within one source file are constructed from top to bottom, and the scope object above
// comes before the bindings that belong to it. A binding moved past another scope object would
// land under the wrong console object.
auto s_template = member("template", &EmitterTemplate::m_childTemplateName);
auto s_useCameraOrientation = member("useCameraOrientation", &EmitterTemplate::m_useCameraOrientation);
auto s_looping = member("looping", &EmitterTemplate::m_looping);
// Read by EffectBundle::init, so it has to be set before the bundle's object is initialised; a
// later change doesn't start an existing one.
auto s_startAtCreation = member("startAtCreation", &EmitterTemplate::m_startAtCreation);
auto s_intensityAtSpeed = member("intensityAtSpeed", &EmitterTemplate::m_intensityAtSpeed);
auto s_addEmitterSpeed = member("addEmitterSpeed", &EmitterTemplate::m_addEmitterSpeed);
auto s_emitterSpeedScale = member("emitterSpeedScale", &EmitterTemplate::m_emitterSpeedScale);
// Written through setStartProbability rather than into the field, so the emitter template has the
// last word on what is stored; reading takes the field as it is.
auto s_startProbability = consoleInstanceProperty(
    methods(), "startProbability", &activeTemplateOf<EmitterTemplate>,
    [](EmitterTemplate& t) { return t.m_startProbability; },
    [](EmitterTemplate& t, float p) { t.setStartProbability(p); });
// EffectBundle::init also takes the greatest of these among its child emitters as the template's
// cull distance. A later change reaches that distance only when another object of the bundle is
// initialised.
auto s_lodDistance = member("lodDistance", &EmitterTemplate::m_lodDistance);
auto s_intensityOverTime = member("intensityOverTime", &EmitterTemplate::m_intensityOverTime);
// From here to startRotation the values are random distributions, so each goes through store and
// keeps its old value when the new one is refused.
auto s_delay = distribution("delay", &EmitterTemplate::m_delay);
auto s_emitterTimeToLive = distribution("timeToLive", &EmitterTemplate::m_timeToLive);
auto s_intensity = distribution("intensity", &EmitterTemplate::m_intensity);
// Position, speed and rotation each have three separate distributions, one per axis, so setting
// one axis leaves the other two as they were.
auto s_relativePositionInDof = distribution("relativePositionInDof", &EmitterTemplate::m_relativePositionInDof);
auto s_relativePositionInUp = distribution("relativePositionInUp", &EmitterTemplate::m_relativePositionInUp);
auto s_relativePositionInRight = distribution("relativePositionInRight", &EmitterTemplate::m_relativePositionInRight);
auto s_positionalSpeedInDof = distribution("positionalSpeedInDof", &EmitterTemplate::m_positionalSpeedInDof);
auto s_positionalSpeedInUp = distribution("positionalSpeedInUp", &EmitterTemplate::m_positionalSpeedInUp);
auto s_positionalSpeedInRight = distribution("positionalSpeedInRight", &EmitterTemplate::m_positionalSpeedInRight);
auto s_rotationalSpeedInDof = distribution("rotationalSpeedInDof", &EmitterTemplate::m_rotationalSpeedInDof);
auto s_rotationalSpeedInUp = distribution("rotationalSpeedInUp", &EmitterTemplate::m_rotationalSpeedInUp);
auto s_rotationalSpeedInRight = distribution("rotationalSpeedInRight", &EmitterTemplate::m_rotationalSpeedInRight);
auto s_startRotation = distribution("startRotation", &EmitterTemplate::m_startRotation);
// Plain fields again, written without a check.
auto s_hasOverDamage = member("hasOverDamage", &EmitterTemplate::m_hasOverDamage);
auto s_noPhysics = member("noPhysics", &EmitterTemplate::m_noPhysics);
auto s_showInFirstPerson = member("showInFirstPerson", &EmitterTemplate::m_showInFirstPerson);
auto s_showInThirdPerson = member("showInThirdPerson", &EmitterTemplate::m_showInThirdPerson);
auto s_addChild = member("addChild", &EmitterTemplate::m_addChild);
auto s_moveToWaterSurface = member("moveToWaterSurface", &EmitterTemplate::m_moveToWaterSurface);
// Emitters with this flag still get events from EffectBundle::handleEvent while
// Debug.enableParticles is off; the bundle's other children don't.
auto s_isSpawnEffect = member("isSpawnEffect", &EmitterTemplate::m_isSpawnEffect);

// ---- ObjectTemplate: mesh particles ----

auto s_mesh = consoleInstanceProperty(
    methods(), "mesh", &activeTemplateOf<ParticleTemplate>, [](ParticleTemplate& t) { return t.m_geometryName; },
    [](ParticleTemplate& t, const std::string& name) { t.m_geometryName = "MRMMesh:" + name; });
// Shares its field with mesh, so the later line wins. For a name such as crate, mesh stores
// "MRMMesh:crate" while geometry stores "crate" as given; reading either one returns the whole
// stored text.
auto s_geometry = member("geometry", &ParticleTemplate::m_geometryName);
auto s_meshHasCollisionPhysics = member("hasCollisionPhysics", &ParticleTemplate::m_hasCollisionPhysics);
// Reads true and drops what is written, so the line is accepted for a mesh particle but has no
// effect. Sprite particles have a real field under the same name.
auto s_meshHasResponsePhysics = consoleInstanceProperty(
    methods(), "hasResponsePhysics", &activeTemplateOf<ParticleTemplate>, [](ParticleTemplate&) { return true; },
    [](ParticleTemplate&, bool) {});
// The name timeToLive is bound four times, for emitters, mesh particles, sprite particles and
// effect bundles. Each binding asks for an active template of its own class, which is what keeps
// them apart.
auto s_meshTimeToLive = distribution("timeToLive", &ParticleTemplate::m_timeToLive);
auto s_meshSize = distribution("size", &ParticleTemplate::m_size);
auto s_meshGravityModifier = distribution("gravityModifier", &ParticleTemplate::m_gravityModifier);
auto s_meshDrag = distribution("drag", &ParticleTemplate::m_drag);
// The three axis properties and sizeModifier below write the same vector, so setting the whole
// vector last overwrites the single axes.
auto s_sizeModifierX = sizeModifierAxis("sizeModifierX", &Vec3::x);
auto s_sizeModifierY = sizeModifierAxis("sizeModifierY", &Vec3::y);
auto s_sizeModifierZ = sizeModifierAxis("sizeModifierZ", &Vec3::z);
auto s_sizeModifier = member("sizeModifier", &ParticleTemplate::m_sizeModifier);
// The values over time are written straight to their fields, without the finite check that the
// distributions above get.
auto s_meshSizeOverTime = member("sizeOverTime", &ParticleTemplate::m_sizeOverTime);
auto s_meshGravityModifierOverTime = member("gravityModifierOverTime", &ParticleTemplate::m_gravityModifierOverTime);
auto s_meshDragOverTime = member("dragOverTime", &ParticleTemplate::m_dragOverTime);
auto s_alphaOverTime = member("alphaOverTime", &ParticleTemplate::m_alphaOverTime);

// ---- ObjectTemplate: sprite particles ----

using geom::ParticleParameters;
// Sprite particles reuse many of the mesh particles' names, but keep the values in their
// ParticleParameters, hence the separate helpers.
auto s_spriteHasCollisionPhysics = spriteParameter("hasCollisionPhysics", &ParticleParameters::hasCollisionPhysics);
auto s_spriteHasResponsePhysics = spriteParameter("hasResponsePhysics", &ParticleParameters::hasResponsePhysics);
auto s_spriteTimeToLive = spriteDistribution("timeToLive", &ParticleParameters::timeToLive);
auto s_spriteSize = spriteDistribution("size", &ParticleParameters::size);
auto s_spriteGravityModifier = spriteDistribution("gravityModifier", &ParticleParameters::gravityModifier);
auto s_spriteDrag = spriteDistribution("drag", &ParticleParameters::drag);
auto s_spriteSizeOverTime = spriteParameter("sizeOverTime", &ParticleParameters::sizeOverTime);
auto s_spriteGravityModifierOverTime =
    spriteParameter("gravityModifierOverTime", &ParticleParameters::gravityModifierOverTime);
auto s_spriteDragOverTime = spriteParameter("dragOverTime", &ParticleParameters::dragOverTime);
// The name is read from the particle system but written through the template's setTexture, so the
// template takes part in each change of texture.
auto s_texture = consoleInstanceProperty(
    methods(), "texture", &activeTemplateOf<SpriteParticleTemplate>,
    [](SpriteParticleTemplate& t) { return t.system().getTextureName(); },
    [](SpriteParticleTemplate& t, const std::string& name) { t.setTexture(name); });
// A field of the template itself, unlike its neighbours, which live in the parameters or in the
// particle system.
auto s_useMipMaps = member("useMipMaps", &SpriteParticleTemplate::m_useMipMaps);
auto s_turnsInMovingDirection = spriteParameter("turnsInMovingDirection", &ParticleParameters::turnsInMovingDirection);
// Kept by the particle system behind accessors, so it needs its own pair of lambdas; the blend
// modes and the frame count below are bound the same way.
auto s_useUVRotation = consoleInstanceProperty(
    methods(), "useUVRotation", &activeTemplateOf<SpriteParticleTemplate>,
    [](SpriteParticleTemplate& t) { return t.system().getUseUVRotation(); },
    [](SpriteParticleTemplate& t, bool on) { t.system().setUseUVRotation(on); });
auto s_initRotation = spriteDistribution("initRotation", &ParticleParameters::initRotation);
// Source and destination modes are two independent properties, so a script that wants a certain
// blend has to set both.
auto s_srcBlendMode = consoleInstanceProperty(
    methods(), "srcBlendMode", &activeTemplateOf<SpriteParticleTemplate>,
    [](SpriteParticleTemplate& t) { return t.system().getSrcBlendMode(); },
    [](SpriteParticleTemplate& t, rend::BlendMode mode) { t.system().setSrcBlendMode(mode); });
auto s_destBlendMode = consoleInstanceProperty(
    methods(), "destBlendMode", &activeTemplateOf<SpriteParticleTemplate>,
    [](SpriteParticleTemplate& t) { return t.system().getDestBlendMode(); },
    [](SpriteParticleTemplate& t, rend::BlendMode mode) { t.system().setDestBlendMode(mode); });
auto s_initAnimationFrame = spriteDistribution("initAnimationFrame", &ParticleParameters::initAnimationFrame);
// The console works with int and the system with an unsigned count, so the number has to be 0 or
// more: the cast would turn -1 into 4294967295.
auto s_numAnimationFrames = consoleInstanceProperty(
    methods(), "numAnimationFrames", &activeTemplateOf<SpriteParticleTemplate>,
    [](SpriteParticleTemplate& t) { return static_cast<int>(t.system().getNumAnimationFrames()); },
    [](SpriteParticleTemplate& t, int count) { t.system().setNumAnimationFrames(static_cast<uint32_t>(count)); });
auto s_animationSpeed = spriteDistribution("animationSpeed", &ParticleParameters::animationSpeed);
auto s_animationSpeedOverTime = spriteParameter("animationSpeedOverTime", &ParticleParameters::animationSpeedOverTime);
auto s_xySizeRatioOverTime = spriteParameter("XYSizeRatioOverTime", &ParticleParameters::xySizeRatioOverTime);
auto s_rotationSpeedOverTime = spriteParameter("rotationSpeedOverTime", &ParticleParameters::rotationSpeedOverTime);
auto s_xySizeRatio = spriteDistribution("XYSizeRatio", &ParticleParameters::xySizeRatio);
auto s_rotationSpeed = spriteDistribution("rotationSpeed", &ParticleParameters::rotationSpeed);
auto s_colorRGBAOverTime = spriteParameter("colorRGBAOverTime", &ParticleParameters::colorRGBAOverTime);
auto s_alphaTestRef = spriteDistribution("alphaTestRef", &ParticleParameters::alphaTestRef);
auto s_alphaTestRefOverTime = spriteParameter("alphaTestRefOverTime", &ParticleParameters::alphaTestRefOverTime);
auto s_hasStaticColor = spriteParameter("hasStaticColor", &ParticleParameters::hasStaticColor);

// ---- ObjectTemplate: effect bundles and lights ----

auto s_setStartOnEffects = consoleInstanceCommand(
    methods(), "setStartOnEffects", &activeTemplateOf<EffectBundleTemplate>,
    [](EffectBundleTemplate& t, int mask, int index) { t.setStartOnEffects(mask, childIndex(t, index)); },
    consoleDefaults(c_currentChild));
// Without an index this applies to the child added last, so the line belongs right after that
// child's addTemplate. Masks are sums of the trigger bits: 3 means fire and action. A bit set in
// both masks acts as a start.
auto s_setStopOnEffects = consoleInstanceCommand(
    methods(), "setStopOnEffects", &activeTemplateOf<EffectBundleTemplate>,
    [](EffectBundleTemplate& t, int mask, int index) { t.setStopOnEffects(mask, childIndex(t, index)); },
    consoleDefaults(c_currentChild));
// The index is the only argument here and may be left out as well. A result of 0 means either an
// empty mask or an index without an entry.
auto s_getStartOnEffects = consoleInstanceCommand(
    methods(), "getStartOnEffects", &activeTemplateOf<EffectBundleTemplate>,
    [](EffectBundleTemplate& t, int index) { return t.getStartOnEffects(childIndex(t, index)); },
    consoleDefaults(c_currentChild));
auto s_getStopOnEffects = consoleInstanceCommand(
    methods(), "getStopOnEffects", &activeTemplateOf<EffectBundleTemplate>,
    [](EffectBundleTemplate& t, int index) { return t.getStopOnEffects(childIndex(t, index)); },
    consoleDefaults(c_currentChild));
// Each object draws its life in its constructor, so a change affects only bundles made afterwards.
// A drawn life of 0 or less means the bundle has none and depends on its running emitters.
auto s_bundleTimeToLive = distribution("timeToLive", &EffectBundleTemplate::m_timeToLive);
// Any value of 0 or more turns on the depth band mode, even 0 itself. Set it before objects are
// made, because the constructor uses it to decide whether the bundle joins the update list.
auto s_minDistanceUnderWaterSurface =
    member("minDistanceUnderWaterSurface", &EffectBundleTemplate::m_minDistanceUnderWaterSurface);
// Needs a value no smaller than the minimum. Left at -1, it lets no depth count as inside, and the
// children don't start from the band.
auto s_maxDistanceUnderWaterSurface =
    member("maxDistanceUnderWaterSurface", &EffectBundleTemplate::m_maxDistanceUnderWaterSurface);
// Each call appends, so order and duplicates are kept, and no command here takes a material out
// again. Saving writes one such line per entry.
auto s_addWorkOnMaterial =
    consoleInstanceCommand(methods(), "addWorkOnMaterial", &activeTemplateOf<EffectBundleTemplate>,
                           [](EffectBundleTemplate& t, int material) { t.m_workOnMaterial.push_back(material); });
// A command rather than a property: it can be set from the console but not read back through this
// binding.
auto s_setAmbient = consoleInstanceCommand(methods(), "setAmbient", &activeTemplateOf<LightTemplate>,
                                           [](LightTemplate& t, const Vec3& colour) { t.m_ambient = colour; });

// ---- ObjectTemplate: lens flares ----

auto s_setFlareTexture = flareTexture("setFlareTexture", &LensFlareTemplate::flare);
// The field setters of flares and coronas only store their value in the chosen sprite.
auto s_setFlareSize = flareField("setFlareSize", &LensFlareTemplate::flare, &FlareSprite::size);
auto s_setFlareSize2 = flareField("setFlareSize2", &LensFlareTemplate::flare, &FlareSprite::size2);
auto s_setFlareRot = flareField("setFlareRot", &LensFlareTemplate::flare, &FlareSprite::rotation);
auto s_setFlareColor = flareField("setFlareColor", &LensFlareTemplate::flare, &FlareSprite::colour);
auto s_setFlareColor2 = flareField("setFlareColor2", &LensFlareTemplate::flare, &FlareSprite::colour2);
auto s_setFlareFadeAngleFactor =
    flareField("setFlareFadeAngleFactor", &LensFlareTemplate::flare, &FlareSprite::fadeAngleFactor);
// From here the same sprite fields are set through corona, so index 0 means the first corona and
// leaves the flare of that index alone.
auto s_setCoronaTexture = flareTexture("setCoronaTexture", &LensFlareTemplate::corona);
auto s_setCoronaSize = flareField("setCoronaSize", &LensFlareTemplate::corona, &FlareSprite::size);
auto s_setCoronaSize2 = flareField("setCoronaSize2", &LensFlareTemplate::corona, &FlareSprite::size2);
auto s_setCoronaRot = flareField("setCoronaRot", &LensFlareTemplate::corona, &FlareSprite::rotation);
auto s_setCoronaColor = flareField("setCoronaColor", &LensFlareTemplate::corona, &FlareSprite::colour);
auto s_setCoronaColor2 = flareField("setCoronaColor2", &LensFlareTemplate::corona, &FlareSprite::colour2);
auto s_setCoronaFadeAngleFactor =
    flareField("setCoronaFadeAngleFactor", &LensFlareTemplate::corona, &FlareSprite::fadeAngleFactor);
// The counts are changed through methods of the template, while getNumFlares and getNumCoronas
// read the fields directly.
auto s_setLensFlareCount = consoleInstanceCommand(methods(), "setLensFlareCount", &activeTemplateOf<LensFlareTemplate>,
                                                  [](LensFlareTemplate& t, int n) { t.setLensFlareCount(n); });
auto s_setCoronaCount = consoleInstanceCommand(methods(), "setCoronaCount", &activeTemplateOf<LensFlareTemplate>,
                                               [](LensFlareTemplate& t, int n) { t.setCoronaCount(n); });
auto s_setIsSun = consoleInstanceCommand(methods(), "setIsSun", &activeTemplateOf<LensFlareTemplate>,
                                         [](LensFlareTemplate& t, bool on) { t.m_isSun = on; });
auto s_getNumFlares = consoleInstanceCommand(methods(), "getNumFlares", &activeTemplateOf<LensFlareTemplate>,
                                             [](LensFlareTemplate& t) { return t.m_numFlares; });
auto s_getNumCoronas = consoleInstanceCommand(methods(), "getNumCoronas", &activeTemplateOf<LensFlareTemplate>,
                                              [](LensFlareTemplate& t) { return t.m_numCoronas; });
// Read from a field of its own, not added up here from the two counts.
auto s_getTotSprites = consoleInstanceCommand(methods(), "getTotSprites", &activeTemplateOf<LensFlareTemplate>,
                                              [](LensFlareTemplate& t) { return t.m_totSprites; });
// Has to be called by the script: the setters for size, rotation and colour don't run it after
// storing a value.
auto s_initLensFlares = consoleInstanceCommand(methods(), "initLensFlares", &activeTemplateOf<LensFlareTemplate>,
                                               [](LensFlareTemplate& t) { t.initLensFlares(); });
auto s_flareScaleDistance = member("flareScaleDistance", &LensFlareTemplate::m_flareScaleDistance);
// Applies to one template; the enable under lensFlare below belongs to the manager.
auto s_flareEnable = member("enable", &LensFlareTemplate::m_enable);

// ---- lensFlare, skidMark, Debug, Object ----

ConsoleObjectScope s_lensFlareScope("lensFlare", c_fullAccess);
// Binds the address of the manager's field, so instance() already runs during static construction,
// and the manager must stay at that address for as long as the binding is used.
auto s_lensFlareEnable = consoleVariable(methods(), "enable", &LensFlareManager::instance().m_enabled);

// The skid mark bindings call this each time they run, so unlike lensFlare.enable they hold no
// address of the store.
SkidMarkStore& skidMarks() { return SkidMarkStore::instance(); }

// Names such as enable and setTexture are short because the scope object tells them apart:
// skidMark.enable and lensFlare.enable are different settings.
ConsoleObjectScope s_skidMarkScope("skidMark", c_fullAccess);
// All skid mark values go through the store's own getters and setters, so the store can react to a
// change; no field is written from here.
auto s_numSkidMarks = consoleProperty(
    methods(), "numSkidMarks", [] { return skidMarks().getNumSkidMarks(); },
    [](uint32_t count) { skidMarks().setNumSkidMarks(count); });
auto s_patchSize = consoleProperty(
    methods(), "patchSize", [] { return skidMarks().getPatchSize(); }, [](float size) { skidMarks().setPatchSize(size); });
auto s_numPatches = consoleProperty(
    methods(), "numPatches", [] { return skidMarks().getNumPatches(); },
    [](uint32_t count) { skidMarks().setNumPatches(count); });
auto s_showBump = consoleProperty(
    methods(), "showBump", [] { return skidMarks().getShowBump(); }, [](bool on) { skidMarks().setShowBump(on); });
// The two textures and the per material settings below are commands without a getter, so a script
// can't read them back.
auto s_setTexture =
    consoleCommand(methods(), "setTexture", [](const std::string& name) { skidMarks().setTexture(name); });
auto s_setBumpTexture =
    consoleCommand(methods(), "setBumpTexture", [](const std::string& name) { skidMarks().setBumpTexture(name); });
// Material comes first, then the width. The setting holds for that one material, so each material
// needs its own line.
auto s_setMaterialSkidMarkExtraWidth = consoleCommand(methods(), "setMaterialSkidMarkExtraWidth", [](int material, float width) {
    skidMarks().setMaterialExtraWidth(material, width);
});
auto s_setMaterialTrigLevels =
    consoleCommand(methods(), "setMaterialTrigLevels", [](uint32_t material, float a, float b, float c, float d) {
        // The four levels are packed in the order they are typed, so their order on the console
        // line matters.
        skidMarks().setMaterialTrigLevels(material, Vec4(a, b, c, d));
    });
auto s_skidMarkEnable = consoleProperty(
    methods(), "enable", [] { return skidMarks().getEnable(); }, [](bool on) { skidMarks().setEnable(on); });

ConsoleObjectScope s_debugScope("Debug", c_fullAccess);
// The flag is stored the other way round, hence the negation on both sides: enableParticles 0
// makes particlesDisabled true. The setter sends no stop event; it only changes how effect bundles
// treat later events and player input.
auto s_enableParticles = consoleProperty(
    methods(), "enableParticles", [] { return !particlesDisabled; }, [](bool on) { particlesDisabled = !on; });

// Closes the group of debug bindings; the two flare geometry bindings below belong to Object.
ConsoleObjectScope s_objectScope("Object", c_fullAccess);
auto s_occlusionQuadVisible = consoleInstanceProperty(
    methods(), "occlusionQuadVisible", &activeFlareGeometry, [](LensFlareGeom& g) { return g.m_occlusionQuadVisible; },
    [](LensFlareGeom& g, bool on) { g.m_occlusionQuadVisible = on; });
auto s_setOcclusionQuadWidthHeight =
    consoleInstanceCommand(methods(), "setOcclusionQuadWidthHeight", &activeFlareGeometry,
                           [](LensFlareGeom& g, float width, float height) {
                               // Width and height are set by one command, so a script always gives
                               // both.
                               g.m_occlusionQuadWidth = width;
                               g.m_occlusionQuadHeight = height;
                           });

} // namespace

} // namespace tovi::kov2

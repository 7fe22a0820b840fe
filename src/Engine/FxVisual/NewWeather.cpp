/*
 * Simulates clouds of weather particles around a moving centre and hands them to the renderer as
 * translucent sprites. A NewWeather holds the effects in a list, and an effect's place in it is
 * the index that cross fades use. Changing the count, radius or scale of an effect builds its
 * particles anew through regenerate. Each frame render advances the cross fade once, then for each
 * active effect finds the centre to follow, lets step move the particles and lets draw file those
 * in view. Positions are kept relative to the centre, so step has to run before draw.
 */
#include "Engine/FxVisual/NewWeather.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Math/Random.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/VertexBlock.h"

namespace tovi::kov2::fx {

namespace {

const char* const c_newWeatherSource = "Engine\\FxVisual\\NewWeather";
constexpr uint32_t c_blockKind = 2;
// Points, one vertex each; or quads, four vertices each.
constexpr uint32_t c_pointFormat = 577;
constexpr int32_t c_pointStride = 20;
constexpr uint32_t c_quadFormat = 18497;
constexpr int32_t c_quadStride = 40;
// Outside any radius: the placement draws at least once.
constexpr double c_outside = 9999999.0;

// The low byte of value x 255 truncated; what no integer holds reads as 0.
uint32_t colourByte(float value)
{
    // Values outside 0 to 1 wrap and are not clamped: 0.5 gives 127, 1 gives 255, and 2 gives 510,
    // whose low byte is 254. The range test below is needed because converting a double that
    // int32_t can't hold is undefined.
    double scaled = static_cast<double>(value) * 255.0;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483648.0)
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFFu;
}

// Turns a draw between 0 and 1 into one between -random and +random: 0.75 with a random of 4 gives
// 2, and 0.5 gives 0.
float drawSpread(float random) { return (2.0f * sharedRandom.nextFloat() - 1.0f) * random; }

void appendNumber(std::string& text, float value) { formatConsoleFloat(text, value); }

template <class V>
void appendVector(std::string& text, const V& value)
{
    ConsoleType<V>::format(text, value);
}

} // namespace

WeatherEffect::WeatherEffect()
{
    if (rend::renderer == nullptr)
        DebugMessage(DTAssert, c_newWeatherSource, __LINE__, "renderer!=0");
}

WeatherEffect::~WeatherEffect() = default;

// Drops the particles and their vertex block but leaves the settings such as type, radius, scale
// and textures, from which regenerate builds the next set.
void WeatherEffect::removeAll()
{
    m_particles.clear();
    m_vertexBlock.release();
    m_particleCount = 0;
    m_vertexCount = 0;
    m_vertexStride = 0;
}

void WeatherEffect::setTexture(uint32_t slot, const std::string& name)
{
    // The comparison ignores case, so setting the same name again, even in other letters, doesn't
    // load the texture a second time.
    if (slot >= c_textureSlots || equalsNoCase(name, m_textureNames[slot]))
        return;
    // The name stays whether or not a texture loads: without graphics none does.
    m_textureNames[slot] = name;
    m_textures[slot].release();
    if (!rend::isHeadless() && rend::textureManager != nullptr)
        m_textures[slot].assign(rend::textureManager->getTexture("texture/" + name));
    // One more than the highest slot ever set, not a count of textures: setting slot 2 alone makes
    // it 3, and it never goes down here.
    if (static_cast<int32_t>(slot) >= m_texturesUsed)
        m_texturesUsed = static_cast<int32_t>(slot) + 1;
}

std::string WeatherEffect::getTexture(uint32_t slot) const
{
    return slot < c_textureSlots ? m_textureNames[slot] : "Wrong index!";
}

// Only notes the type. Particles already made keep theirs until regenerate next runs, which a new
// count, radius or scale brings about.
void WeatherEffect::setType(int32_t type)
{
    if (type != 0 && type != 1) {
        DebugMessage(DTWarning, c_newWeatherSource, __LINE__) << "Unknown weather type!";
        return;
    }
    m_type = type;
}

void WeatherEffect::setRadius(float radius)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, is
    // turned away along with negative values.
    if (!(radius >= 0.0f) || !std::isfinite(radius)) {
        DebugMessage(DTWarning, c_newWeatherSource, __LINE__) << "WPart.radius " << radius << ": not a radius; unchanged";
        return;
    }
    m_radius = radius;
    // m_radius must be set before this, since addParticle draws the new positions from it. The
    // count is passed by value, which matters because removeAll clears m_particleCount on the way.
    regenerate(m_particleCount);
    m_radiusSquared = radius * radius;
}

void WeatherEffect::setScale(const Vec3& scale)
{
    m_scale = scale;
    regenerate(m_particleCount);
}

bool WeatherEffect::fitsVertexBlock(int32_t count, int32_t type) const
{
    // Widened to 64 bits before the multiplication, which can't overflow for any count from 0 up:
    // 100 quads need 400 vertices, 100 points need 100. A negative count turns into a huge number
    // here, and the separate sign test below rejects it whatever the product is.
    uint64_t vertices = static_cast<uint64_t>(count) * (type == 1 ? 4u : 1u);
    return count >= 0 && vertices <= c_maxVertices;
}

void WeatherEffect::setParticleCount(int32_t count)
{
    if (!fitsVertexBlock(count, m_type)) {
        DebugMessage(DTWarning, c_newWeatherSource, __LINE__)
            << "WPart.numParticles " << count << ": not a count one vertex block holds; unchanged";
        return;
    }
    regenerate(count);
}

// Replaces all particles with count new ones of the present type. The size test comes before
// anything is removed, so a count that doesn't fit leaves the old particles and their block as
// they were. A count of 0 just empties the effect and makes no block.
void WeatherEffect::regenerate(int32_t count)
{
    // A type changed since the count was set may need more vertices than a block holds.
    if (!fitsVertexBlock(count, m_type)) {
        DebugMessage(DTWarning, c_newWeatherSource, __LINE__) << "Too many weather particles for one vertex block: kept";
        return;
    }
    if (m_particleCount != 0)
        removeAll();
    m_particleCount = count;
    for (int32_t i = 0; i < count; ++i)
        addParticle();
    if (count != 0 && rend::renderer != nullptr) {
        bool quads = m_type == 1;
        uint32_t vertices = static_cast<uint32_t>(count) * (quads ? 4u : 1u);
        rend::renderer->beginBlockCluster("", 0, 0, "");
        uint32_t format = quads ? c_quadFormat : c_pointFormat;
        m_vertexBlock.assign(rend::renderer->createVertexBlock(c_blockKind, format, vertices));
        rend::renderer->endBlockCluster();
        m_vertexCount = static_cast<int32_t>(vertices);
        m_vertexStride = quads ? c_quadStride : c_pointStride;
    }
    m_active = true;
    // New particles fade in about the next centre they are given.
    m_fade = 0.0f;
    // Makes the next step take its centre as the previous one too, so the new particles don't see
    // a jump from the old centre to the new one.
    m_centred = false;
}

void WeatherEffect::addParticle()
{
    auto particle = std::make_unique<WeatherParticle>();
    particle->type = m_type;
    // Drawn in double: the squares of a large radius stay finite, so the loop ends.
    double radius = m_radius;
    double x = c_outside, y = c_outside, z = c_outside;
    // Draws points in a cube until one lies inside the sphere, which spreads them evenly through
    // its volume. With radius 10, three draws of 0.9 give 8/8/8, whose squares sum to 192, more
    // than 100, so it draws again; three of 0.75 give 5/5/5 and 75, which is kept. Radius 0 gives
    // the centre at the first draw.
    do {
        x = -radius + sharedRandom.nextFloat() * 2.0 * radius;
        y = -radius + sharedRandom.nextFloat() * 2.0 * radius;
        z = -radius + sharedRandom.nextFloat() * 2.0 * radius;
    } while (x * x + y * y + z * z > radius * radius);
    particle->position = Vec3(static_cast<float>(x) * m_scale.x, static_cast<float>(y) * m_scale.y,
                              static_cast<float>(z) * m_scale.z);
    if (m_random != 0.0f) {
        particle->direction.x = drawSpread(m_random);
        // Quads get a vertical spread from 0 up to the random value, while points may drift either
        // way.
        particle->direction.y = m_type == 1 ? sharedRandom.nextFloat() * m_random : drawSpread(m_random);
        particle->direction.z = drawSpread(m_random);
    }
    m_centre = Vec3();
    m_previousCentre = Vec3();
    m_particles.push_back(std::move(particle));
}

void WeatherEffect::setColor(const Vec4& colour)
{
    // One byte for each channel, x lowest and w highest: 1/0.5/0/1 becomes 0xFF007FFF.
    m_colour = colourByte(colour.x) | colourByte(colour.y) << 8 | colourByte(colour.z) << 16 |
               colourByte(colour.w) << 24;
}

Vec4 WeatherEffect::getColor() const
{
    // Gives the stored byte back as a fraction, so a colour comes back only to the nearest step
    // below: 0.5 was stored as 127 and reads as about 0.498.
    auto channel = [this](int shift) { return static_cast<float>((m_colour >> shift) & 0xFFu) / 255.0f; };
    return Vec4(channel(0), channel(8), channel(16), channel(24));
}

void WeatherEffect::setPointSpriteMinSize(float size)
{
    // A size outside 1 to 64 is ignored without a warning, and so is NaN, which fails both
    // comparisons.
    if (size >= 1.0f && size <= 64.0f)
        m_pointSpriteMinSize = size;
}

void WeatherEffect::setPointSpriteMaxSize(float size)
{
    if (size >= 1.0f && size <= 64.0f)
        m_pointSpriteMaxSize = size;
}

// ---- The store ----

void NewWeather::initWeather()
{
    m_initialised = true;
    // Each call adds one more effect at the end, so the indices of the earlier ones don't change.
    m_effects.push_back(std::make_unique<WeatherEffect>());
}

void NewWeather::removeLastWeather()
{
    if (!m_effects.empty())
        m_effects.pop_back();
}

void NewWeather::removeAllWeather()
{
    m_effects.clear();
    // A fade between effects that are gone would hold off the next level's.
    m_fadeTimeLeft = 0.0f;
    m_fadeDone = false;
}

void NewWeather::crossFade(int32_t source, int32_t destination, float seconds)
{
    // A running fade keeps its course until its time has run out.
    if (m_fadeTimeLeft != 0.0f)
        return;
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        DebugMessage(DTWarning, c_newWeatherSource, __LINE__) << "Weather.crossFade: bad fade time";
        return;
    }
    m_fadeDone = false;
    // The indices are taken unchecked. They are only ever compared with an effect's own index, so
    // one that matches no effect has no influence on the drawing.
    m_fadeSource = source;
    m_fadeDestination = destination;
    m_fadeTimeLeft = seconds;
    m_fadeDuration = seconds;
}

bool NewWeather::buildScript(std::string& text) const
{
    if (!m_initialised)
        return false;
    text = "rem\nrem *** Weather Data Base  ***\nrem\nWeather.initWeather\n";
    if (m_effects.empty())
        return true;
    // The settings written are those of the effect at index 0.
    const WeatherEffect& e = *m_effects.front();
    text += "WPart.type " + std::to_string(e.getType()) + "\nWPart.radius ";
    appendNumber(text, e.getRadius());
    text += "\nWPart.partSize ";
    appendVector(text, e.m_particleSize);
    text += "\nWPart.speed ";
    appendVector(text, e.m_speed);
    text += "\nWPart.numParticles " + std::to_string(e.getParticleCount()) + "\n";
    // Appended piece by piece: g++ 12 sees a false bounds error in the chain
    // of temporaries when this file shares a unity batch.
    for (uint32_t slot = 0; slot < WeatherEffect::c_textureSlots; ++slot) {
        text += "WPart.setTexture ";
        text += std::to_string(slot);
        text += ' ';
        text += e.getTexture(slot);
        text += '\n';
    }
    if (e.m_random != 0.0f) {
        text += "WPart.random ";
        appendNumber(text, e.m_random);
        text += "\n";
    }
    text += "WPart.displacement ";
    appendVector(text, e.m_displacement);
    text += "\n";
    return true;
}

bool NewWeather::saveAll(const std::string& fileName) const
{
    std::string text;
    // Before initWeather, or without a file manager, this gives false and no file is touched.
    if (!buildScript(text) || io::fileManager == nullptr)
        return false;
    return io::fileManager->writeFile(fileName, text.data(), static_cast<uint32_t>(text.size()), true);
}

NewWeather* weather()
{
    // Made at the first call and never deleted, so the pointer stays good until the program ends,
    // even in the destructors of other static objects.
    static NewWeather* const s_weather = new NewWeather();
    return s_weather;
}

// ---- animation and drawing ----

namespace {

// The sprite kind the particle systems use, and their blending.
constexpr uint32_t c_weatherSpriteKind = 2;
constexpr uint32_t c_blendSourceAlpha = 5;
constexpr uint32_t c_blendInvSourceAlpha = 6;

// The packed colour keeps x in the lowest byte; sprites take ARGB.
uint32_t toArgb(uint32_t packed, float alpha)
{
    // The clamp keeps the product within a byte, as a negative float has no defined conversion to
    // unsigned. A stored alpha of 255 at 0.5 gives 127.
    const uint32_t a = uint32_t(std::clamp(float(packed >> 24) * alpha, 0.0f, 255.0f));
    // Swaps the lowest and the third byte and leaves the second in place: 0xFF007FFF at full alpha
    // becomes 0xFFFF7F00.
    return a << 24 | (packed & 0xFFu) << 16 | (packed & 0xFF00u) | (packed >> 16 & 0xFFu);
}

// Looks the object up by name on each call, so one that appears or vanishes during play is picked
// up at once. While there is none of that name, the effect stays around the camera.
Vec3 followedCentre(const std::string& name, rend::IRenderView& view)
{
    if (!equalsNoCase(name, "camera") && world::objectManager != nullptr)
        if (world::IObject* object = world::objectManager->getObjectByName(name))
            return object->getAbsolutePosition();
    return view.getCameraMatrix()->getTranslation();
}

} // namespace

void WeatherEffect::step(float seconds, const Vec3& centre)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
        return;
    // The old centre has to be saved before the next line overwrites it. On the first step after
    // regenerate there is none, so both are the same and the particles are not shifted.
    m_previousCentre = m_centred ? m_centre : centre;
    m_centre = centre;
    m_centred = true;
    // Particles stay where they are in the world while the centre moves.
    const Vec3 moved = m_centre - m_previousCentre;
    // m_fadeIn is a rate per second: at 0.5 a new set of particles takes two seconds to reach full
    // strength.
    m_fade = std::min(1.0f, m_fade + seconds * m_fadeIn);
    if (!std::isfinite(m_fade))
        m_fade = 1.0f;
    const float radius = m_radius;
    for (auto& particle : m_particles) {
        Vec3& p = particle->position;
        // Positions are relative to the centre, so its movement is taken off: when the centre goes
        // 3 units along x, a still particle's x falls by 3.
        p += (m_speed + particle->direction) * (m_acceleration * seconds) - moved;
        const float distanceSquared = dot(p, p);
        if (!(distanceSquared > m_radiusSquared))
            continue;
        // Out of the sphere: in again on the opposite side, as far inside as it left it.
        const float distance = std::sqrt(distanceSquared);
        // The fold below brings a particle back inside only up to three radii out; at 40 with
        // radius 10 it would land at 20, still outside. Those, and any with an infinite distance,
        // restart at the centre. With radius 0 this branch takes every particle off the centre, so
        // the fold never sees one.
        if (!std::isfinite(distance) || distance > 3.0f * radius) {
            p = Vec3();
            continue;
        }
        // Moves the particle two radii back along its own direction. With radius 10, one at
        // distance 12 is scaled by 1 - 20/12 and lands 8 from the centre on the other side, 2
        // inside the edge as it was 2 outside.
        p -= p * (2.0f * radius / distance);
    }
}

// Returns how many sprites were filed. Alpha is the cross-fade share from the store; at 0 nothing
// is filed, though step goes on moving the particles, so they are not frozen in place when they
// show again.
uint32_t WeatherEffect::draw(rend::IRenderView& view, float alpha)
{
    rend::IRenderer* renderer = rend::renderer;
    if (renderer == nullptr || m_particles.empty() || !(alpha > 0.0f) || !(m_fade > 0.0f))
        return 0;
    m_material.kind = c_weatherSpriteKind;
    m_material.texture = m_textures[0].get();
    m_material.sourceBlend = c_blendSourceAlpha;
    m_material.destinationBlend = c_blendInvSourceAlpha;
    const Mat4& viewMatrix = *view.getViewMatrix();
    const Vec3 eye = view.getCameraMatrix()->getTranslation();
    // The view axis in world space is the third column of the view matrix, as vectors are rows
    // here; its dot product with an offset from the eye gives the depth.
    const Vec3 forward(viewMatrix.m[0][2], viewMatrix.m[1][2], viewMatrix.m[2][2]);
    const Vec3 origin = m_centre + m_displacement;
    // Without a fade depth the particles fade out over the whole radius.
    const float fadeRange = m_fadeDepth > 0.0f ? m_fadeDepth : m_radius;
    const float farDistance = view.getFar();
    uint32_t filed = 0;
    for (auto& particle : m_particles) {
        // The renderer gets pointers to this sprite and to m_material, so both are members and not
        // locals. Each particle needs a sprite of its own, while one material serves them all.
        rend::SpriteItem& sprite = particle->sprite;
        const Vec3 world(origin.x + particle->position.x * m_scale.x, origin.y + particle->position.y * m_scale.y,
                         origin.z + particle->position.z * m_scale.z);
        const Vec3 offset = world - eye;
        const float depth = dot(offset, forward);
        // Skips what lies behind the eye or beyond the far plane. The negated tests also skip a
        // particle whose depth is NaN.
        if (!(depth > 0.0f) || !(depth < farDistance))
            continue;
        const float distance = offset.length();
        // Fades by distance from the eye, not from the centre. With radius 50 and a fade depth of
        // 10, a particle at 40 or nearer keeps full strength, one at 45 has half, and one at 50 or
        // beyond has none. A range of 0 would divide by zero, so it means no fading.
        const float byDistance = fadeRange > 0.0f ? std::clamp((m_radius - distance) / fadeRange, 0.0f, 1.0f) : 1.0f;
        sprite.colour = toArgb(m_colour, alpha * m_fade * byDistance);
        // Tested after rounding down to a byte, so particles too faint to show are not filed
        // either.
        if ((sprite.colour >> 24) == 0)
            continue;
        sprite.position = world;
        sprite.halfWidth = m_particleSize.x * 0.5f;
        sprite.halfHeight = m_particleSize.y * 0.5f;
        sprite.material = &m_material;
        sprite.depth = depth;
        renderer->addTranslucent(&sprite, farDistance, -1.0f);
        ++filed;
    }
    return filed;
}

void NewWeather::advanceFade(float seconds)
{
    if (m_fadeTimeLeft > 0.0f && std::isfinite(seconds) && seconds > 0.0f) {
        // Held at 0 so that a fade ends at exactly 0: the next line and crossFade both compare
        // with that value, and a small negative rest would block every later fade.
        m_fadeTimeLeft = std::max(0.0f, m_fadeTimeLeft - seconds);
        m_fadeDone = m_fadeTimeLeft == 0.0f;
    }
}

// The share of full strength for one effect. Those outside the fade get 1, as does every effect
// when no fade has been run. Once a fade has finished, its result holds, source at 0 and
// destination at 1, until crossFade starts another or removeAllWeather clears it.
float NewWeather::crossFadeAlpha(int32_t effect) const
{
    const bool running = m_fadeTimeLeft > 0.0f && m_fadeDuration > 0.0f;
    if (!running && !m_fadeDone)
        return 1.0f;
    // With a duration of 4 seconds and 1 left, t is 0.75: the source is drawn at 0.25 and the
    // destination at 0.75.
    const float t = running ? 1.0f - m_fadeTimeLeft / m_fadeDuration : 1.0f;
    // When source and destination are the same effect it takes the branch below and only fades in.
    if (effect == m_fadeSource && m_fadeSource != m_fadeDestination)
        return 1.0f - t;
    if (effect == m_fadeDestination)
        return t;
    return 1.0f;
}

void NewWeather::render(rend::IRenderView* view, float seconds)
{
    if (view == nullptr || m_effects.empty())
        return;
    // Once per call and ahead of the loop, so all effects of a frame see the same point of the
    // fade and the two shares add up to 1. Without any effects the fade stands still.
    advanceFade(seconds);
    for (size_t i = 0; i < m_effects.size(); ++i) {
        WeatherEffect& effect = *m_effects[i];
        // Inactive effects are neither moved nor drawn, but they keep their place, so the index
        // passed to crossFadeAlpha still matches.
        if (!effect.m_active)
            continue;
        effect.step(seconds, followedCentre(effect.m_objectToFollow, *view));
        effect.draw(*view, crossFadeAlpha(int32_t(i)));
    }
}

} // namespace tovi::kov2::fx

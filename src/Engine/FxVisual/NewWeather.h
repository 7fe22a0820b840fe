/*
 * The weather store: a list of weather effects, each a set of particles
 * placed at random within a radius around a centre, with what describes how
 * they look and move (size, speed, colour, fading, textures, point-sprite
 * sizes, the object to follow). There is one store (weather()); level
 * scripts fill it with the Weather and WPart commands, WPart acting on the
 * newest effect, and Weather.saveAll writes the first effect back:
 *
 *     Weather.initWeather
 *     WPart.radius 40
 *     WPart.numParticles 2000          ; places them and reserves vertices
 *
 * Generating places the particles and reserves renderer vertex storage.
 * Each drawn frame the render set-up calls render: every active effect
 * follows its object (the camera by default), moves its particles by speed
 * and acceleration, wraps those that leave the radius to the other side,
 * and files them as camera-facing sprites with the translucency sorter,
 * faded by distance, fade-in and a running cross-fade.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Math/Vector.h"
#include "Engine/RendTranslucencySorter/TranslucencySorter.h"

namespace tovi::kov2::rend {
class IRenderView;
class ITexture;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::kov2::fx {

struct WeatherParticle {
    int32_t type = 0;
    // Relative to the effect's centre.
    Vec3 position;
    Vec3 direction;
    int32_t flag = 1;
    // What the sorter draws; filed anew each frame.
    rend::SpriteItem sprite;
};

class WeatherEffect {
public:
    static constexpr uint32_t c_textureSlots = 8;
    // One vertex block holds at most this many vertices.
    static constexpr uint32_t c_maxVertices = 65536;

    WeatherEffect();
    ~WeatherEffect();
    WeatherEffect(const WeatherEffect&) = delete;
    WeatherEffect& operator=(const WeatherEffect&) = delete;

    // Particles, vertex block and counts go; the active flag stays.
    void removeAll();
    void close()
    {
        removeAll();
        m_active = false;
    }
    // Loads "texture/" + name into the slot unless it holds that name; slots 0 .. 7.
    void setTexture(uint32_t slot, const std::string& name);
    // "Wrong index!" for a slot above 7.
    std::string getTexture(uint32_t slot) const;
    // 0 or 1; another value is warned about and changes nothing.
    void setType(int32_t type);
    // Refused with a Warning below 0 or not finite; regenerates.
    void setRadius(float radius);
    void setScale(const Vec3& scale);
    // Refused with a Warning below 0 or beyond one vertex block; regenerates.
    void setParticleCount(int32_t count);
    // Each component x 255, its low byte; x in the lowest byte.
    void setColor(const Vec4& colour);
    Vec4 getColor() const;
    void setFadeInValue(float value) { m_fadeIn = 1.0f / value; }
    float getFadeInValue() const { return 1.0f / m_fadeIn; }
    // Kept only within 1 .. 64.
    void setPointSpriteMinSize(float size);
    void setPointSpriteMaxSize(float size);

    // Moves the particles over seconds about a centre that is now at centre.
    void step(float seconds, const Vec3& centre);
    // Files the particles seen from the view with the renderer's sorter;
    // alpha scales their colour's alpha (the cross-fade). The count filed.
    uint32_t draw(rend::IRenderView& view, float alpha);

    const std::vector<std::unique_ptr<WeatherParticle>>& particles() const { return m_particles; }
    rend::VertexBlock* getVertexBlock() const { return m_vertexBlock.get(); }
    int32_t getVertexCount() const { return m_vertexCount; }
    int32_t getVertexStride() const { return m_vertexStride; }
    uint32_t getPackedColor() const { return m_colour; }
    int32_t getTexturesUsed() const { return m_texturesUsed; }
    int32_t getType() const { return m_type; }
    float getRadius() const { return m_radius; }
    float getRadiusSquared() const { return m_radiusSquared; }
    const Vec3& getScale() const { return m_scale; }
    int32_t getParticleCount() const { return m_particleCount; }
    float getPointSpriteMinSize() const { return m_pointSpriteMinSize; }
    float getPointSpriteMaxSize() const { return m_pointSpriteMaxSize; }

    bool m_active = false;
    Vec3 m_centre;
    Vec3 m_previousCentre;
    Vec2 m_particleSize;
    std::string m_objectToFollow = "camera";
    float m_random = 1.0f;
    Vec3 m_speed{0.0f, -5.0f, 0.0f};
    float m_acceleration = 1.0f;
    Vec3 m_displacement;
    float m_fadeDepth = 0.0f;
    float m_fade = 1.0f;

private:
    // Places count particles of the current type and reserves their vertices.
    void regenerate(int32_t count);
    void addParticle();
    bool fitsVertexBlock(int32_t count, int32_t type) const;

    std::vector<std::unique_ptr<WeatherParticle>> m_particles;
    int32_t m_particleCount = 0;
    float m_radius = 0.0f;
    float m_radiusSquared = 0.0f;
    uint32_t m_colour = 0xFFFFFFFFu;
    std::array<std::string, c_textureSlots> m_textureNames;
    std::array<InterfacePtr<rend::ITexture>, c_textureSlots> m_textures;
    int32_t m_texturesUsed = 0;
    int32_t m_type = 0;
    Vec3 m_scale{1.0f, 1.0f, 1.0f};
    float m_fadeIn = 100000000.0f;
    InterfacePtr<rend::VertexBlock> m_vertexBlock;
    int32_t m_vertexCount = 0;
    int32_t m_vertexStride = 0;
    float m_pointSpriteMinSize = 1.0f;
    float m_pointSpriteMaxSize = 64.0f;
    rend::SpriteMaterial m_material;
    // False until a step gave the new particles their centre.
    bool m_centred = false;
};

class NewWeather {
public:
    NewWeather() = default;
    NewWeather(const NewWeather&) = delete;
    NewWeather& operator=(const NewWeather&) = delete;

    // A new effect with the initial values; it becomes the current one.
    void initWeather();
    void removeLastWeather();
    void removeAllWeather();
    // Recorded only while no fade with a time is recorded.
    void crossFade(int32_t source, int32_t destination, float seconds);
    // The script of the first effect; false (writing nothing) before initWeather.
    bool buildScript(std::string& text) const;
    bool saveAll(const std::string& fileName) const;
    // Advances the cross-fade and every active effect, then files their
    // particles for the view's translucent pass.
    void render(rend::IRenderView* view, float seconds);
    // Counts a running cross-fade down; render calls it.
    void advanceFade(float seconds);
    // The cross-fade's factor of an effect's alpha (1 outside a fade).
    float crossFadeAlpha(int32_t effect) const;

    // The newest effect, which the WPart commands change; null without one.
    WeatherEffect* current() const { return m_effects.empty() ? nullptr : m_effects.back().get(); }
    int32_t getEffectCount() const { return static_cast<int32_t>(m_effects.size()); }
    bool isInitialised() const { return m_initialised; }
    int32_t getFadeSource() const { return m_fadeSource; }
    int32_t getFadeDestination() const { return m_fadeDestination; }
    float getFadeTimeLeft() const { return m_fadeTimeLeft; }
    float getFadeDuration() const { return m_fadeDuration; }

private:
    bool m_initialised = false;
    std::vector<std::unique_ptr<WeatherEffect>> m_effects;
    int32_t m_fadeSource = 0;
    int32_t m_fadeDestination = 0;
    float m_fadeTimeLeft = 0.0f;
    float m_fadeDuration = 0.0f;
    // Set once a recorded fade has run: the source stays out, the destination in.
    bool m_fadeDone = false;
};

// The one weather store of the program; made at start and kept to the end.
NewWeather* weather();

} // namespace tovi::kov2::fx

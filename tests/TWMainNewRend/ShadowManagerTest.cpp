/*
 * Drives the shadow slots with hand-made candidates and no renderer. A frame first places the
 * candidates in a fixed number of slots, then draws if any slot needs it, and finally projects the
 * slots in use. Slots keep their object and texture between frames, so several tests run a first
 * frame as a baseline and check what the next one changes. The silhouette callback stands in for
 * the drawing and decides whether a caster had anything to show.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TWMainNewRend/ShadowManager.h"

using namespace tovi::tw;
using tovi::kov2::Vec3;

namespace {

// The ground lies at 5 and not at 0, so a height taken from the bare y coordinate instead of the
// distance to the ground gives wrong results.
ShadowCandidate onGround(uint32_t id, float x, float above = 0.0f)
{
    ShadowCandidate candidate;
    candidate.id = id;
    candidate.position = Vec3(x, 5.0f + above, 0.0f);
    candidate.groundHeight = 5.0f;
    candidate.boundingRadius = 1.0f;
    return candidate;
}

// Ids start at 1 because an objectId of 0 marks a free slot. Objects stand one unit apart along x.
std::vector<ShadowCandidate> row(uint32_t count)
{
    std::vector<ShadowCandidate> out;
    for (uint32_t id = 1; id <= count; ++id)
        out.push_back(onGround(id, float(id)));
    return out;
}

// Slots without a renderer: every caster draws.
struct Shadows {
    ShadowManager manager;
    explicit Shadows(int count)
    {
        manager.init(count);
        manager.setSilhouetteDrawer([](ShadowEntry&) { return true; });
    }
    // Drawing is skipped when placeShadows reports nothing to redraw, but applying is not: still
    // objects need their old textures projected in every frame.
    void frame(const std::vector<ShadowCandidate>& candidates)
    {
        if (manager.placeShadows(candidates) > 0)
            manager.generateShadows();
        manager.applyShadows(nullptr, Vec3());
    }
    // Ids come in slot order, and slots that only remember an idle object are left out.
    std::vector<uint32_t> usedIds() const
    {
        std::vector<uint32_t> ids;
        for (const ShadowEntry& entry : manager.getEntries())
            if (entry.usedThisFrame)
                ids.push_back(entry.objectId);
        return ids;
    }
};

} // namespace

TEST(ShadowManager, TenSlotsGenerateAtMostTenShadowsAndKeepThemWhileStill)
{
    Shadows shadows(10);
    shadows.frame(row(14));
    EXPECT_EQ(shadows.manager.getShadowsGenerated(), 10u);
    EXPECT_EQ(shadows.manager.takeShadowsApplied(), 10u);
    // Taking the count also resets it, so a second take in the same frame gives 0.
    EXPECT_EQ(shadows.manager.takeShadowsApplied(), 0u);
    // The first objects of the list hold the slots.
    EXPECT_EQ(shadows.usedIds(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // Nothing moved: the textures of the last frame are projected again.
    EXPECT_EQ(shadows.manager.placeShadows(row(14)), 0);
    // The second frame is run by hand without generateShadows, and all ten shadows are applied
    // even so.
    shadows.manager.applyShadows(nullptr, Vec3());
    EXPECT_EQ(shadows.manager.takeShadowsApplied(), 10u);
}

TEST(ShadowManager, WhatMakesASlotRenderAgainOrGoUnused)
{
    struct Case {
        const char* what;
        Vec3 move;
        float above;
        bool used;
        bool dirty;
    };
    // A shift of 0.02 is tolerated and one of 0.05 forces a redraw, so the limit lies in between.
    // At 9.9 above the ground the caster still has a shadow, redrawn because it rose; at 10.5 it
    // has none, yet the slot keeps id 7.
    const Case cases[] = {
        {"still", Vec3(), 0.0f, true, false},
        {"moved 0.02", Vec3(0.02f, 0.0f, 0.0f), 0.0f, true, false},
        {"moved 0.05", Vec3(0.0f, 0.0f, 0.05f), 0.0f, true, true},
        {"9.9 above the ground", Vec3(), 9.9f, true, true},
        {"10.5 above the ground", Vec3(), 10.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shadows shadows(2);
        shadows.frame({onGround(7, 0.0f)});
        ShadowCandidate next = onGround(7, 0.0f, c.above);
        next.position = next.position + c.move;
        EXPECT_EQ(shadows.manager.placeShadows({next}), c.dirty ? 1 : 0);
        const ShadowEntry& entry = shadows.manager.getEntries()[0];
        EXPECT_EQ(entry.objectId, 7u);
        EXPECT_EQ(entry.usedThisFrame, c.used);
    }
}

TEST(ShadowManager, HeightFadeRadiusAndFreedSlots)
{
    Shadows shadows(3);
    ShadowCandidate big = onGround(1, 0.0f, 4.0f);
    big.boundingRadius = 500.0f;
    shadows.frame({big});
    const ShadowEntry& entry = shadows.manager.getEntries()[0];
    EXPECT_EQ(entry.heightFade, 153); // 255 - 4 * 0.1 * 255
    // A bounding radius of 500 is cut to the largest radius a slot accepts.
    EXPECT_FLOAT_EQ(entry.radius, ShadowManager::c_maxRadius);

    // An object with nothing to draw gives its slot back.
    shadows.manager.setSilhouetteDrawer([](ShadowEntry&) { return false; });
    // Object 1 is absent but still holds slot 0, so object 2 goes to slot 1. Its drawer reports
    // nothing drawn, hence no shadow is applied and the slot's id returns to 0.
    shadows.frame({onGround(2, 3.0f)});
    EXPECT_EQ(shadows.manager.getShadowsGenerated(), 0u);
    EXPECT_EQ(shadows.manager.takeShadowsApplied(), 0u);
    EXPECT_EQ(shadows.manager.getEntries()[1].objectId, 0u);
}

TEST(ShadowManager, TheLongestUnusedSlotIsTakenOver)
{
    Shadows shadows(3);
    shadows.frame({onGround(1, 0.0f), onGround(2, 2.0f), onGround(3, 4.0f)});
    shadows.frame({onGround(1, 0.0f), onGround(3, 4.0f)}); // the slot of 2 idles
    // By now slot 1 has idled for two frames and slot 2 for one, so object 4 replaces object 2 and
    // not object 3.
    shadows.frame({onGround(1, 0.0f), onGround(4, 6.0f)});
    const auto& entries = shadows.manager.getEntries();
    EXPECT_EQ(entries[1].objectId, 4u);
    EXPECT_EQ(entries[2].objectId, 3u); // kept for when 3 comes back
    EXPECT_EQ(shadows.usedIds(), (std::vector<uint32_t>{1, 4}));
}

TEST(ShadowManager, LightDirectionIsRaisedToAtLeastPointEight)
{
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    // A zero vector becomes straight up. A direction that is steep enough passes through as given,
    // without being scaled to length 1.
    const Case cases[] = {
        {Vec3(), Vec3(0.0f, 1.0f, 0.0f)},
        {Vec3(0.1f, 0.9f, 0.0f), Vec3(0.1f, 0.9f, 0.0f)},
    };
    ShadowManager manager;
    for (const Case& c : cases) {
        manager.setShadowLightDirection(c.in);
        EXPECT_NEAR(manager.getShadowLightDirection().x, c.out.x, 1e-5f);
        EXPECT_NEAR(manager.getShadowLightDirection().y, c.out.y, 1e-5f);
        EXPECT_NEAR(manager.getShadowLightDirection().z, c.out.z, 1e-5f);
    }
    manager.setShadowLightDirection(Vec3(1.0f, 0.0f, 0.0f));
    const Vec3 low = manager.getShadowLightDirection();
    // A level light is lifted to a height of at least 0.8 and brought to length 1, which leaves at
    // most 0.6 for x. It must still lean to the side it came from.
    EXPECT_GE(low.y, 0.8f);
    EXPECT_NEAR(low.length(), 1.0f, 1e-4f);
    EXPECT_GT(low.x, 0.0f);
}

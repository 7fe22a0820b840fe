// Effect chains and the move effects.
#include <gtest/gtest.h>

#include <cmath>

#include "LumoTestSupport.h"
#include "TwLumo/Effect.h"
#include "TwLumo/NumberData.h"

namespace lumotest {

// drawn returns a reference to the latest record in the system's draws, so a test has to finish
// with it before it draws again.
class LumoEffects : public SystemFixture {
protected:
    // Draws a 10 x 10 picture at the origin through the link.
    const halvo::test::RecordingLumoSystem::Draw& drawn(EffectLink* link, Rect* clip = nullptr)
    {
        Quad quad(Rect(0, 0, 10, 10), clip);
        EXPECT_TRUE(drawThroughEffects(link, &system, system.getPicture("P"), &quad));
        EXPECT_EQ(quad.clip, clip) << "the quad's own clip comes back";
        return system.draws.back();
    }
};

TEST_F(LumoEffects, ChainWithoutEffectsEndsInTheSystemUnchanged)
{
    EffectLink root;
    // A link without an effect is passed over, for pictures and glyphs alike. The picture's record
    // is checked before the glyph is drawn, because the glyph adds a new one.
    EffectLink middle = EffectLink::derived(&root, nullptr);
    const auto& draw = drawn(&middle);
    EXPECT_EQ(draw.picture, "P");
    EXPECT_EQ(draw.rect.x, 0);
    EXPECT_EQ(draw.rect.w, 10);
    Quad glyph(Rect(1, 2, 3, 4), nullptr);
    EXPECT_TRUE(drawGlyphThroughEffects(&middle, &system, 'A', system.getFont("F"), 0, &glyph));
    EXPECT_EQ(system.draws.back().glyph, 'A');
    EXPECT_EQ(system.draws.back().font, "F");
}

TEST_F(LumoEffects, MoveEffectsMoveByWeightAndDirection)
{
    FloatData length("Length", 100.0f);
    FloatData direction("Direction", 0.0f);
    // At weight 0 the quad is a full length away and at 1 it is in place: the offset is -(1 -
    // weight) * length along the direction. An angle of 1.5707963 gives +100 in y.
    MoveEffect move;
    move.moveLength = &length;
    move.moveDirection = &direction;
    // The sine variant bends the weight first: at 0.5 it uses sin(0.785375), about 0.707, so the
    // quad is about 29.3 away instead of 50.
    SinMoveEffect sinMove;
    sinMove.moveLength = &length;
    sinMove.moveDirection = &direction;
    struct Case {
        MoveEffect* effect;
        float weight;
        float direction;
        float dx;
        float dy;
    } cases[] = {
        {&move, 0.0f, 0.0f, -100, 0},
        {&move, 1.0f, 0.0f, 0, 0},
        {&move, 0.5f, 0.0f, -50, 0},
        {&move, 0.0f, 1.5707963f, 0, 100},
        {&sinMove, 0.5f, 0.0f, -100 * (1 - std::sin(0.785375f)), 0},
    };
    for (const Case& c : cases) {
        // Both effects point at this one object, so the new direction counts only because they
        // read it at the time of the draw.
        direction.value = c.direction;
        EffectLink root;
        EffectLink link = EffectLink::derived(&root, c.effect);
        link.weight = c.weight;
        const auto& draw = drawn(&link);
        EXPECT_NEAR(draw.rect.x, c.dx, 1e-3f) << c.weight;
        EXPECT_NEAR(draw.rect.y, c.dy, 1e-3f) << c.weight;
    }
    // Without its data the effect does not move.
    MoveEffect bare;
    // The weight of 0 would give the largest move, so an x of 0 shows that the absent length
    // really stops it.
    EffectLink root;
    EffectLink link = EffectLink::derived(&root, &bare);
    link.weight = 0;
    EXPECT_EQ(drawn(&link).rect.x, 0);
}

TEST_F(LumoEffects, ClipMovesForTheRestOfTheChainOnly)
{
    FloatData length("Length", 100.0f);
    // Only the length is set. Without a direction the move still goes along x, so the clip arrives
    // at 5 - 100 = -95 and its y stays 6.
    MoveEffect move;
    move.moveLength = &length;
    EffectLink root;
    EffectLink link = EffectLink::derived(&root, &move);
    link.weight = 0;
    Rect clip(5, 6, 50, 60);
    const auto& draw = drawn(&link, &clip);
    ASSERT_TRUE(draw.clipped);
    EXPECT_EQ(draw.clip.x, -95);
    EXPECT_EQ(draw.clip.y, 6);
    EXPECT_EQ(clip.x, 5) << "the quad's own clip rectangle is not changed";
}

TEST(LumoEffectHelpers, BlendNamesAndRotation)
{
    EXPECT_STREQ(blendFactorName(0), "ERROR");
    EXPECT_STREQ(blendFactorName(11), "Source alpha saturate");
    // Past the last name the result is null and not a text, so a caller has to check it before
    // printing.
    EXPECT_EQ(blendFactorName(12), nullptr);
    Quad quad(Rect(0, 0, 2, 2), nullptr);
    float centre[3];
    quadCentre(&quad, centre);
    EXPECT_EQ(centre[0], 1);
    EXPECT_EQ(centre[1], 1);
    // A quarter turn about (1, 1) takes the top left corner (0, 0) to the bottom left, (0, 2).
    rotateQuad(&quad, centre, 3.14159265f / 2);
    EXPECT_NEAR(quad.corners[0].x, 0, 1e-5f);
    EXPECT_NEAR(quad.corners[0].y, 2, 1e-5f);
}

} // namespace lumotest

/*
 * Draws in-game display elements, most of which show a number as a filled, cut or shifted shape,
 * and runs actions on a timer. The numbers come mainly from Data references read again at each
 * draw or update, so the display follows whatever was last written to them. The picture fills
 * share one path: draw settles the two pictures, drawFill checks the maximum and gets the filled
 * region from fillRect, then the back picture is drawn over the area and the front one cut to that
 * region. Seat dots go from a position to a state and from the state to a picture file. A draw
 * method that lacks a reference it needs returns false before it draws anything.
 */
#include "TwLumo/TwHud.h"

#include <algorithm>

#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Function.h"
#include "TwLumo/System.h"
#include "TwLumo/TwPictures.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TwColorData, Data, "tovi::lumo::TwColorData")
LUMO_DEFINE_CLASS(TwGaugeNode, Node, "tovi::lumo::TwGaugeNode")
LUMO_DEFINE_CLASS(TwCrosshairNode, Node, "tovi::lumo::TwCrosshairNode")
LUMO_DEFINE_CLASS(TwPictureFillNode, EffectNode, "tovi::lumo::TwPictureFillNode")
LUMO_DEFINE_CLASS(TwVariablePictureFillNode, EffectNode, "tovi::lumo::TwVariablePictureFillNode")
LUMO_DEFINE_CLASS(TwVariablePictureFillNode2, EffectNode, "tovi::lumo::TwVariablePictureFillNode2")
LUMO_DEFINE_CLASS(TwColorFillNode, EffectNode, "tovi::lumo::TwColorFillNode")
LUMO_DEFINE_CLASS(TwScrollPictureNode, EffectNode, "tovi::lumo::TwScrollPictureNode")
LUMO_DEFINE_CLASS(TwOccupiedVehicleData, Data, "tovi::lumo::TwOccupiedVehicleData")
LUMO_DEFINE_CLASS(TwOccupiedVehicleNode, Node, "tovi::lumo::TwOccupiedVehicleNode")
LUMO_DEFINE_CLASS(TwVariableTimeoutActionNode, ActionNode, "tovi::lumo::TwVariableTimeoutActionNode")
LUMO_DEFINE_CLASS(TwVariableTimeoutActionNode2, TwVariableTimeoutActionNode,
                  "tovi::lumo::TwVariableTimeoutActionNode2")

namespace {
namespace twHudLocal {

// A missing data counts as 0. For a current value that means an empty fill; for a maximum or a
// size it means the checks for a positive number refuse the draw.
float valueOf(System* system, Data* data) { return data != nullptr ? data->getFloat(system) : 0.0f; }

// A quad without a texture, so the colour alone fills the box. It still goes through the effect
// link and is therefore tinted and faded like the pictures.
bool drawFlat(System* system, EffectLink* link, const Rect& box, Rect* clip, const Color& color)
{
    Quad quad(box, clip, color);
    return drawThroughEffects(link, system, nullptr, &quad);
}

// Takes the channels from the getters, not from workingColor() as the gauge and the colour fill
// do. The data must not be null; the crosshair checks that before it calls.
Color persistedColor(const TwColorData* data)
{
    return Color{data->getRed(), data->getGreen(), data->getBlue(), data->getAlpha()};
}

// The fill's rectangle of the plain fills: from the left edge across, or
// up from the bottom ("Fill order") or down from the top.
Rect plainFill(const Rect& area, float value, float max, bool horizontal, bool fillOrder)
{
    // The maximum must be above 0, which callers check first because both branches divide by it.
    // Across, an area 104 wide with maximum 100 and value 50 gives (104 - 4) / 100 * 50 = 50; the
    // fill order plays no part there.
    Rect fill = area;
    if (horizontal) {
        fill.w = (area.w - 4) / max * value;
    } else {
        fill.h = area.h / max * value;
        // The fill order keeps the bottom edge fixed: with height 200, maximum 100 and value 25
        // the fill is 50 high and starts 150 below the top. Otherwise the top edge stays and the
        // fill grows down.
        fill.y = fillOrder ? area.y + area.h - fill.h : area.y;
    }
    return fill;
}

// A bar `size` long at the top ("Fill order", filled from its bottom) or at
// the bottom of the rectangle (filled from its top).
Rect barFill(const Rect& area, float extent, float size, bool horizontal, bool fillOrder)
{
    Rect fill = area;
    if (horizontal) {
        fill.w = extent;
    } else {
        fill.h = extent;
        // With size 64 and extent 16 the fill order starts the fill at 48, so its lower edge stays
        // at 64 below the area's top. Without it the start is 64 above the area's bottom, whatever
        // the extent. The horizontal case ignores both the size and the order and sets just the
        // width.
        fill.y = fillOrder ? area.y + size - extent : area.y + area.h - size;
    }
    return fill;
}

} // namespace twHudLocal
} // namespace

// TwColorData

TwColorData::TwColorData(const char* name, float r, float g, float b, float a)
    : Data(name), m_persisted{r, g, b, a}, m_working{r, g, b, a}
{
}

bool TwColorData::streamFields(System* system, FieldStream* stream)
{
    bool done = Data::streamFields(system, stream) && streamColor(stream, m_persisted);
    // The working colour is replaced even when streaming fails, so after this call it equals the
    // persisted channels and earlier changes to it are gone.
    m_working = Color{m_persisted[0], m_persisted[1], m_persisted[2], m_persisted[3]};
    return done;
}

// TwGaugeNode

bool TwGaugeNode::streamFields(System* system, FieldStream* stream)
{
    // Object's fields, not Node's: the record holds no "Next node".
    return Object::streamFields(system, stream) &&
           stream->typedObject(system, &color, "color", TwColorData::classDescriptor()) &&
           stream->typedObject(system, &backgroundColor, "background color", TwColorData::classDescriptor()) &&
           stream->data(system, &data, "Data") && stream->data(system, &maximumValue, "Maximum value") &&
           stream->boolean(&horizontalAlign, "Horizontal align");
}

bool TwGaugeNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    if (color == nullptr || backgroundColor == nullptr || maximumValue == nullptr)
        return false;
    float max = maximumValue->getFloat(system);
    // Written as a negated comparison so that a NaN maximum is refused along with zero and
    // negative ones; the extent below divides by it.
    if (!(max > 0))
        return false;
    float value = twHudLocal::valueOf(system, data);
    const float x = area->x, y = area->y, w = area->w, h = area->h;
    twHudLocal::drawFlat(system, link, Rect(x + 2, y + 2, w - 4, h - 4, area->z), clip, backgroundColor->workingColor());
    // The bar lives inside a margin of two units on each side, hence the 4. A gauge 104 wide with
    // maximum 100 and value 25 gets a bar 25 long.
    float extent = ((horizontalAlign ? w : h) - 4) / max * value;
    // The vertical bar starts at the inner bottom edge and has a negative height, which makes it
    // grow upwards as the value rises.
    Rect fill = horizontalAlign ? Rect(x + 2, y + 2, extent, h - 4, area->z)
                                : Rect(x + 2, y + h - 2, w - 4, -extent, area->z);
    twHudLocal::drawFlat(system, link, fill, clip, color->workingColor());
    return true;
}

// TwCrosshairNode

bool TwCrosshairNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &radius, "Radius") &&
           stream->data(system, &thickness, "Thickness") &&
           stream->data(system, &outlineThickness, "outline thickness") &&
           stream->data(system, &deviation, "Deviation") &&
           stream->typedObject(system, &color, "color", TwColorData::classDescriptor()) &&
           stream->typedObject(system, &outline, "outline", TwColorData::classDescriptor());
}

bool TwCrosshairNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    if (radius == nullptr || thickness == nullptr || outlineThickness == nullptr || deviation == nullptr ||
        color == nullptr || outline == nullptr)
        return false;
    // The radius is the gap between the centre and the inner end of an arm; the deviation moves
    // just the outer ends, past the area's edges. For an area of 100 by 100 at 0, 0 with radius
    // 10, thickness 2, outline 1 and deviation 5, the left arm spans x -5 to 40 and y 50 to 52,
    // and its outline strip y 52 to 53. Strips lie below the horizontal arms and to the right of
    // the vertical ones.
    const float x = area->x, y = area->y, w = area->w, h = area->h;
    const float cx = x + w / 2, cy = y + h / 2;
    const float r = radius->getFloat(system), t = thickness->getFloat(system);
    const float o = outlineThickness->getFloat(system), d = deviation->getFloat(system);
    // x0, x1, y0, y1 of each quad: the arms, then their outline strips.
    const float quads[8][4] = {
        {x - d, cx - r, cy, cy + t},         {x + w + d, cx + r, cy, cy + t},
        {cx, cx + t, cy + r, y + h + d},     {cx, cx + t, cy - r, y - d},
        {x - d, cx - r, cy + t, cy + t + o}, {x + w + d, cx + r, cy + t, cy + t + o},
        {cx + t, cx + t + o, cy + r, y + h + d}, {cx + t, cx + t + o, cy - r, y - d},
    };
    const Color arm = twHudLocal::persistedColor(color);
    const Color rim = twHudLocal::persistedColor(outline);
    for (int i = 0; i < 8; ++i) {
        const float* q = quads[i];
        // The table holds outer and inner ends, not sizes, so the right and upper arms come out
        // with a negative width or height. The first four rows are arms, the last four their
        // strips; keep that order when editing the table, as the index picks the colour.
        twHudLocal::drawFlat(system, link, Rect(q[0], q[2], q[1] - q[0], q[3] - q[2], 0), clip, i < 4 ? arm : rim);
    }
    return true;
}

// The picture fills

bool TwPictureFillNode::streamFields(System* system, FieldStream* stream)
{
    // Node's fields are streamed directly, passing over EffectNode, so the record holds nothing
    // that EffectNode would add. The first field that fails ends the chain and the later ones stay
    // untouched.
    return Node::streamFields(system, stream) && stream->picture(system, &picture, "Picture") &&
           stream->picture(system, &fillPicture, "Fill picture") && stream->data(system, &data, "Data") &&
           stream->data(system, &maximumValue, "Maximum value") &&
           stream->boolean(&horizontalAlign, "Horizontal align") && stream->boolean(&fillOrder, "Fill order");
}

bool TwPictureFillNode::fillRect(System*, const Rect& area, float value, float max, Rect* fill)
{
    *fill = twHudLocal::plainFill(area, value, max, horizontalAlign, fillOrder);
    // The plain fill has no size that could be refused, so it succeeds for any value; the bar
    // versions use the result to stop the draw.
    return true;
}

bool TwPictureFillNode::drawFill(System* system, MenuTexture* back, MenuTexture* front, Rect* area, Rect* clip,
                                 EffectLink* link)
{
    float max = twHudLocal::valueOf(system, maximumValue);
    if (!(max > 0))
        return false;
    Rect fill;
    // Asked before the first quad is drawn, so a refused size leaves out the back picture too, not
    // just the fill.
    if (!fillRect(system, *area, twHudLocal::valueOf(system, data), max, &fill))
        return false;
    Quad quad(*area, clip);
    drawThroughEffects(link, system, back, &quad);
    // The fill serves as the clip rectangle while the quad keeps the whole area. The front picture
    // is thus uncovered bit by bit in register with the back one, not squeezed into the filled
    // part.
    Quad filled(*area, &fill);
    drawThroughEffects(link, system, front, &filled);
    return true;
}

bool TwPictureFillNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    if (picture == nullptr || fillPicture == nullptr)
        return false;
    return drawFill(system, picture, fillPicture, area, clip, link);
}

bool TwVariablePictureFillNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->picture(system, &picture, "Picture") &&
           stream->picture(system, &fillPicture, "Fill picture") && stream->data(system, &data, "Data") &&
           stream->data(system, &maximumValue, "Maximum value") && stream->int_(&size, "Size") &&
           stream->boolean(&horizontalAlign, "Horizontal align") && stream->boolean(&fillOrder, "Fill order");
}

bool TwVariablePictureFillNode::fillRect(System*, const Rect& area, float value, float max, Rect* fill)
{
    if (size < 1)
        return false;
    // The bar's length comes from the size, not from the area: size 64, maximum 200 and value 50
    // give an extent of 16.
    float bar = static_cast<float>(size);
    *fill = twHudLocal::barFill(area, bar / max * value, bar, horizontalAlign, fillOrder);
    return true;
}

bool TwVariablePictureFillNode2::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &pictureName, "Picture") &&
           stream->data(system, &fillPictureName, "Fill picture") && stream->data(system, &data, "Data") &&
           stream->data(system, &maximumValue, "Maximum value") && stream->data(system, &sizeData, "Size") &&
           stream->boolean(&horizontalAlign, "Horizontal align") && stream->boolean(&fillOrder, "Fill order");
}

bool TwVariablePictureFillNode2::fillRect(System* system, const Rect& area, float value, float max, Rect* fill)
{
    float bar = twHudLocal::valueOf(system, sizeData);
    // The size is read from data at each draw. Missing, zero, negative and NaN sizes are refused,
    // while a fraction such as 0.5 passes, unlike the whole-number size, which must be at least 1.
    if (!(bar > 0))
        return false;
    *fill = twHudLocal::barFill(area, bar * (value / max), bar, horizontalAlign, fillOrder);
    return true;
}

bool TwVariablePictureFillNode2::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    if (pictureName == nullptr || fillPictureName == nullptr)
        return false;
    // Looked up on every draw: the names may change at any time.
    picture = system->getPicture(textOfData(system, pictureName, c_maxName).c_str());
    // The temporary string lives until the end of the full statement, so its c_str() is valid for
    // the lookup but must not be kept beyond it.
    fillPicture = system->getPicture(textOfData(system, fillPictureName, c_maxName).c_str());
    return drawFill(system, picture, fillPicture, area, clip, link);
}

bool TwColorFillNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->picture(system, &picture, "Picture") &&
           stream->data(system, &data, "Data") && stream->data(system, &maximumValue, "Maximum value") &&
           stream->boolean(&horizontalAlign, "Horizontal align") && stream->boolean(&fillOrder, "Fill order") &&
           stream->typedObject(system, &color, "Color", TwColorData::classDescriptor()) &&
           stream->typedObject(system, &fillColor, "Fill color", TwColorData::classDescriptor());
}

bool TwColorFillNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    if (picture == nullptr || color == nullptr || fillColor == nullptr)
        return false;
    float max = twHudLocal::valueOf(system, maximumValue);
    if (!(max > 0))
        return false;
    Rect fill = twHudLocal::plainFill(*area, twHudLocal::valueOf(system, data), max, horizontalAlign, fillOrder);
    Quad back(*area, clip, color->workingColor());
    drawThroughEffects(link, system, picture, &back);
    // The same picture as the back, in the second colour and cut to the fill. Both layers share
    // their outline, and the value shows purely as a change of colour.
    Quad front(*area, &fill, fillColor->workingColor());
    drawThroughEffects(link, system, picture, &front);
    return true;
}

bool TwScrollPictureNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->picture(system, &scrollPicture, "Scroll picture") &&
           stream->data(system, &data, "Data") && stream->data(system, &maximumValue, "Maximum value") &&
           stream->int_(&yOffset, "Y offset") && stream->int_(&size, "Size") &&
           stream->data(system, &varSize, "Var size") && stream->data(system, &maintainValue, "Maintain value") &&
           stream->boolean(&fromBottom, "From bottom");
}

bool TwScrollPictureNode::draw(System* system, NodeState*, Rect* area, Rect*, EffectLink* link)
{
    float max = twHudLocal::valueOf(system, maximumValue);
    if (scrollPicture == nullptr || !(max > 0) || size == 0 || varSize == nullptr || maintainValue == nullptr)
        return false;
    float value = twHudLocal::valueOf(system, data);
    float keep = maintainValue->getFloat(system);
    const float x = area->x, y = area->y, w = area->w, h = area->h;
    // The picture moves up by its height in proportion to the value, plus 0.2 units for each unit
    // of value. With y 0, height 200, maximum 100 and value 50 the top is 0 - 100 - 10 = -110.
    float top = y - value * (h / max) - value * 0.1f * 2;
    float window = static_cast<float>(size);
    if (keep > 0) {
        // A positive maintain value replaces the fixed size with one that shrinks as the value
        // rises: 100 kept and value 50 give 50 * 2.8 + 32 = 172. The result is published through
        // the size data, which is left alone when the maintain value is 0 or below.
        window = (keep - value) * 2.8f + 32;
        if (fromBottom)
            window = std::max(window, 0.0f);
        varSize->setFloat(system, window);
    }
    const float offset = static_cast<float>(yOffset);
    // From the bottom, offset and window cancel out in the lower edge, which stays at y + size:
    // size 256, offset 10 and window 172 show 182 to 256. Otherwise the visible strip runs from y
    // + offset to y + window.
    Rect clip = fromBottom ? Rect(x, y + offset + window, w, static_cast<float>(size) - offset - window)
                           : Rect(x, y + offset, w, window - offset);
    Quad quad(Rect(x, top, w, h, area->z), &clip);
    drawThroughEffects(link, system, scrollPicture, &quad);
    return true;
}

// The seat dots

TwOccupiedVehicleData::TwOccupiedVehicleData()
    : statePictures{{0, "empty.tga"},
                    {1, "Icon_vehicledot_local.tga"},
                    {2, "Icon_vehicledot_empty.tga"},
                    {3, "Icon_vehicledot_friend.tga"},
                    {4, "Icon_vehicledot_enemy.tga"}}
{
}

TwOccupiedVehicleData::TwOccupiedVehicleData(const char* name) : TwOccupiedVehicleData()
{
    // Delegating to the default constructor fills the picture table; a delegating constructor
    // cannot initialise the base as well, so the name is set afterwards.
    setName(name);
}

bool TwOccupiedVehicleData::setSeatState(int position, int state)
{
    // Adds the seat or overwrites its earlier state. The number is not checked against the picture
    // table; one without an entry simply yields no picture later.
    seatStates[position] = state;
    return true;
}

MenuTexture* TwOccupiedVehicleData::getSeatPicture(System* system, int position) const
{
    auto seat = seatStates.find(position);
    // Null results from a seat that was never set, a null system or a state without a file. Using
    // find keeps the lookup from adding entries: position 2 in state 3 leads to
    // Icon_vehicledot_friend.tga, an unknown position to nothing.
    if (seat == seatStates.end() || system == nullptr)
        return nullptr;
    auto file = statePictures.find(seat->second);
    return file != statePictures.end() ? system->getPicture(file->second.c_str()) : nullptr;
}

bool TwOccupiedVehicleNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->int_(&position, "Position") &&
           stream->boolean(&drawDebugPicture, "Draw debug pic") &&
           stream->typedObject(system, &data, "TwOccupiedVehicleData", TwOccupiedVehicleData::classDescriptor());
}

bool TwOccupiedVehicleNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    if (data == nullptr)
        return false;
    MenuTexture* picture = data->getSeatPicture(system, position);
    Quad quad(*area, clip);
    // A quad without a texture would show as a plain coloured box, so it is made fully transparent
    // when the seat has no picture.
    if (picture == nullptr)
        quad.setColor(Color{0, 0, 0, 0});
    return drawThroughEffects(link, system, picture, &quad);
}

// The timeout action nodes

bool TwVariableTimeoutActionNode::streamFields(System* system, FieldStream* stream)
{
    return ActionNode::streamFields(system, stream) && stream->data(system, &timeoutTime, "Timeout time");
}

bool TwVariableTimeoutActionNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    if (timeoutTime == nullptr)
        return false;
    elapsed += dt;
    if (timeoutTime->getFloat(system) <= elapsed) {
        // Reset before the action runs, so the next period is already counting from 0 while it
        // does. The overshoot is dropped: with a timeout of 2 and steps of 0.75 the action runs at
        // 2.25 and the count restarts at 0, not 0.25. A timeout of 0 runs it on each update.
        elapsed = 0.0f;
        EventRecord none = emptyEvent();
        run(system, rect, state, &none);
    }
    return true;
}

bool TwVariableTimeoutActionNode2::streamFields(System* system, FieldStream* stream)
{
    // Calls ActionNode's version directly because "Current time" comes before "Timeout time" in
    // this record; going through the other timeout node would stream the timeout first.
    return ActionNode::streamFields(system, stream) && stream->data(system, &currentTime, "Current time") &&
           stream->data(system, &timeoutTime, "Timeout time");
}

bool TwVariableTimeoutActionNode2::update(System* system, NodeState* state, Rect* rect, float dt)
{
    if (timeoutTime == nullptr || currentTime == nullptr)
        return false;
    // The clock is kept in the data instead of a member, so anything that shares the data can show
    // the time, restart it or move it on.
    float t = currentTime->getFloat(system) + dt;
    currentTime->setFloat(system, t);
    if (timeoutTime->getFloat(system) <= t) {
        // Cleared before the action runs; a new start time that the action writes to this data is
        // therefore kept.
        currentTime->setFloat(system, 0.0f);
        EventRecord none = emptyEvent();
        run(system, rect, state, &none);
    }
    return true;
}

} // namespace tovi::lumo

/*
 * The HUD's node classes: named colours (TwColorData) that the crosshair,
 * the gauges and the colour fills draw with; a two-colour gauge; the
 * crosshair, whose gap, thickness and spread follow data; bars that show a
 * value by clipping a fill picture over a background picture; the seat
 * dots of the vehicle the player is in; and two timeout action nodes whose
 * timeout is a data.
 *
 * Values are not limited: a value above its maximum overruns its bar, one
 * below 0 grows the other way. A maximum of 0 or below draws nothing.
 */
#pragma once

#include <map>
#include <string>

#include "TwLumo/ActionNode.h"
#include "TwLumo/Data.h"
#include "TwLumo/EffectNode.h"

namespace tovi::lumo {

class TwColorData : public Data {
    LUMO_CLASS(TwColorData)
public:
    TwColorData() = default;
    TwColorData(const char* name, float r, float g, float b, float a);

    // The working colour takes the streamed one.
    bool streamFields(System* system, FieldStream* stream) override;

    float getRed() const { return m_persisted[0]; }
    float getGreen() const { return m_persisted[1]; }
    float getBlue() const { return m_persisted[2]; }
    float getAlpha() const { return m_persisted[3]; }
    const Color& workingColor() const { return m_working; }
    void setWorkingColor(const Color& color) { m_working = color; }

private:
    float m_persisted[4] = {1, 1, 1, 1};
    Color m_working;
};

// A background inset by 2 units and a fill proportional to "Data" over
// "Maximum value". Its record has no "Next node": a gauge ends its chain.
class TwGaugeNode : public Node {
    LUMO_CLASS(TwGaugeNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    TwColorData* color = nullptr;
    TwColorData* backgroundColor = nullptr;
    Data* data = nullptr;
    Data* maximumValue = nullptr;
    bool horizontalAlign = true;
};

// Four arms around the rectangle's centre, each with an outline strip below
// or right of it; nothing without all six references.
class TwCrosshairNode : public Node {
    LUMO_CLASS(TwCrosshairNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    Data* radius = nullptr;
    Data* thickness = nullptr;
    Data* outlineThickness = nullptr;
    Data* deviation = nullptr;
    TwColorData* color = nullptr;
    TwColorData* outline = nullptr;
};

// The picture fills: a background picture over the rectangle and a fill
// picture over the same rectangle clipped to the part the value fills.
class TwPictureFillNode : public EffectNode {
    LUMO_CLASS(TwPictureFillNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    MenuTexture* picture = nullptr;
    MenuTexture* fillPicture = nullptr;
    Data* data = nullptr;
    Data* maximumValue = nullptr;
    bool horizontalAlign = true;
    bool fillOrder = true;

protected:
    // The part of the rectangle the value fills; false when nothing draws.
    virtual bool fillRect(System* system, const Rect& area, float value, float max, Rect* fill);
    bool drawFill(System* system, MenuTexture* back, MenuTexture* front, Rect* area, Rect* clip, EffectLink* link);
};

// Fills a bar "Size" units long at the top ("Fill order") or the bottom of
// the rectangle.
class TwVariablePictureFillNode : public TwPictureFillNode {
    LUMO_CLASS(TwVariablePictureFillNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    int size = 0;

protected:
    bool fillRect(System* system, const Rect& area, float value, float max, Rect* fill) override;
};

// Its pictures are named by texts and its size is a data.
class TwVariablePictureFillNode2 : public TwPictureFillNode {
    LUMO_CLASS(TwVariablePictureFillNode2)
public:
    static constexpr int c_maxName = 255;

    bool streamFields(System* system, FieldStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    Data* pictureName = nullptr;
    Data* fillPictureName = nullptr;
    Data* sizeData = nullptr;

protected:
    bool fillRect(System* system, const Rect& area, float value, float max, Rect* fill) override;
};

// One picture drawn twice: tinted "Color" over the rectangle, then tinted
// "Fill color" over the filled part.
class TwColorFillNode : public TwPictureFillNode {
    LUMO_CLASS(TwColorFillNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    TwColorData* color = nullptr;
    TwColorData* fillColor = nullptr;
};

// A picture that moves with the value behind a window of "Size" (or of a
// size that keeps "Maintain value" in view, written to "Var size").
class TwScrollPictureNode : public EffectNode {
    LUMO_CLASS(TwScrollPictureNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    MenuTexture* scrollPicture = nullptr;
    Data* data = nullptr;
    Data* maximumValue = nullptr;
    int yOffset = 0;
    int size = 0;
    Data* varSize = nullptr;
    Data* maintainValue = nullptr;
    bool fromBottom = false;
};

class TwOccupiedVehicleData : public Data {
    LUMO_CLASS(TwOccupiedVehicleData)
public:
    TwOccupiedVehicleData();
    explicit TwOccupiedVehicleData(const char* name);

    bool setSeatState(int position, int state);
    // Null for a position never set or a state without a picture.
    MenuTexture* getSeatPicture(System* system, int position) const;

    std::map<int, int> seatStates;
    std::map<int, std::string> statePictures;
};

// The picture of one seat position; a fully transparent quad without one.
class TwOccupiedVehicleNode : public Node {
    LUMO_CLASS(TwOccupiedVehicleNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    int position = 0;
    bool drawDebugPicture = false;
    TwOccupiedVehicleData* data = nullptr;
};

// Runs "Action" when the frame time since the last run reaches the value
// of "Timeout time"; events never run it.
class TwVariableTimeoutActionNode : public ActionNode {
    LUMO_CLASS(TwVariableTimeoutActionNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool handleEvent(System*, Rect*, NodeState*, const EventRecord*) override { return false; }
    // False (the chain behind stops) without "Timeout time".
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;

    Data* timeoutTime = nullptr;
    float elapsed = 0.0f;
};

// The same with the elapsed time kept in "Current time".
class TwVariableTimeoutActionNode2 : public TwVariableTimeoutActionNode {
    LUMO_CLASS(TwVariableTimeoutActionNode2)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;

    Data* currentTime = nullptr;
};

} // namespace tovi::lumo

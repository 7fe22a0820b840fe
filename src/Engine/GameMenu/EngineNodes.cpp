/*
 * Reads the values of Data afresh as a menu updates or draws, so that a changed value shows
 * without streaming the menu again. Each class streams its Data pointers after the fields of its
 * base class and copes with a null one itself. The colour effect and the culling node act while
 * drawing, whereas the picture node does its lookup in update and draw uses the result.
 */
#include "Engine/GameMenu/EngineNodes.h"

#include <string>

#include "TwLumo/Data.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

// Menu files use the quoted names, so renaming a C++ class must leave them as they are.
LUMO_DEFINE_CLASS(VariableColorEffect, Effect, "tovi::lumo::VariableColorEffect")
LUMO_DEFINE_CLASS(VariablePictureNode, Node, "tovi::lumo::VariablePictureNode")
LUMO_DEFINE_CLASS(CullVariableNode, Node, "tovi::lumo::CullVariableNode")

namespace {
namespace engineNodesLocal {

float valueOr1(System* system, Data* data) { return data != nullptr ? data->getFloat(system) : 1.0f; }

// A part's text as a 256-byte buffer holds it; nothing for no Data.
void appendPart(System* system, Data* part, std::string& name)
{
    if (part == nullptr)
        return;
    char text[256];
    part->getString(system, text, sizeof(text));
    name += text;
}

} // namespace engineNodesLocal
} // namespace

using namespace engineNodesLocal;

bool VariableColorEffect::streamFields(System* system, FieldStream* stream)
{
    return Effect::streamFields(system, stream) && stream->data(system, &red, "Red") &&
           stream->data(system, &green, "Green") && stream->data(system, &blue, "Blue") &&
           stream->data(system, &alpha, "Alpha");
}

void VariableColorEffect::colour(System* system, Quad* quad) const
{
    Color c;
    c.r = valueOr1(system, red);
    c.g = valueOr1(system, green);
    c.b = valueOr1(system, blue);
    c.a = valueOr1(system, alpha);
    quad->setColor(c);
}

bool VariableColorEffect::drawGlyph(System* system, int code, MenuFont* font, int position, Quad* quad,
                                    EffectLink* link)
{
    // Must come before the base call, which is given the quad as it then stands.
    colour(system, quad);
    return Effect::drawGlyph(system, code, font, position, quad, link);
}

bool VariableColorEffect::drawPicture(System* system, MenuTexture* texture, Quad* quad, EffectLink* link)
{
    colour(system, quad);
    return Effect::drawPicture(system, texture, quad, link);
}

bool VariablePictureNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &firstPart, "First part") &&
           stream->data(system, &middlePart, "Middle part") && stream->data(system, &lastPart, "Last part");
}

bool VariablePictureNode::update(System* system, NodeState* state, Rect* rect, float dt)
{
    std::string name;
    // A part without Data adds nothing: "hud/", none and "ammo" join to "hud/ammo".
    appendPart(system, firstPart, name);
    appendPart(system, middlePart, name);
    appendPart(system, lastPart, name);
    picture = system->getPicture(name.c_str());
    return Node::update(system, state, rect, dt);
}

bool VariablePictureNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    // The picture is the one the last update found, and null before the first update.
    Quad quad(*area, clip);
    return drawThroughEffects(link, system, picture, &quad);
}

bool CullVariableNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &variable, "Variable") &&
           stream->data(system, &data, "Data");
}

bool CullVariableNode::drawChain(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link)
{
    // The floats are compared exactly, so values that differ only by rounding hide the chain too.
    // With either Data missing the chain draws. Hiding concerns drawing alone, as this class does
    // not override update.
    if (variable != nullptr && data != nullptr && variable->getFloat(system) != data->getFloat(system))
        return true;
    return Node::drawChain(system, state, area, clip, link);
}

} // namespace tovi::lumo

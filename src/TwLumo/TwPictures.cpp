/*
 * Turns data values into pictures and layout at run time. update() polls the Data fields and keeps
 * the results in members, which the picture nodes later draw from. Names pass through textOfData,
 * which bounds their length, before System::getPicture turns them into a texture pointer.
 * streamFields binds the fields and stops at the first one that fails. Two classes also act once
 * the fields are in: the transforms take their first values and the video node rewrites its film's
 * path.
 */
#include "TwLumo/TwPictures.h"

#include <algorithm>
#include <cstdio>

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(TwVariablePictureNode, Node, "tovi::lumo::TwVariablePictureNode")
LUMO_DEFINE_CLASS(TwTransformNode, TransformNode, "tovi::lumo::TwTransformNode")
LUMO_DEFINE_CLASS(TwTransformNodeSize, TransformNode, "tovi::lumo::TwTransformNodeSize")
LUMO_DEFINE_CLASS(TwAnimationNode, Node, "tovi::lumo::TwAnimationNode")
LUMO_DEFINE_CLASS(TwBinkNode, Node, "tovi::lumo::TwBinkNode")

std::string textOfData(System* system, Data* data, int max)
{
    std::string text;
    if (data == nullptr)
        return text;
    // Stops at the first zero or after max characters, so a result of exactly max characters may
    // be a cut text. Callers that must notice a name that is too long ask for one character more
    // than they allow.
    for (int i = 0; i < max; ++i) {
        int c = data->getChar(system, i);
        if (c == 0)
            break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// TwVariablePictureNode

bool TwVariablePictureNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) && stream->data(system, &pictureName, "picture str") &&
           stream->data(system, &redraw, "redraw");
}

bool TwVariablePictureNode::update(System* system, NodeState*, Rect*, float)
{
    if (redraw == nullptr)
        return false;
    // The request is cleared before the load, so one positive value costs one getPicture. A new
    // name alone changes nothing on show until redraw is raised again.
    if (redraw->getFloat(system) > 0.0f) {
        redraw->setFloat(system, 0.0f);
        std::string name = textOfData(system, pictureName, c_maxName);
        m_current = system->getPicture(name.c_str());
    }
    return true;
}

bool TwVariablePictureNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    Quad quad(*area, clip);
    return drawThroughEffects(link, system, m_current, &quad);
}

// TwTransformNode

bool TwTransformNode::streamFields(System* system, FieldStream* stream)
{
    // Starts from Node rather than TransformNode, because X and Y are bound as data here while the
    // size and the child go straight into the inherited members.
    return Node::streamFields(system, stream) && stream->data(system, &xData, "X") &&
           stream->data(system, &yData, "Y") && stream->float_(&width, "Width") &&
           stream->float_(&height, "Height") && stream->node(system, &transformedNode, "Transformed node");
}

bool TwTransformNode::read(System* system, IStream* stream)
{
    bool done = TransformNode::read(system, stream);
    // refresh is virtual, so the size variant takes its own values here too, before any update has
    // run.
    refresh(system);
    return done;
}

void TwTransformNode::refresh(System* system)
{
    // A missing data leaves the member at the value it already has.
    if (xData != nullptr)
        x = xData->getFloat(system);
    if (yData != nullptr)
        y = yData->getFloat(system);
}

bool TwTransformNode::update(System* system, NodeState*, Rect*, float)
{
    refresh(system);
    return true;
}

bool TwTransformNodeSize::streamFields(System* system, FieldStream* stream)
{
    // The mirror case: X and Y are plain floats and the size follows data. refresh below does not
    // call the base version, so nothing there overwrites the fixed offset.
    return Node::streamFields(system, stream) && stream->float_(&x, "X") && stream->float_(&y, "Y") &&
           stream->data(system, &widthData, "Width") && stream->data(system, &heightData, "Height") &&
           stream->node(system, &transformedNode, "Transformed node");
}

void TwTransformNodeSize::refresh(System* system)
{
    if (widthData != nullptr)
        width = widthData->getFloat(system);
    if (heightData != nullptr)
        height = heightData->getFloat(system);
}

// TwAnimationNode

bool TwAnimationNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) &&
           stream->data(system, &pictureName, "Picture name (without extension)") &&
           stream->int_(&frames, "Frames") && stream->boolean(&start, "Start") &&
           stream->boolean(&looping, "Looping");
}

MenuTexture* TwAnimationNode::frame(int number) const
{
    // Null stands both for a number outside the table and for a slot that holds no picture.
    return number >= 0 && number < c_maxFrames ? m_frames[number] : nullptr;
}

bool TwAnimationNode::usable(System* system, const std::string& name)
{
    // update fills slots 0 to frames inclusive, so frames = 19 uses all 20 slots and frames = 20
    // would write one past the end.
    const char* why = frames >= c_maxFrames        ? "more than 19 frames"
                      : static_cast<int>(name.size()) > c_maxName ? "a picture name over 120 characters"
                                                                  : nullptr;
    if (why == nullptr)
        return true;
    if (!m_warned && system != nullptr)
        system->log("Lumo: Warning: TwAnimationNode with %s is not run\r\n", why);
    // Never cleared again, so a node refused at every update logs once, and a different reason
    // later on is not logged.
    m_warned = true;
    return false;
}

bool TwAnimationNode::update(System* system, NodeState*, Rect*, float)
{
    if (pictureName == nullptr || !start)
        return true;
    // One character more than allowed is enough to know the name is too long.
    std::string name = textOfData(system, pictureName, c_maxName + 1);
    if (!usable(system, name))
        return true;
    // With frames = 3 the updates load _0, _1, _2 and _3, and the fifth finds m_next = 4. A
    // looping node then loads _0 in that same update; any other clears start and returns false
    // this once. m_next is already 0, so setting start again replays from the first picture.
    if (m_next > frames) {
        m_next = 0;
        if (!looping) {
            start = false;
            return false;
        }
    }
    char ending[16];
    // usable has bounded frames, so the longest ending is "_19.tga", which fits with its
    // terminator.
    std::snprintf(ending, sizeof(ending), "_%d.tga", m_next);
    m_frames[m_next] = system->getPicture((name + ending).c_str());
    ++m_next;
    return true;
}

// TwBinkNode

bool TwBinkNode::streamFields(System* system, FieldStream* stream)
{
    return Node::streamFields(system, stream) &&
           stream->data(system, &filmName, "Bink filename (without extension)") &&
           stream->data(system, &backgroundPicture, "Background picture") &&
           stream->float_(&fadeTime, "Fade time") && stream->data(system, &play, "Play");
}

bool TwBinkNode::read(System* system, IStream* stream)
{
    bool done = Node::read(system, stream);
    // The prefix is written into the data itself, so the flag must drop afterwards or a later read
    // could prefix the text twice. It stays up while the name or the System is missing, leaving
    // the work to a later read.
    if (m_pathPending && filmName != nullptr && system != nullptr) {
        // From "Menu/Texture/", where the System finds pictures, to the mod's folder.
        std::string relative = "../../" + system->getModPath() + textOfData(system, filmName, c_maxName);
        filmName->setString(system, relative.c_str());
        m_pathPending = false;
    }
    return done;
}

bool TwBinkNode::update(System* system, NodeState*, Rect*, float dt)
{
    if (play == nullptr)
        return true;
    // The still picture. m_lastName is shared with the film branch below, so switching play either
    // way counts as a change of name, provided the two names differ. draw ignores m_fade in this
    // state.
    if (play->getFloat(system) == 0.0f) {
        if (backgroundPicture == nullptr)
            return true;
        std::string name = textOfData(system, backgroundPicture, c_maxName);
        if (name != m_lastName) {
            m_lastName = name;
            m_current = system->getPicture(name.c_str());
            m_fade = 0;
        }
        return true;
    }
    if (filmName == nullptr)
        return true;
    std::string name = textOfData(system, filmName, c_maxName + 1);
    // 123 characters and ".tga" make 127. A refused name returns before m_lastName and m_current
    // are touched, so the picture on show stays.
    if (static_cast<int>(name.size()) > c_maxFilmName) {
        if (!m_warned)
            system->log("Lumo: Warning: TwBinkNode film name over %d characters is not played\r\n", c_maxFilmName);
        m_warned = true;
        return true;
    }
    if (name != m_lastName) {
        m_lastName = name;
        // Must come before m_current is replaced, since this is the picture draw fades from; after
        // a time with play at 0 it is the background picture.
        m_previous = m_current;
        m_current = system->getPicture((name + ".tga").c_str());
        // A film that does not load leaves the still picture on show, not a hole.
        if (m_current == nullptr && backgroundPicture != nullptr)
            m_current = system->getPicture(textOfData(system, backgroundPicture, c_maxName).c_str());
        m_fade = 0;
    }
    // With fadeTime = 2 and dt = 0.5 each update adds 0.25, so four complete the fade. The cap at
    // 1 keeps 1 - m_fade from going negative as an alpha. A fadeTime of 0 or less is never divided
    // by and ends the fade as soon as time passes.
    if (m_fade < 1.0f) {
        if (fadeTime > 0)
            m_fade = std::min(1.0f, m_fade + dt / fadeTime);
        else if (dt > 0)
            m_fade = 1.0f;
    }
    return true;
}

bool TwBinkNode::draw(System* system, NodeState*, Rect* area, Rect* clip, EffectLink* link)
{
    if (play == nullptr)
        return false;
    auto drawPicture = [&](MenuTexture* picture, float alpha) {
        if (picture == nullptr)
            return;
        Quad quad(*area, clip, Color{1, 1, 1, alpha});
        drawThroughEffects(link, system, picture, &quad);
    };
    // The outgoing picture is drawn first and the new one over it: at m_fade = 0.25 their alphas
    // are 0.75 and 0.25.
    if (play->getFloat(system) != 0.0f && m_fade < 1.0f) {
        drawPicture(m_previous, 1.0f - m_fade);
        drawPicture(m_current, m_fade);
    } else {
        drawPicture(m_current, 1.0f);
    }
    return true;
}

} // namespace tovi::lumo

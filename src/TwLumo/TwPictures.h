/*
 * Nodes whose picture, place or size comes from data at run time: a
 * picture named by a text and loaded again when "redraw" asks, two
 * transforms whose offset or size follows data, a frame animation that
 * loads the numbered pictures "<name>_<n>.tga" one an update, and the
 * video node, which shows a film (a picture the System's film textures
 * play) or a still background picture and cross-fades to a new film.
 *
 * Names are texts of data: a frame animation refuses more than 20 frames
 * or a name over 120 characters, and the video node a film name over 123
 * characters, each with one Warning; nothing is cut or written past a
 * table.
 */
#pragma once

#include <string>

#include "TwLumo/Node.h"
#include "TwLumo/TransformNode.h"

namespace tovi::lumo {

class TwVariablePictureNode : public Node {
    LUMO_CLASS(TwVariablePictureNode)
public:
    static constexpr int c_maxName = 255;

    bool streamFields(System* system, FieldStream* stream) override;
    // False (the chain behind stops) without "redraw".
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    // Without a picture: an untextured quad.
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    MenuTexture* currentPicture() const { return m_current; }

    Data* pictureName = nullptr;
    Data* redraw = nullptr;

private:
    MenuTexture* m_current = nullptr;
};

// A TransformNode offset by the values of "X" and "Y".
class TwTransformNode : public TransformNode {
    LUMO_CLASS(TwTransformNode)
public:
    bool streamFields(System* system, FieldStream* stream) override;
    bool read(System* system, IStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;

    Data* xData = nullptr;
    Data* yData = nullptr;

protected:
    // The members that follow data take their values.
    virtual void refresh(System* system);
};

// A TransformNode sized by the values of "Width" and "Height".
class TwTransformNodeSize : public TwTransformNode {
    LUMO_CLASS(TwTransformNodeSize)
public:
    bool streamFields(System* system, FieldStream* stream) override;

    Data* widthData = nullptr;
    Data* heightData = nullptr;

protected:
    void refresh(System* system) override;
};

class TwAnimationNode : public Node {
    LUMO_CLASS(TwAnimationNode)
public:
    static constexpr int c_maxFrames = 20;
    static constexpr int c_maxName = 120;

    bool streamFields(System* system, FieldStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System*, NodeState*, Rect*, Rect*, EffectLink*) override { return false; }

    MenuTexture* frame(int number) const;
    int nextFrame() const { return m_next; }

    Data* pictureName = nullptr;
    int frames = 0;
    bool start = false;
    bool looping = false;

private:
    // One Warning for a node that cannot run; false then.
    bool usable(System* system, const std::string& name);

    int m_next = 0;
    MenuTexture* m_frames[c_maxFrames] = {};
    bool m_warned = false;
};

class TwBinkNode : public Node {
    LUMO_CLASS(TwBinkNode)
public:
    // Names are at most this long, ".tga" included in 127.
    static constexpr int c_maxName = 127;
    static constexpr int c_maxFilmName = 123;

    bool streamFields(System* system, FieldStream* stream) override;
    // The film's name is made relative to the mod's folder, once.
    bool read(System* system, IStream* stream) override;
    bool update(System* system, NodeState* state, Rect* rect, float dt) override;
    bool draw(System* system, NodeState* state, Rect* area, Rect* clip, EffectLink* link) override;

    MenuTexture* currentPicture() const { return m_current; }
    MenuTexture* previousPicture() const { return m_previous; }
    float fade() const { return m_fade; }

    Data* filmName = nullptr;
    Data* backgroundPicture = nullptr;
    float fadeTime = 0.0f;
    Data* play = nullptr;

private:
    MenuTexture* m_current = nullptr;
    MenuTexture* m_previous = nullptr;
    std::string m_lastName;
    float m_fade = 0;
    bool m_pathPending = true;
    bool m_warned = false;
};

// The text of a data, at most max characters; "" without one.
std::string textOfData(System* system, Data* data, int max);

} // namespace tovi::lumo

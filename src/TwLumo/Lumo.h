/*
 * The menu framework (namespace tovi::lumo): a small reflective object
 * system on which every menu screen and the HUD are built. Classes are known
 * by named class descriptors (RuntimeObject.h), objects stream their labelled
 * fields (FieldStream.h), menu files are object graphs (MenuFile.h), and a
 * System (System.h) owns the named node tree, loads files, updates and draws
 * node chains and hands queued input to the nodes.
 *
 * This header holds the names every part of the framework shares. The
 * framework sits below the engine: it includes nothing of it, and reaches
 * files, pictures, fonts, sounds, the log and drawing only through the
 * virtual operations of its System.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tovi::lumo {

// Wide text of the framework: 16-bit units, as menu files store them.
using wchar16 = char16_t;

class RuntimeObject;
class ClassDescriptor;
class Object;
class FieldStream;
class IStream;
class OStream;
class ObjectList;
class System;
class Node;
class NameNode;
class Event;
class Action;
class Data;
class Effect;
class Function;
class Style;
class Tree;
class Pointer;

struct Rect;
struct Quad;
struct EventRecord;
struct NodeState;
struct EffectLink;

// Handles that a System hands out for its pictures, fonts and sounds. The
// framework only passes them back to the System that made them; the engine's
// System derives its records from these.
class MenuTexture {
public:
    virtual ~MenuTexture() = default;
};

class MenuFont {
public:
    virtual ~MenuFont() = default;
};

class Sound {
public:
    virtual ~Sound() = default;
};

// A System's store of captured quads: what is drawn between beginCapture
// and endCapture goes into a slot, and draw shows every filled slot again
// each frame, so that unchanged text is not laid out every frame. The
// owner frees a slot when its text changes.
class QuadCache {
public:
    virtual ~QuadCache() = default;
    virtual void beginCapture() = 0;
    // The slot that holds the capture, or -1 when the quads were drawn
    // as usual instead (nothing to keep, or no free slot).
    virtual int endCapture() = 0;
    virtual void draw() = 0;
    // Others than filled slots are ignored.
    virtual void freeSlot(int slot) = 0;
    virtual void clear() = 0;
};

// One language's texts of a lexicon file, keys compared without regard to
// case.
class Lexicon {
public:
    virtual ~Lexicon() = default;
    virtual bool getWString(const char* key, std::u16string& text) = 0;
};

// The box of one glyph of a font, in menu units: the advance of a character
// is before + width + after; the box is drawn yOffset above the pen's line.
struct GlyphMetrics {
    float before = 0;
    float width = 0;
    float after = 0;
    float height = 0;
    float yOffset = 0;
};

// Float to int, truncating toward zero. Values from menu files may be NaN or
// beyond the int range: NaN gives 0, the rest saturates.
int truncateToInt(float value);

} // namespace tovi::lumo

/*
 * Labelled object streams. Every class describes its persistent fields once,
 * in streamFields, as a sequence of typed, labelled operations on a
 * FieldStream; the same sequence reads a menu file (IStream), writes one
 * (OStream), releases the owned objects of an object (ReleaseVisitor) and
 * replaces references to a replaced object (RelinkVisitor):
 *
 *     bool MoveEffect::streamFields(System* s, FieldStream* f)
 *     {
 *         return Effect::streamFields(s, f) && f->data(s, &m_moveLength, "Move length") &&
 *                f->data(s, &m_moveDirection, "Move direction");
 *     }
 *
 * IStream and OStream store no labels: numbers are little-endian, texts are
 * length-prefixed, names are static strings (a length byte and at most 255
 * bytes), and objects nest as object records {size, object name, class name,
 * fields}. Every operation answers false when its bytes were not all read or
 * written or a nested operation failed; callers stop at the first false.
 *
 * Reading is bounded by what the stream holds: lengths, counts and record
 * sizes are checked against the bytes left before use, records nest at most
 * c_maxRecordDepth deep, and an object of the wrong class for its field is
 * released and leaves the field empty.
 */
#pragma once

#include <cstdint>
#include <unordered_set>

#include "TwLumo/Object.h"

namespace tovi::lumo {

// The deepest nesting of object records (files referenced from records count).
constexpr int c_maxRecordDepth = 64;
// Longest static string (its length is one byte).
constexpr int c_maxStaticString = 255;

class FieldStream : public RuntimeObject {
public:
    virtual bool isVisitor() const { return false; }

    virtual bool ubyte(uint8_t* value, const char* label) = 0;
    virtual bool byte(int8_t* value, const char* label) = 0;
    virtual bool ushort(uint16_t* value, const char* label) = 0;
    virtual bool short_(int16_t* value, const char* label) = 0;
    virtual bool ulong(uint32_t* value, const char* label) = 0;
    virtual bool long_(int32_t* value, const char* label) = 0;
    virtual bool float_(float* value, const char* label) = 0;
    virtual bool boolean(bool* value, const char* label) = 0;
    virtual bool int_(int* value, const char* label) = 0;
    // Null and "" both write as length 0 and read back as null.
    virtual bool cstring(char** value, const char* label) = 0;
    // Count 0 reads back as null.
    virtual bool wstring(wchar16** value, const char* label) = 0;
    virtual bool wchar(uint16_t* value, const char* label) = 0;
    // Names resolved through the System.
    virtual bool picture(System* system, MenuTexture** value, const char* label) = 0;
    virtual bool font(System* system, MenuFont** value, const char* label) = 0;
    virtual bool sound(System* system, Sound** value, const char* label) = 0;
    virtual bool list(System* system, ObjectList* value, const char* label) = 0;
    // The names serve field-by-field readers only.
    virtual bool enumeration(int* value, const char* const* names, int count, const char* label) = 0;
    // One object record; cls serves field-by-field readers only.
    virtual bool object(System* system, Object** value, const char* label, const ClassDescriptor* cls) = 0;

    // object with a default class; whatever arrives must be of that class,
    // else it is released and the field stays empty.
    bool event(System* system, Event** value, const char* label, const ClassDescriptor* cls = nullptr);
    bool action(System* system, Action** value, const char* label, const ClassDescriptor* cls = nullptr);
    bool data(System* system, Data** value, const char* label, const ClassDescriptor* cls = nullptr);
    bool effect(System* system, Effect** value, const char* label, const ClassDescriptor* cls = nullptr);
    bool function(System* system, Function** value, const char* label, const ClassDescriptor* cls = nullptr);
    bool node(System* system, Node** value, const char* label, const ClassDescriptor* cls = nullptr);
    bool style(System* system, Style** value, const char* label, const ClassDescriptor* cls = nullptr);
    bool tree(System* system, Tree** value, const char* label, const ClassDescriptor* cls = nullptr);
    bool nodeB(System* system, Node** value, const char* label, const ClassDescriptor* cls = nullptr)
    {
        return node(system, value, label, cls);
    }
    bool nodeC(System* system, Node** value, const char* label, const ClassDescriptor* cls = nullptr)
    {
        return node(system, value, label, cls);
    }

    // object for a slot of any Object class T.
    template <class T>
    bool typedObject(System* system, T** value, const char* label, const ClassDescriptor* cls);
};

class IStream : public FieldStream {
    LUMO_CLASS(IStream)
public:
    // The stream whose raw operations the typed ones use: itself, unless a
    // wrapper claimed it.
    IStream* top = this;

    bool ubyte(uint8_t* value, const char* label) override;
    bool byte(int8_t* value, const char* label) override;
    bool ushort(uint16_t* value, const char* label) override;
    bool short_(int16_t* value, const char* label) override;
    bool ulong(uint32_t* value, const char* label) override;
    bool long_(int32_t* value, const char* label) override;
    bool float_(float* value, const char* label) override;
    bool boolean(bool* value, const char* label) override;
    bool int_(int* value, const char* label) override;
    bool cstring(char** value, const char* label) override;
    bool wstring(wchar16** value, const char* label) override;
    bool wchar(uint16_t* value, const char* label) override;
    bool picture(System* system, MenuTexture** value, const char* label) override;
    bool font(System* system, MenuFont** value, const char* label) override;
    bool sound(System* system, Sound** value, const char* label) override;
    bool list(System* system, ObjectList* value, const char* label) override;
    bool enumeration(int* value, const char* const* names, int count, const char* label) override;
    bool object(System* system, Object** value, const char* label, const ClassDescriptor* cls) override;

    // Raw operations; the base class holds no bytes.
    virtual int bytesLeft() { return 0; }
    virtual bool skip(int count);
    // The count read.
    virtual int readBytes(void* buffer, int count);
    virtual int getPosition() { return 0; }
    virtual bool setPosition(int position);
    // A length byte and the bytes, terminated in the buffer; false when it
    // does not fit size bytes with its terminator.
    virtual bool staticString(System* system, char* buffer, int size, const char* label);

private:
    bool raw(void* value, int count) { return top->readBytes(value, count) == count; }
    // sizeof(T) bytes, least significant first whatever the host.
    template <class T>
    bool littleEndian(T* value);
    // A name of a picture, font or sound, read inline.
    bool resourceName(char* buffer);
    // The picture, font or sound the System finds by that name; null for none.
    template <class R>
    bool resource(System* system, R** value, R* (System::*find)(const char*));
};

class OStream : public FieldStream {
    LUMO_CLASS(OStream)
public:
    OStream* top = this;

    bool ubyte(uint8_t* value, const char* label) override;
    bool byte(int8_t* value, const char* label) override;
    bool ushort(uint16_t* value, const char* label) override;
    bool short_(int16_t* value, const char* label) override;
    bool ulong(uint32_t* value, const char* label) override;
    bool long_(int32_t* value, const char* label) override;
    bool float_(float* value, const char* label) override;
    bool boolean(bool* value, const char* label) override;
    bool int_(int* value, const char* label) override;
    bool cstring(char** value, const char* label) override;
    bool wstring(wchar16** value, const char* label) override;
    bool wchar(uint16_t* value, const char* label) override;
    bool picture(System* system, MenuTexture** value, const char* label) override;
    bool font(System* system, MenuFont** value, const char* label) override;
    bool sound(System* system, Sound** value, const char* label) override;
    bool list(System* system, ObjectList* value, const char* label) override;
    bool enumeration(int* value, const char* const* names, int count, const char* label) override;
    bool object(System* system, Object** value, const char* label, const ClassDescriptor* cls) override;

    // The count written.
    virtual int writeBytes(const void* buffer, int count);
    virtual void flush() {}
    virtual int getPosition() { return 0; }
    virtual bool setPosition(int position);
    // A length byte and the text; false for a text of more than 255 bytes.
    virtual bool staticString(System* system, const char* text, const char* label);

private:
    bool raw(const void* value, int count) { return top->writeBytes(value, count) == count; }
    template <class T>
    bool littleEndian(const T* value);
    bool resourceName(const char* name);
};

// One object record into the stream (see the header comment).
bool writeObjectRecord(System* system, Object** slot, OStream* stream);
// One object record from the stream into the slot (released first).
bool readObjectRecord(System* system, Object** slot, IStream* stream);

// A visitor of the objects and lists in fields: every value operation
// answers true and leaves the value alone.
class ObjectVisitor : public FieldStream {
public:
    bool isVisitor() const override { return true; }
    bool ubyte(uint8_t*, const char*) override { return true; }
    bool byte(int8_t*, const char*) override { return true; }
    bool ushort(uint16_t*, const char*) override { return true; }
    bool short_(int16_t*, const char*) override { return true; }
    bool ulong(uint32_t*, const char*) override { return true; }
    bool long_(int32_t*, const char*) override { return true; }
    bool float_(float*, const char*) override { return true; }
    bool boolean(bool*, const char*) override { return true; }
    bool int_(int*, const char*) override { return true; }
    bool cstring(char**, const char*) override { return true; }
    bool wstring(wchar16**, const char*) override { return true; }
    bool wchar(uint16_t*, const char*) override { return true; }
    bool picture(System*, MenuTexture**, const char*) override { return true; }
    bool font(System*, MenuFont**, const char*) override { return true; }
    bool sound(System*, Sound**, const char*) override { return true; }
    bool enumeration(int*, const char* const*, int, const char*) override { return true; }
};

// Releases owned objects. With keepNamed clear (release of Object.h) a named
// object in a field is only unlinked; with it set (the System releasing the
// fields of all its registered objects) a named object keeps its place and
// its own fields are released, once per pass.
class ReleaseVisitor : public ObjectVisitor {
public:
    explicit ReleaseVisitor(bool keepNamed) : m_keepNamed(keepNamed) {}

    bool list(System* system, ObjectList* value, const char* label) override;
    bool object(System* system, Object** value, const char* label, const ClassDescriptor* cls) override;

private:
    bool m_keepNamed;
    std::unordered_set<Object*> m_visitedNamed;
};

// Replaces every reference to one object by another: each named object is
// visited once per pass, unnamed ones always.
class RelinkVisitor : public ObjectVisitor {
public:
    RelinkVisitor(Object* oldObject, Object* newObject) : m_old(oldObject), m_new(newObject) {}

    bool list(System* system, ObjectList* value, const char* label) override;
    bool object(System* system, Object** value, const char* label, const ClassDescriptor* cls) override;

private:
    Object* m_old;
    Object* m_new;
    std::unordered_set<Object*> m_visitedNamed;
};

template <class T>
bool FieldStream::typedObject(System* system, T** value, const char* label, const ClassDescriptor* cls)
{
    Object* held = *value;
    bool done = object(system, &held, label, cls != nullptr ? cls : T::classDescriptor());
    if (held != nullptr && !held->isKindOf(T::classDescriptor()))
        release(system, &held);
    *value = static_cast<T*>(held);
    return done;
}

} // namespace tovi::lumo

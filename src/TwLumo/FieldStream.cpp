/*
 * Turns labelled field operations into bytes and back, and walks the same fields to release or
 * replace objects. The typed operations come down to raw reads and writes made through top, so a
 * wrapping stream sees the bytes. Objects nest because readObjectRecord and writeObjectRecord call
 * the object's own read or write, which can come back here for inner objects; a counter on the
 * System bounds that nesting. The two visitors move no bytes and remember the named objects they
 * have entered, so circular references end.
 */
#include "TwLumo/FieldStream.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "TwLumo/Data.h"
#include "TwLumo/Effect.h"
#include "TwLumo/Function.h"
#include "TwLumo/LumoString.h"
#include "TwLumo/MenuFile.h"
#include "TwLumo/Node.h"
#include "TwLumo/ObjectList.h"
#include "TwLumo/Style.h"
#include "TwLumo/Tree.h"
#include "TwLumo/System.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(IStream, RuntimeObject, "tovi::lumo::IStream")
LUMO_DEFINE_CLASS(OStream, RuntimeObject, "tovi::lumo::OStream")

bool FieldStream::event(System* s, Event** v, const char* l, const ClassDescriptor* c) { return typedObject(s, v, l, c); }
// These wrappers stand here and not in the header because typedObject needs the complete class for
// its cast and its descriptor, which the includes above provide. A null c makes typedObject pass
// the slot type's own descriptor.
bool FieldStream::action(System* s, Action** v, const char* l, const ClassDescriptor* c) { return typedObject(s, v, l, c); }
bool FieldStream::data(System* s, Data** v, const char* l, const ClassDescriptor* c) { return typedObject(s, v, l, c); }
bool FieldStream::effect(System* s, Effect** v, const char* l, const ClassDescriptor* c) { return typedObject(s, v, l, c); }
bool FieldStream::function(System* s, Function** v, const char* l, const ClassDescriptor* c) { return typedObject(s, v, l, c); }
bool FieldStream::node(System* s, Node** v, const char* l, const ClassDescriptor* c) { return typedObject(s, v, l, c); }
bool FieldStream::style(System* s, Style** v, const char* l, const ClassDescriptor* c) { return typedObject(s, v, l, c); }
bool FieldStream::tree(System* s, Tree** v, const char* l, const ClassDescriptor* c) { return typedObject(s, v, l, c); }

namespace {

// A value in another of the stream's types: a float as its bits, the rest converted.
template <class To, class From>
To converted(From from)
{
    // bit_cast demands equal sizes, so a float pairs with a 32-bit type: 1.0f travels as
    // 0x3F800000. A numeric cast would cut 1.5f down to 1. Integers use the cast, so the short -2
    // goes out as 0xFFFE and comes back as -2.
    if constexpr (std::is_same_v<To, float> || std::is_same_v<From, float>)
        return std::bit_cast<To>(from);
    else
        return static_cast<To>(from);
}

// A value read as another of the stream's values.
template <class Wire, class T>
bool readAs(IStream* stream, bool (IStream::*read)(Wire*, const char*), T* value, const char* label)
{
    // Read into a local first, so a failed read leaves the caller's value as it was.
    Wire bits;
    if (!(stream->*read)(&bits, label))
        return false;
    *value = converted<T>(bits);
    return true;
}

// A value written as another of the stream's values.
template <class Wire, class T>
bool writeAs(OStream* stream, bool (OStream::*write)(Wire*, const char*), const T* value, const char* label)
{
    // The stream operations take a pointer to a non-const value, so the converted copy also keeps
    // the caller's const value out of their reach.
    Wire bits = converted<Wire>(*value);
    return (stream->*write)(&bits, label);
}

} // namespace

// IStream: every typed value is read through top's raw operations.

template <class T>
bool IStream::littleEndian(T* value)
{
    uint8_t bytes[sizeof(T)];
    if (!raw(bytes, static_cast<int>(sizeof(T))))
        return false;
    // The accumulator has 32 bits, so T can be at most four bytes wide.
    uint32_t bits = 0;
    // Starts at the last byte, the most significant one: the bytes 34 12 (hex) give 0x12 and then
    // 0x1234.
    for (size_t i = sizeof(T); i-- > 0;)
        bits = (bits << 8) | bytes[i];
    *value = static_cast<T>(bits);
    return true;
}

bool IStream::ubyte(uint8_t* value, const char*) { return raw(value, 1); }

bool IStream::byte(int8_t* value, const char*) { return raw(value, 1); }

bool IStream::ushort(uint16_t* value, const char*) { return littleEndian(value); }

bool IStream::short_(int16_t* value, const char* label) { return readAs(this, &IStream::ushort, value, label); }

bool IStream::ulong(uint32_t* value, const char*) { return littleEndian(value); }

bool IStream::long_(int32_t* value, const char* label) { return readAs(this, &IStream::ulong, value, label); }

bool IStream::float_(float* value, const char* label) { return readAs(this, &IStream::ulong, value, label); }

// One byte; any value but 0 reads as true.
bool IStream::boolean(bool* value, const char* label) { return readAs(this, &IStream::ubyte, value, label); }

bool IStream::int_(int* value, const char* label) { return readAs(this, &IStream::long_, value, label); }

bool IStream::cstring(char** value, const char* label)
{
    // The old text goes first, because length 0 returns below without storing anything and the
    // slot has to be null by then.
    freeString(value);
    int length;
    if (!int_(&length, label))
        return false;
    if (length == 0)
        return true;
    // A length the stream cannot hold is a damaged file, not an allocation.
    if (length < 0 || length > top->bytesLeft())
        return false;
    // One more byte for the terminator; widening to size_t before the addition keeps the largest
    // int length from overflowing. Exhausted memory answers false like any other failed read.
    char* text = new (std::nothrow) char[static_cast<size_t>(length) + 1];
    if (text == nullptr)
        return false;
    // The buffer reaches the slot only when it is complete, so a short read has to free it here.
    if (!raw(text, length)) {
        delete[] text;
        return false;
    }
    text[length] = 0;
    *value = text;
    return true;
}

bool IStream::wstring(wchar16** value, const char* label)
{
    freeWideString(value);
    int count;
    if (!int_(&count, label))
        return false;
    if (count == 0)
        return true;
    // Each character takes two bytes, so 11 bytes left allow a count of 5. Halving the bytes left,
    // where doubling the count could overflow, keeps the comparison valid for a huge count.
    if (count < 0 || count > top->bytesLeft() / 2)
        return false;
    wchar16* text = new (std::nothrow) wchar16[static_cast<size_t>(count) + 1];
    if (text == nullptr)
        return false;
    for (int i = 0; i < count; ++i) {
        // Read one by one, so that each character gets its bytes in the right order on any host.
        if (!littleEndian(&text[i])) {
            delete[] text;
            return false;
        }
    }
    text[count] = 0;
    *value = text;
    return true;
}

// The low 16 bits of an int.
bool IStream::wchar(uint16_t* value, const char* label) { return readAs(this, &IStream::int_, value, label); }

// The buffer must have 256 bytes, for up to 255 characters and the terminator; no size is passed,
// and resource supplies such a buffer.
bool IStream::resourceName(char* buffer)
{
    uint8_t length;
    if (!raw(&length, 1) || !raw(buffer, length))
        return false;
    buffer[length] = 0;
    return true;
}

// Shared by pictures, fonts and sounds, with find naming the System's getter. The name's bytes are
// consumed even without a System, so the next field starts in the right place, and an empty name
// gives null with the answer true.
template <class R>
bool IStream::resource(System* system, R** value, R* (System::*find)(const char*))
{
    char name[256];
    if (!resourceName(name))
        return false;
    *value = system != nullptr && name[0] != 0 ? (system->*find)(name) : nullptr;
    return true;
}

bool IStream::picture(System* system, MenuTexture** value, const char*)
{
    return resource(system, value, &System::getPicture);
}

bool IStream::font(System* system, MenuFont** value, const char*) { return resource(system, value, &System::getFont); }

bool IStream::sound(System* system, Sound** value, const char*) { return resource(system, value, &System::getSound); }

bool IStream::list(System* system, ObjectList* value, const char*) { return value->readFrom(system, this); }

// The number is stored as it comes, even outside the names, which is why a user such as
// AnyKeyEvent::matches has a default case.
bool IStream::enumeration(int* value, const char* const*, int, const char* label) { return int_(value, label); }

// The expected class plays no part here; typedObject checks what arrived afterwards.
bool IStream::object(System* system, Object** value, const char*, const ClassDescriptor*)
{
    return readObjectRecord(system, value, this);
}

bool IStream::skip(int) { return false; }
// Reading nothing makes raw answer false for any count above 0, so typed reads fail until a
// derived stream supplies bytes.
int IStream::readBytes(void*, int) { return 0; }
bool IStream::setPosition(int) { return false; }

bool IStream::staticString(System*, char* buffer, int size, const char*)
{
    uint8_t length;
    // The terminator counts towards size: a buffer of 128 takes 127 characters. When the text is
    // too long, the stream stays just behind the length byte, so the caller has to stop there.
    if (!raw(&length, 1) || length + 1 > size || !raw(buffer, length))
        return false;
    buffer[length] = 0;
    return true;
}

// OStream: every typed value is written through top's raw operations.

template <class T>
bool OStream::littleEndian(const T* value)
{
    uint8_t bytes[sizeof(T)];
    // Lowest byte first by shifting, whatever the host's order: 0x1234 goes out as 34 12 (hex).
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(*value) >> (8 * i));
    return raw(bytes, static_cast<int>(sizeof(T)));
}

bool OStream::ubyte(uint8_t* value, const char*) { return raw(value, 1); }

bool OStream::byte(int8_t* value, const char*) { return raw(value, 1); }

bool OStream::ushort(uint16_t* value, const char*) { return littleEndian(value); }

bool OStream::short_(int16_t* value, const char* label) { return writeAs(this, &OStream::ushort, value, label); }

bool OStream::ulong(uint32_t* value, const char*) { return littleEndian(value); }

bool OStream::long_(int32_t* value, const char* label) { return writeAs(this, &OStream::ulong, value, label); }

bool OStream::float_(float* value, const char* label) { return writeAs(this, &OStream::ulong, value, label); }

bool OStream::boolean(bool* value, const char* label) { return writeAs(this, &OStream::ubyte, value, label); }

bool OStream::int_(int* value, const char* label) { return writeAs(this, &OStream::long_, value, label); }

bool OStream::cstring(char** value, const char* label)
{
    // A null text is passed on to writeBytes with count 0, so a derived stream has to accept that
    // and answer 0.
    int length = *value != nullptr ? static_cast<int>(std::strlen(*value)) : 0;
    return int_(&length, label) && raw(*value, length);
}

bool OStream::wstring(wchar16** value, const char* label)
{
    int count = wideLength(*value);
    if (!int_(&count, label))
        return false;
    // A count of 0 skips the loop, so a null text is not indexed.
    for (int i = 0; i < count; ++i)
        if (!littleEndian(&(*value)[i]))
            return false;
    return true;
}

// A single character takes the four bytes of an int, while a character inside wstring takes two.
// IStream::wchar reads the same four.
bool OStream::wchar(uint16_t* value, const char* label) { return writeAs(this, &OStream::int_, value, label); }

bool OStream::resourceName(const char* name)
{
    size_t length = name != nullptr ? std::strlen(name) : 0;
    // Tested before the length is narrowed to a byte: 256 would become 0 and leave the text's
    // bytes to be read as the next field.
    if (length > static_cast<size_t>(c_maxStaticString))
        return false;
    uint8_t byte = static_cast<uint8_t>(length);
    return raw(&byte, 1) && raw(name, static_cast<int>(length));
}

bool OStream::picture(System* system, MenuTexture** value, const char*)
{
    // With no System or no picture an empty name is written, which IStream::resource reads back as
    // null. Fonts and sounds do the same.
    return resourceName(system != nullptr && *value != nullptr ? system->getPictureName(*value) : nullptr);
}

bool OStream::font(System* system, MenuFont** value, const char*)
{
    return resourceName(system != nullptr && *value != nullptr ? system->getFontName(*value) : nullptr);
}

bool OStream::sound(System* system, Sound** value, const char*)
{
    return resourceName(system != nullptr && *value != nullptr ? system->getSoundName(*value) : nullptr);
}

bool OStream::list(System* system, ObjectList* value, const char*) { return value->writeTo(system, this); }

bool OStream::enumeration(int* value, const char* const*, int, const char* label) { return int_(value, label); }

bool OStream::object(System* system, Object** value, const char*, const ClassDescriptor*)
{
    return writeObjectRecord(system, value, this);
}

int OStream::writeBytes(const void*, int) { return 0; }
bool OStream::setPosition(int) { return false; }

// Writes the same bytes as resourceName, but as a virtual operation: a derived stream can change
// how record names are written without affecting picture, font and sound names.
bool OStream::staticString(System*, const char* text, const char*) { return resourceName(text); }

namespace {

// Counts the nesting of records on the System while it lives.
class RecordDepth {
public:
    // The counter belongs to the System and not to a stream, so a file loaded from inside a record
    // adds to the same depth. Without a System nothing is counted and tooDeep stays false.
    explicit RecordDepth(System* system) : m_depth(system != nullptr ? &system->recordDepth() : nullptr)
    {
        if (m_depth != nullptr)
            ++*m_depth;
    }
    // A copy would count down a second time for one count up.
    RecordDepth(const RecordDepth&) = delete;
    RecordDepth& operator=(const RecordDepth&) = delete;
    ~RecordDepth()
    {
        if (m_depth != nullptr)
            --*m_depth;
    }
    // The record being opened is already counted, so with a limit of 64 the 64th level passes and
    // the 65th is refused.
    bool tooDeep() const { return m_depth != nullptr && *m_depth > c_maxRecordDepth; }

private:
    int* m_depth;
};

// Start is the position of the size field, and the size includes that field's four bytes: a record
// from 100 to 130 has size 30. The stream must be able to seek back; the last step returns to the
// end, so that the next write follows the record.
bool patchRecordSize(OStream* stream, int start)
{
    int end = stream->getPosition();
    uint32_t size = static_cast<uint32_t>(end - start);
    return stream->setPosition(start) && stream->ulong(&size, "Ulong") && stream->setPosition(end);
}

// Writes one of three forms: a path with an empty class name for an object with its own file, a
// path with class name and fields for other named objects, or an empty path with class name and
// fields. An object whose path cannot be found is written as unnamed.
bool writeRecordBody(System* system, Object* object, OStream* stream)
{
    char path[c_maxPathLength + 1] = "";
    if (object->getName() == nullptr || system == nullptr || !system->getObjectPath(object, path, sizeof(path)))
        path[0] = 0;
    if (!stream->staticString(system, path, "Object name"))
        return false;
    // The empty class name tells readObjectRecord to load the object from its own file, so no
    // fields follow.
    if (path[0] != 0 && object->hasOwnFile())
        return stream->staticString(system, "", "Class name");
    // The full name, since createRecordObject finds the class by this text when reading.
    const char* className = object->getClassDescriptor()->getFullName();
    if (!stream->staticString(system, className, "Class name"))
        return false;
    if (!object->write(system, stream)) {
        if (system != nullptr)
            system->log("Lumo: Error: Writing to ostream \"%s\"\r\n", className);
        return false;
    }
    return true;
}

// Creates and counts an object of a class named in a record; null (after
// the unknown-class message) when there is no such Object class.
Object* createRecordObject(System* system, const char* className)
{
    ClassDescriptor* cls = ClassDescriptor::findClass(className);
    // A class can be known and still not derive from Object; without the second test the cast at
    // the end would be invalid.
    if (cls == nullptr || !cls->isKindOf(Object::classDescriptor())) {
        if (system != nullptr)
            system->log("Lumo: Error: Loading: Unknown class: %s\r\n", className);
        return nullptr;
    }
    RuntimeObject* instance = nullptr;
    createInstance(&instance, cls);
    return static_cast<Object*>(instance);
}

} // namespace

bool writeObjectRecord(System* system, Object** slot, OStream* stream)
{
    // Positions and bytes must come from the same stream, so everything below goes through top.
    OStream* out = stream->top;
    // Counted before the test, and counted down again by the destructor on every way out.
    RecordDepth depth(system);
    if (depth.tooDeep()) {
        // Named objects that embed each other would otherwise nest for ever.
        if (system != nullptr)
            system->log("Lumo: Error: Writing to ostream: records nested deeper than %d\r\n", c_maxRecordDepth);
        return false;
    }
    // The size is known only after the body is written, so a zero holds its place until
    // patchRecordSize comes back to this position.
    int start = out->getPosition();
    uint32_t placeholder = 0;
    if (!out->ulong(&placeholder, "Ulong"))
        return false;
    // A null slot still takes a complete record of 6 bytes, four for the size and one zero length
    // for each name, which reads back as null.
    if (*slot != nullptr) {
        if (!writeRecordBody(system, *slot, out))
            return false;
    } else if (!out->staticString(system, "", "Object name") || !out->staticString(system, "", "Class name")) {
        return false;
    }
    return patchRecordSize(out, start);
}

// Reads the header, then decides by the two names: a path refers to a registered object, a file or
// a new object to register, a class name alone means an unnamed object, and neither means null.
// True can come with an empty slot, as for an unknown class; false means that the stream cannot be
// read further.
bool readObjectRecord(System* system, Object** slot, IStream* stream)
{
    // Released before anything can fail, so an early return leaves the slot empty and not with its
    // former object.
    release(system, slot);
    IStream* in = stream->top;
    RecordDepth depth(system);
    if (depth.tooDeep()) {
        if (system != nullptr)
            system->log("Lumo: Error: Loading: records nested deeper than %d\r\n", c_maxRecordDepth);
        return false;
    }
    int start = in->getPosition();
    uint32_t size;
    char objectName[128];
    char className[64];
    if (!in->ulong(&size, "Ulong") || !in->staticString(system, objectName, sizeof(objectName), "Object name") ||
        !in->staticString(system, className, sizeof(className), "Class name"))
        return false;
    // The record must hold its own header and end inside the stream.
    int header = in->getPosition() - start;
    // The first test keeps the unsigned subtraction in the second from wrapping. With size 30 and
    // a header of 12 bytes, 18 must be left; if the record starts at 100, end becomes 130.
    if (size < static_cast<uint32_t>(header) || size - header > static_cast<uint32_t>(in->bytesLeft()))
        return false;
    int end = start + static_cast<int>(size);

    if (objectName[0] != 0) {
        // An object already registered under the path wins: the slot shares it, and any fields in
        // this record are passed over at the end.
        Object* found = system != nullptr ? system->findObject(objectName) : nullptr;
        if (found != nullptr) {
            *slot = found;
        } else if (className[0] == 0) {
            loadObjectFile(system, slot, objectName);
        } else if (Object* object = createRecordObject(system, className)) {
            // Registered before its fields are read, so that a record inside them naming this
            // object finds it and does not create a second one.
            if (system != nullptr)
                system->registerObjectAt(object, objectName);
            *slot = object;
            // A failure inside a named object is logged and reading goes on behind the record,
            // whereas the unnamed branch below answers false.
            if (!object->read(system, in) && system != nullptr)
                system->log("Lumo: Error reading from istream \"%s\"\r\n", className);
            if (in->getPosition() != end && system != nullptr)
                system->log("Lumo: Warning: reading differs from saved file \"%s\"\r\n", className);
        }
    } else if (className[0] != 0) {
        // An unknown class leaves the slot null, and the record's size still leads to the next
        // field.
        if (Object* object = createRecordObject(system, className)) {
            *slot = object;
            // The slot already holds the object, so after a failed read its owner can still
            // release it.
            if (!object->read(system, in)) {
                if (system != nullptr)
                    system->log("Lumo: Error: Reading from istream \"%s\"\r\n", className);
                return false;
            }
            if (in->getPosition() != end && system != nullptr)
                system->log("Lumo: Warning: Reading differs from saved file \"%s\"\r\n", className);
        }
    }
    // On to the record's end: records of unknown classes and fields of newer
    // versions are passed over. A class that read past its record's end has
    // misread it; moving back would read the same bytes again.
    int position = in->getPosition();
    if (position > end)
        return false;
    // When the fields end at 124 and the record at 130, 6 bytes are passed over; an exact read
    // skips 0.
    return in->skip(end - position);
}

// The release visitor.

bool ReleaseVisitor::list(System* system, ObjectList* value, const char*)
{
    // The list is cleared whatever m_keepNamed says; the flag matters to single object fields.
    value->clear(system);
    return true;
}

bool ReleaseVisitor::object(System* system, Object** value, const char*, const ClassDescriptor*)
{
    // Kept in a local because the slot is cleared before the object is visited.
    Object* object = *value;
    if (object == nullptr)
        return true;
    if (object->getName() != nullptr) {
        if (!m_keepNamed) {
            *value = nullptr;
            return true;
        }
        // Named objects may refer to each other in circles: each once.
        if (!m_visitedNamed.insert(object).second)
            return true;
        return object->visitRelease(system, this);
    }
    *value = nullptr;
    // The object's fields are released while it surely exists, since giving up the reference below
    // may destroy it. A failure among the fields is passed on, but the reference is given up all
    // the same.
    bool released = object->visitRelease(system, this);
    RuntimeObject* instance = object;
    releaseRef(&instance);
    return released;
}

// The relink visitor.

bool RelinkVisitor::list(System* system, ObjectList* value, const char* label)
{
    bool relinked = true;
    ObjectList::Element* element = value->firstElement();
    while (element != nullptr) {
        // Fetched before the element can be removed below.
        ObjectList::Element* next = element->next;
        Object* object = element->object;
        // The call stands left of the && so that later elements are still visited after one has
        // failed.
        relinked = this->object(system, &object, label, value->getElementClass()) && relinked;
        // The replacement may be of a class this list does not take; it is then released, and its
        // element removed like any that ends up null.
        if (object != nullptr && !object->isKindOf(value->getElementClass()))
            release(system, &object);
        // Stored before the removal, so that remove meets null and not an object just released.
        element->object = object;
        if (object == nullptr)
            value->remove(system, element);
        element = next;
    }
    return relinked;
}

bool RelinkVisitor::object(System* system, Object** value, const char*, const ClassDescriptor*)
{
    Object* object = *value;
    if (object == nullptr)
        return true;
    // Tested before the visited set, so that every reference met is replaced and not just the
    // first; the old object's own fields are not entered. A null m_new empties the slot, and list
    // then drops the element.
    if (object == m_old) {
        *value = m_new;
        return true;
    }
    // An unnamed object does not enter the set: reached through two fields, it is visited twice. A
    // named one is entered the first time and answers true after that, which ends circles.
    if (object->getName() != nullptr && !m_visitedNamed.insert(object).second)
        return true;
    return object->visitRelink(system, this);
}

} // namespace tovi::lumo

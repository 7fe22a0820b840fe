#include "TwLumo/NodeTree.h"

#include <cstring>
#include <string>
#include <vector>

#include "TwLumo/FieldStream.h"
#include "TwLumo/LumoString.h"
#include "TwLumo/MenuFile.h"

namespace tovi::lumo {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The length of the path's first component.
int componentLength(const char* path)
{
    int length = 0;
    while (path[length] != 0 && !isSeparator(path[length]))
        ++length;
    return length;
}

bool isPlainComponent(const char* text, int length)
{
    if (length < 1 || length > c_maxPathComponent)
        return false;
    return !(length == 1 && text[0] == '.') && !(length == 2 && text[0] == '.' && text[1] == '.');
}

bool sameComponent(const char* name, const char* component, int length)
{
    return std::strncmp(name, component, length) == 0 && name[length] == 0;
}

} // namespace

bool isPlainPath(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return true;
    if (std::strlen(path) > static_cast<size_t>(c_maxPathLength))
        return false;
    for (;;) {
        int length = componentLength(path);
        if (!isPlainComponent(path, length))
            return false;
        if (path[length] == 0)
            return true;
        path += length + 1;
    }
}

NodeTree::Entry::~Entry()
{
    delete m_firstChild;
    // Siblings in a loop: a folder may hold thousands.
    Entry* sibling = m_next;
    while (sibling != nullptr) {
        Entry* next = sibling->m_next;
        sibling->m_next = nullptr;
        delete sibling;
        sibling = next;
    }
    freeString(&m_name);
}

const char* NodeTree::Entry::getName() const
{
    if (m_folder)
        return m_name;
    return m_object != nullptr ? m_object->getName() : nullptr;
}

bool NodeTree::Entry::setName(const char* name) { return replaceString(&m_name, name); }

NodeTree::NodeTree() : m_root(new Entry)
{
    m_root->m_folder = true;
}

NodeTree::~NodeTree() { delete m_root; }

void NodeTree::insertChild(Entry* folder, Entry* child)
{
    // Folders first, by name; then leaves by their objects' names. An equal
    // name goes after the entries that hold it already.
    Entry** link = &folder->m_firstChild;
    while (*link != nullptr) {
        Entry* entry = *link;
        if (child->m_folder) {
            if (!entry->m_folder || std::strcmp(child->getName(), entry->getName()) < 0)
                break;
        } else if (!entry->m_folder && std::strcmp(child->getName(), entry->getName()) < 0) {
            break;
        }
        link = &entry->m_next;
    }
    child->m_next = *link;
    *link = child;
}

NodeTree::Entry* NodeTree::findFolderChild(const Entry* folder, const char* name, int length)
{
    for (Entry* child = folder->m_firstChild; child != nullptr; child = child->m_next)
        if (child->m_folder && sameComponent(child->m_name, name, length))
            return child;
    return nullptr;
}

bool NodeTree::hasLeafNamed(const Entry* folder, const char* name, int length)
{
    for (const Entry* child = folder->m_firstChild; child != nullptr; child = child->m_next)
        if (!child->m_folder && child->getName() != nullptr && sameComponent(child->getName(), name, length))
            return true;
    return false;
}

bool NodeTree::canMakeFolder(const char* folderPath) const
{
    if (!isPlainPath(folderPath))
        return false;
    const Entry* folder = m_root;
    for (const char* path = folderPath; path != nullptr && *path != 0;) {
        int length = componentLength(path);
        const Entry* child = findFolderChild(folder, path, length);
        if (child == nullptr)
            // The rest can be made unless a leaf holds the next name.
            return !hasLeafNamed(folder, path, length);
        folder = child;
        path += length + (path[length] != 0 ? 1 : 0);
    }
    return true;
}

NodeTree::Entry* NodeTree::getFolder(System*, const char* folderPath)
{
    if (!isPlainPath(folderPath))
        return nullptr;
    Entry* folder = m_root;
    for (const char* path = folderPath; path != nullptr && *path != 0;) {
        int length = componentLength(path);
        Entry* child = findFolderChild(folder, path, length);
        if (child == nullptr) {
            if (hasLeafNamed(folder, path, length))
                return nullptr;
            child = new (std::nothrow) Entry;
            if (child == nullptr)
                return nullptr;
            child->m_folder = true;
            child->m_name = new (std::nothrow) char[length + 1];
            if (child->m_name == nullptr) {
                delete child;
                return nullptr;
            }
            std::memcpy(child->m_name, path, length);
            child->m_name[length] = 0;
            insertChild(folder, child);
        }
        folder = child;
        path += length + (path[length] != 0 ? 1 : 0);
    }
    return folder;
}

bool NodeTree::addObject(System* system, Object* object, const char* folderPath)
{
    if (object == nullptr || object->getName() == nullptr || containsObject(object))
        return false;
    const char* name = object->getName();
    size_t nameLength = std::strlen(name);
    size_t folderLength = folderPath != nullptr ? std::strlen(folderPath) : 0;
    // The object's full path must be a plain path too.
    if (!isPlainComponent(name, static_cast<int>(nameLength)) || componentLength(name) != static_cast<int>(nameLength) ||
        folderLength + 1 + nameLength > static_cast<size_t>(c_maxPathLength))
        return false;
    Entry* folder = getFolder(system, folderPath);
    if (folder == nullptr)
        return false;
    Entry* leaf = new (std::nothrow) Entry;
    if (leaf == nullptr)
        return false;
    leaf->m_object = object;
    insertChild(folder, leaf);
    return true;
}

bool NodeTree::removeObject(System*, const Object* object)
{
    const Entry* parent = nullptr;
    const Entry* leaf = findLeafIn(m_root, object, &parent);
    if (leaf == nullptr)
        return false;
    Entry* folder = const_cast<Entry*>(parent);
    for (Entry** link = &folder->m_firstChild; *link != nullptr; link = &(*link)->m_next) {
        if (*link == leaf) {
            Entry* removed = *link;
            *link = removed->m_next;
            removed->m_next = nullptr;
            delete removed;
            return true;
        }
    }
    return false;
}

const NodeTree::Entry* NodeTree::findLeafIn(const Entry* folder, const Object* object, const Entry** parent)
{
    for (const Entry* child = folder->m_firstChild; child != nullptr; child = child->m_next) {
        if (child->m_folder) {
            if (const Entry* found = findLeafIn(child, object, parent))
                return found;
        } else if (child->m_object == object) {
            *parent = folder;
            return child;
        }
    }
    return nullptr;
}

NodeTree::Entry* NodeTree::findLeaf(const Object* object) const
{
    if (object == nullptr)
        return nullptr;
    const Entry* parent = nullptr;
    return const_cast<Entry*>(findLeafIn(m_root, object, &parent));
}

const NodeTree::Entry* NodeTree::findIn(const Entry* folder, const char* path)
{
    int length = componentLength(path);
    for (const Entry* child = folder->m_firstChild; child != nullptr; child = child->m_next) {
        if (child->m_folder) {
            if (path[length] != 0 && sameComponent(child->m_name, path, length))
                if (const Entry* found = findIn(child, path + length + 1))
                    return found;
        } else if (child->getName() != nullptr) {
            int order = std::strcmp(child->getName(), path);
            if (order == 0)
                return child;
            if (order > 0)
                break;
        }
    }
    return nullptr;
}

Object* NodeTree::find(System*, const char* path) const
{
    if (path == nullptr || path[0] == 0 || !isPlainPath(path))
        return nullptr;
    const Entry* leaf = findIn(m_root, path);
    return leaf != nullptr ? leaf->m_object : nullptr;
}

bool NodeTree::pathOf(const Entry* target, const Entry* folder, char* buffer, int size, int used) const
{
    for (const Entry* child = folder->m_firstChild; child != nullptr; child = child->m_next) {
        if (child == target) {
            const char* name = child->getName();
            int length = static_cast<int>(std::strlen(name));
            if (used + length + 1 > size)
                return false;
            std::memcpy(buffer + used, name, length + 1);
            return true;
        }
        if (child->m_folder) {
            int length = static_cast<int>(std::strlen(child->m_name));
            if (used + length + 2 > size)
                continue;
            std::memcpy(buffer + used, child->m_name, length);
            buffer[used + length] = '/';
            if (pathOf(target, child, buffer, size, used + length + 1))
                return true;
        }
    }
    return false;
}

bool NodeTree::getPath(const Object* object, char* buffer, int size) const
{
    if (object == nullptr || object->getName() == nullptr || size < 1)
        return false;
    const Entry* leaf = findLeaf(object);
    if (leaf == nullptr)
        return false;
    if (size > c_maxPathLength + 1)
        size = c_maxPathLength + 1;
    return pathOf(leaf, m_root, buffer, size, 0);
}

template <class Visit>
bool NodeTree::forEachLeaf(Entry* folder, Visit visit)
{
    bool all = true;
    for (Entry* child = folder->m_firstChild; child != nullptr; child = child->m_next) {
        if (child->m_folder)
            all = forEachLeaf(child, visit) && all;
        else if (child->m_object != nullptr)
            all = visit(child->m_object) && all;
    }
    return all;
}

bool NodeTree::saveAll(System* system)
{
    return forEachLeaf(m_root, [system](Object* object) {
        Object* slot = object;
        return saveObjectFile(system, &slot);
    });
}

bool NodeTree::visitAll(System* system, FieldStream* stream)
{
    // Each object goes in as a copy: what a visitor does to the field it was
    // handed stays out of the tree.
    return forEachLeaf(m_root, [system, stream](Object* object) {
        Object* slot = object;
        return stream->object(system, &slot, "Object", nullptr);
    });
}

void NodeTree::releaseFieldsAll(System* system)
{
    ReleaseVisitor visitor(true);
    visitAll(system, &visitor);
}

void NodeTree::destroyAll(System* system)
{
    releaseFieldsAll(system);
    std::vector<Object*> objects;
    forEachLeaf(m_root, [&objects](Object* object) {
        objects.push_back(object);
        return true;
    });
    delete m_root->m_firstChild;
    m_root->m_firstChild = nullptr;
    for (Object* object : objects) {
        RuntimeObject* instance = object;
        releaseRef(&instance);
    }
}

} // namespace tovi::lumo

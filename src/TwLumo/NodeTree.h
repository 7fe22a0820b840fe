/*
 * The System's tree of named objects, addressed by path ("Join/Lan/Start").
 * Folders hold folders first, in ascending name order, then leaves in
 * ascending order of their objects' names (byte-wise; equal names keep
 * their insertion order). A leaf holds one registered object and takes its
 * name from the object. Paths separate components with '/' or '\'.
 *
 * Paths become file names (an object with a file of its own is saved under
 * its path), so a path is refused unless it is plain: at most 255
 * characters, components of 1 to 127 characters, none "." or "..".
 */
#pragma once

#include "TwLumo/Lumo.h"

namespace tovi::lumo {

constexpr int c_maxPathLength = 255;
constexpr int c_maxPathComponent = 127;

// Whether a path may name an object (an empty path is the root).
bool isPlainPath(const char* path);

class NodeTree {
public:
    class Entry {
    public:
        Entry() = default;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // Deletes the entry, its children and its following siblings.
        ~Entry();

        // A folder's own name, or the object's name for a leaf.
        const char* getName() const;
        bool setName(const char* name);
        Object* getObject() const { return m_object; }
        void setObject(Object* object) { m_object = object; }
        bool isFolder() const { return m_folder; }
        Entry* getFirstChild() const { return m_firstChild; }
        Entry* getNext() const { return m_next; }

    private:
        friend class NodeTree;
        bool m_folder = false;
        char* m_name = nullptr;
        Object* m_object = nullptr;
        Entry* m_firstChild = nullptr;
        Entry* m_next = nullptr;
    };

    NodeTree();
    NodeTree(const NodeTree&) = delete;
    NodeTree& operator=(const NodeTree&) = delete;
    // Deletes the entries, not the objects.
    ~NodeTree();

    // Saves every registered object that has a file of its own; false when
    // one failed (the others are still saved).
    bool saveAll(System* system);
    bool containsObject(const Object* object) const { return findLeaf(object) != nullptr; }
    // Adds a named object under the folder path (created as needed). False
    // for an unnamed object, a path that is not plain, or a component that
    // names an existing leaf.
    bool addObject(System* system, Object* object, const char* folderPath);
    // The folder at the path, created as needed; null when it cannot be.
    Entry* getFolder(System* system, const char* folderPath);
    // Whether an object could be added under the folder path: its folders
    // exist or can be made.
    bool canMakeFolder(const char* folderPath) const;
    // Unlinks and deletes the object's leaf, not the object.
    bool removeObject(System* system, const Object* object);
    // Releases the unnamed objects of every registered object's fields.
    void releaseFieldsAll(System* system);
    // Destroys every registered object (their fields released first) and
    // empties the tree.
    void destroyAll(System* system);
    Object* find(System* system, const char* path) const;
    Entry* findLeaf(const Object* object) const;
    // The folder names joined by '/' and the object's name; false when the
    // object is not registered or the path does not fit.
    bool getPath(const Object* object, char* buffer, int size) const;
    // Passes every registered object to the stream's object operation.
    bool visitAll(System* system, FieldStream* stream);
    Entry* root() const { return m_root; }

private:
    static void insertChild(Entry* folder, Entry* child);
    static Entry* findFolderChild(const Entry* folder, const char* name, int length);
    static bool hasLeafNamed(const Entry* folder, const char* name, int length);
    static const Entry* findIn(const Entry* folder, const char* path);
    static const Entry* findLeafIn(const Entry* folder, const Object* object, const Entry** parent);
    bool pathOf(const Entry* target, const Entry* folder, char* buffer, int size, int used) const;
    template <class Visit>
    static bool forEachLeaf(Entry* folder, Visit visit);

    Entry* m_root;
};

} // namespace tovi::lumo

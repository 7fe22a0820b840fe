/*
 * Runs the menu: it holds the object tree, the input queue, the pointer and the start node, and
 * drives them through update and draw. Objects enter through the register functions, which need
 * the tree that init makes; load reads a file, may adopt its root as start node and runs a first
 * update. Reregistering swaps one object for another and redirects the references to the old one.
 * The platform calls answer by default that nothing is available, and the code here copes with
 * those answers.
 */
#include "TwLumo/System.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "TwLumo/Effect.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/Function.h"
#include "TwLumo/MenuFile.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/Style.h"

namespace tovi::lumo {

LUMO_DEFINE_CLASS(System, Object, "tovi::lumo::System")

System::System(float width, float height)
{
    // During construction this reaches System's own onResize, not one of a derived class.
    setSize(width, height);
    m_rootState.setTarget(2, true);
    m_rootState.current = 2;
}

System::~System()
{
    // After shutdown the queue and the tree are null here, which delete ignores.
    delete m_cache;
    delete m_inputQueue;
    delete m_nodeTree;
}

bool System::init()
{
    // The tree marks the System as initialised: a second call changes nothing, and after shutdown
    // has cleared it init can run again.
    if (m_nodeTree != nullptr)
        return true;
    m_nodeTree = new (std::nothrow) NodeTree;
    if (m_nodeTree == nullptr)
        return false;
    Style* style = new (std::nothrow) Style("System", nullptr);
    // Once registered, the style belongs to the tree and goes with it; if registration fails it is
    // still owned here and must be deleted. The pointer kept in m_systemStyle is only a shortcut.
    if (style != nullptr && registerObject(style, nullptr) != nullptr)
        m_systemStyle = style;
    else
        delete style;
    // A missing queue, style or pointer does not fail init, as their users test for null.
    m_inputQueue = new (std::nothrow) InputQueue(11);
    Object* pointer = nullptr;
    createObject(this, &pointer, Pointer::classDescriptor());
    m_pointer = static_cast<Pointer*>(pointer);
    return true;
}

bool System::shutdown()
{
    // The references held here go while the tree and its objects still exist; after destroyAll
    // they could point at destroyed objects.
    release(this, &m_pointer);
    release(this, &m_startNode);
    if (m_nodeTree != nullptr) {
        m_nodeTree->destroyAll(this);
        delete m_nodeTree;
        m_nodeTree = nullptr;
    }
    delete m_inputQueue;
    m_inputQueue = nullptr;
    // The tree owned the style, so the pointer is only cleared.
    m_systemStyle = nullptr;
    return true;
}

void System::setSize(float width, float height)
{
    float oldSize[2] = {m_area.w, m_area.h};
    float newSize[2] = {width, height};
    // The area is centred on the origin: 800 by 600 runs from -400 to 400 across and from -300 to
    // 300 down.
    m_area = Rect(-width / 2, -height / 2, width, height, 0);
    // Comes last, so that a handler already sees the new area.
    onResize(oldSize, newSize);
}

bool System::update(float dt)
{
    if (!beginUpdate(dt))
        return false;
    NodeState::UpdateArgs args;
    args.system = this;
    args.rect = &m_area;
    args.dt = dt;
    args.pointerInside = true;
    args.parentEnabled = true;
    // The root state goes first because the start node's chain is updated against it. Queued input
    // is handled after the nodes and the pointer after that; a failure at any step skips the rest,
    // endUpdate included.
    m_rootState.update(args);
    if (m_startNode != nullptr && !m_startNode->updateChain(this, &m_rootState, &m_area, dt))
        return false;
    if (m_inputQueue != nullptr && !m_inputQueue->process(this))
        return false;
    if (m_pointer != nullptr && !m_pointer->update(this, dt))
        return false;
    return endUpdate(dt);
}

bool System::draw()
{
    beginDraw();
    if (m_startNode != nullptr) {
        EffectLink root;
        // The chain starts with an empty effect link and no clip rectangle. The pointer is drawn
        // afterwards and so lies over the nodes.
        m_startNode->drawChain(this, &m_rootState, &m_area, nullptr, &root);
    }
    if (m_pointer != nullptr && !m_pointer->draw(this))
        return false;
    endDraw();
    return true;
}

bool System::pointerMove(float x, float y) { return m_pointer != nullptr ? m_pointer->pointerMove(this, x, y) : true; }

IStream* System::openInputFile(const char*) { return nullptr; }
OStream* System::openOutputFile(const char*) { return nullptr; }

void System::closeInputFile(IStream* stream)
{
    // The stream frees itself through destroy, so the caller must not use it afterwards.
    if (stream != nullptr)
        stream->destroy();
}

void System::closeOutputFile(OStream* stream)
{
    if (stream != nullptr)
        stream->destroy();
}

bool System::adjustPointerPosition(float*, float*) { return true; }
bool System::drawGlyph(int, MenuFont*, Quad*) { return false; }
// With this answer glyphMetrics falls back to zeroed metrics, so measured text has width 0.
bool System::getGlyphMetrics(int, MenuFont*, GlyphMetrics*) { return false; }
float System::getKerning(int, int, MenuFont*) { return 0; }
float System::getFontHeight(MenuFont*) { return 0; }
MenuFont* System::getFont(const char*) { return nullptr; }
const char* System::getFontName(MenuFont*) { return nullptr; }
bool System::drawPicture(MenuTexture*, Quad*) { return false; }
MenuTexture* System::getPicture(const char*) { return nullptr; }
const char* System::getPictureName(MenuTexture*) { return nullptr; }
float System::getPictureWidth(MenuTexture*) { return 0; }
float System::getPictureHeight(MenuTexture*) { return 0; }
bool System::playSound(Sound*, float) { return false; }
Sound* System::getSound(const char*) { return nullptr; }
const char* System::getSoundName(Sound*) { return nullptr; }
bool System::beginUpdate(float) { return true; }
bool System::endUpdate(float) { return true; }
void System::onResize(const float*, const float*) {}
// Scale 1 is the value at which styles do not snap.
float System::getFontScale(MenuFont*) { return 1; }
std::u16string System::getLocaleString(int) { return std::u16string(); }
QuadCache* System::createQuadCache(int, int) { return nullptr; }
Lexicon* System::loadLexicon(const char*, const char*) { return nullptr; }
std::string System::takeClipboardText() { return std::string(); }
bool System::isPointerButtonDown(int) { return false; }
std::string System::getModPath() { return std::string(); }

GlyphMetrics glyphMetrics(System* system, int code, MenuFont* font)
{
    GlyphMetrics metrics;
    // Set back to the defaults because a failing call may have filled in some of the fields.
    if (system == nullptr || !system->getGlyphMetrics(code, font, &metrics))
        metrics = GlyphMetrics();
    return metrics;
}

float tallestGlyphOffset(System* system, MenuFont* font, const std::string& text)
{
    // An empty text is measured as if it were a space.
    if (text.empty())
        return glyphMetrics(system, ' ', font).yOffset;
    // Starting from the first character instead of 0 keeps negative offsets right: if all are -2,
    // the result is -2.
    float tallest = glyphMetrics(system, static_cast<unsigned char>(text[0]), font).yOffset;
    for (char c : text)
        tallest = std::max(tallest, glyphMetrics(system, static_cast<unsigned char>(c), font).yOffset);
    return tallest;
}

int System::getFileSize(const char* name)
{
    IStream* stream = openInputFile(name);
    if (stream == nullptr)
        return -1;
    // What a newly opened stream has left is taken as the size. The file is opened directly, not
    // through the cache as in openStream.
    int size = stream->bytesLeft();
    closeInputFile(stream);
    return size;
}

bool System::visitRelink(System* system, FieldStream* stream)
{
    // Shows the System's own references to the visitor. reregisterObject depends on this: without
    // it the start node or pointer could still refer to a replaced object.
    return Object::streamFields(system, stream) && stream->int_(&m_lockCount, "Lock count") &&
           stream->typedObject(system, &m_pointer, "Pointer", Pointer::classDescriptor()) &&
           stream->node(system, &m_startNode, "Start node");
}

namespace {

// Keeps null out of %s, for which C defines no result.
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The checks before an object joins the tree: a named object whose onCreate
// agrees. What fails is logged with the caller's words.
bool mayRegister(System* system, Object* obj, const char* path, const char* verb, const char* onCreateCaller)
{
    if (obj == nullptr) {
        system->log("Lumo: Error: Cannot %s null pointers\r\n", verb);
        return false;
    }
    if (obj->getName() == nullptr) {
        system->log("Lumo: Error: Cannot %s objects without name\r\n", verb);
        return false;
    }
    // Runs last because it calls into the object: one without a name never gets that far.
    if (!obj->onCreate(system)) {
        system->log("Lumo: Error: %s onCreate returned false (%s %s)\r\n", onCreateCaller, obj->getName(),
                    orEmpty(path));
        return false;
    }
    return true;
}

} // namespace

Object* System::registerObject(Object* obj, const char* path)
{
    // The instance is counted only once the tree has accepted it. On failure the object stays with
    // the caller, though its onCreate may already have run.
    if (!mayRegister(this, obj, path, "register", "register") || !addObject(obj, path))
        return nullptr;
    obj->getClassDescriptor()->instanceCreated();
    return obj;
}

bool System::addObject(Object* obj, const char* path)
{
    if (m_nodeTree == nullptr || !m_nodeTree->addObject(this, obj, path)) {
        log("Lumo: Error: Adding named object to nodetree (%s %s)\r\n", obj->getName(), orEmpty(path));
        return false;
    }
    return true;
}

bool System::registerObjectAt(Object* obj, const char* fullPath)
{
    if (obj == nullptr || fullPath == nullptr || fullPath[0] == 0 || m_nodeTree == nullptr || !isPlainPath(fullPath))
        return false;
    const char* slash = std::strrchr(fullPath, '/');
    const char* backslash = std::strrchr(fullPath, '\\');
    // The last separator of either kind splits the path: "a/b\c" gives folder "a/b" and name "c",
    // and a path without one gives an empty folder.
    const char* split = slash > backslash ? slash : backslash;
    std::string folder = split != nullptr ? std::string(fullPath, split) : std::string();
    const char* name = split != nullptr ? split + 1 : fullPath;
    // A taken path is a success only if this very object is there already; another object is not
    // replaced.
    if (Object* there = findObject(fullPath))
        return there == obj;
    // Everything that could fail is checked before the object is renamed,
    // so that it is either registered or left as it was.
    if (!m_nodeTree->canMakeFolder(folder.c_str()))
        return false;
    // An object with a name is taken to be in the tree, and leaves it under the old name before
    // the new one is set.
    bool hadName = obj->getName() != nullptr;
    if (hadName)
        m_nodeTree->removeObject(this, obj);
    if (!obj->setName(name))
        return false;
    if (!m_nodeTree->addObject(this, obj, folder.c_str())) {
        // An object that came without a name goes back without one.
        if (!hadName)
            obj->setName(nullptr);
        return false;
    }
    return true;
}

bool System::unregisterObject(Object* obj) { return m_nodeTree != nullptr && m_nodeTree->removeObject(this, obj); }

Object* System::findObject(const char* path) { return m_nodeTree != nullptr ? m_nodeTree->find(this, path) : nullptr; }

bool System::callFunction(const char* path)
{
    Function* function = lumoCast<Function>(findObject(path));
    return function != nullptr && function->call(this);
}

Object* System::reregisterObject(Object* obj, const char* folderPath, bool releaseOld)
{
    // The answer is obj when nothing was replaced, and the old object when it was replaced but not
    // released, in which case the caller now has to deal with it. Null stands for a failure, but
    // also for a replacement whose old object was released.
    if (!mayRegister(this, obj, folderPath, "reregister", "reRegister"))
        return nullptr;
    obj->getClassDescriptor()->instanceCreated();
    // Folder "ui" and name "title" give "ui/title"; without a folder the name is the whole path.
    std::string fullPath = folderPath != nullptr && folderPath[0] != 0 ? std::string(folderPath) + "/" + obj->getName()
                                                                       : std::string(obj->getName());
    Object* old = findObject(fullPath.c_str());
    if (old == nullptr || old == obj) {
        // onCreate ran and the count rose above: register without repeating them.
        if (old == obj || !addObject(obj, folderPath)) {
            // Takes back the count from above, either because obj was registered here before or
            // because the tree refused it.
            obj->getClassDescriptor()->instanceDestroyed();
            return old == obj ? obj : nullptr;
        }
        return obj;
    }
    // The old object must leave first to free its path for obj. A found object implies a tree, so
    // there is no null test.
    m_nodeTree->removeObject(this, old);
    RelinkVisitor relink(old, obj);
    // The relinking covers the old object, everything in the tree and the System's own references.
    // obj joins the tree after this walk, so the walk over the tree does not reach it.
    if (!old->visitRelink(this, &relink) || !m_nodeTree->visitAll(this, &relink) || !visitRelink(this, &relink))
        return nullptr;
    if (!addObject(obj, folderPath))
        return nullptr;
    if (!releaseOld)
        return old;
    // The old object is named, which release would keep: its own fields
    // go, then it does.
    ReleaseVisitor fields(false);
    old->visitRelease(this, &fields);
    RuntimeObject* instance = old;
    releaseRef(&instance);
    return nullptr;
}

bool System::saveAll() { return m_nodeTree != nullptr && m_nodeTree->saveAll(this); }

void System::showStartNode()
{
    // The three events go out in this order, each with a new record and broadcaster, so nothing
    // set while one is delivered carries over to the next.
    for (int type : {ETPreWaitShow, ETPreShow, ETPostShow}) {
        EventRecord record;
        record.type = type;
        Broadcaster broadcaster(record);
        broadcaster.deliver(this, &m_startNode, &m_area, &m_rootState);
    }
}

bool System::load(const char* path, const char* cacheFile)
{
    // Must precede the loading, since openStream goes through the cache only while a session
    // exists.
    if (cacheFile != nullptr && cacheFile[0] != 0)
        startCache(cacheFile);
    m_deepChainLogged = false;
    Object* root = nullptr;
    bool loaded = loadObjectFile(this, &root, path);
    Node* node = lumoCast<Node>(root);
    // Only a Node root loaded while there is no start node is adopted, and its reference then
    // passes to m_startNode. Later loads leave the start node alone.
    if (loaded && m_startNode == nullptr && node != nullptr) {
        m_startNode = node;
        showStartNode();
    } else {
        // Unless it became the start node, an unnamed root has no owner.
        release(this, &root);
    }
    // Runs even after a failed load, with no time passing, and before the cache ends, so files
    // opened by this update still go through the session.
    bool updated = update(0);
    endCache();
    return loaded && updated;
}

bool System::loadFile(const char* path, Object** slot)
{
    bool loaded = loadObjectFile(this, slot, path);
    // update stands first so that a failed load does not skip it.
    return update(0) && loaded;
}

void System::log(const char* format, ...)
{
    OStream* stream = getLogStream();
    if (stream == nullptr)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The length is measured because vsnprintf reports the uncut one: for a message of 2000
    // characters it returns 2000, but the buffer holds 1023.
    stream->writeBytes(text, static_cast<int>(std::strlen(text)));
}

bool System::buttonPress(int button, int inputIndex, int repeat)
{
    // Having no pointer is not an error: the input is dropped and the answer is true, as in the
    // three handlers below.
    return m_pointer != nullptr ? m_pointer->buttonPress(this, button, inputIndex, repeat) : true;
}

bool System::buttonRelease(int button, int inputIndex)
{
    return m_pointer != nullptr ? m_pointer->buttonRelease(this, button, inputIndex) : true;
}

bool System::unicodePress(int character, int inputIndex, int repeat)
{
    return m_pointer != nullptr ? m_pointer->unicodePress(this, character, inputIndex, repeat) : true;
}

bool System::unicodeRelease(int character, int inputIndex)
{
    return m_pointer != nullptr ? m_pointer->unicodeRelease(this, character, inputIndex) : true;
}

void System::queueInput(int kind, int inputIndex, float code, float repeat, float extra)
{
    // The input waits here until update processes the queue; before init it is dropped.
    if (m_inputQueue != nullptr)
        m_inputQueue->queue(kind, inputIndex, code, repeat, extra);
}

IStream* System::openStream(const char* name) { return m_cache != nullptr ? m_cache->open(name) : openInputFile(name); }

bool System::getObjectPath(const Object* object, char* buffer, int size) const
{
    return m_nodeTree != nullptr && m_nodeTree->getPath(object, buffer, size);
}

bool System::beginFileLoad(const char* path)
{
    // Stops files that load each other from recursing: if A loads B and B loads A, the second
    // begin for A is refused. Paths are compared as text, so two spellings count as two files.
    if (std::find(m_loadingFiles.begin(), m_loadingFiles.end(), path) != m_loadingFiles.end())
        return false;
    m_loadingFiles.emplace_back(path);
    return true;
}

void System::endFileLoad(const char* path)
{
    // Call this only after a begin that succeeded; after a refused one it would remove the entry
    // of the outer load still in progress.
    auto found = std::find(m_loadingFiles.begin(), m_loadingFiles.end(), path);
    if (found != m_loadingFiles.end())
        m_loadingFiles.erase(found);
}

bool System::firstDeepChain()
{
    // True once, then false until load clears the flag, so a caller can report the condition once
    // per load.
    bool first = !m_deepChainLogged;
    m_deepChainLogged = true;
    return first;
}

void System::startCache(const char* cacheFile)
{
    // A session still open is closed first. If the new one cannot be allocated, m_cache is null
    // and openStream opens files directly.
    delete m_cache;
    m_cache = new (std::nothrow) CacheSession(this, cacheFile);
}

void System::endCache()
{
    delete m_cache;
    // Null is what sends openStream back to the files themselves, and it keeps the destructor from
    // deleting the session twice.
    m_cache = nullptr;
}

} // namespace tovi::lumo

/*
 * System: the root of one menu world. It owns a tree of named objects
 * addressed by path, loads menu files into it, keeps the start node whose
 * chain is updated and drawn every frame, queues input and hands it to the
 * nodes, and owns the pointer object. It is the framework's only door to the
 * platform: files, the log, fonts, pictures, sounds and drawing are virtual
 * operations that the engine's System implements (a System used alone logs
 * nothing, opens no files and draws nothing).
 *
 *     system.init();
 *     system.registerObject(new StringData("Name", "Player"), "Profile");
 *     system.load("InGame", nullptr);              // "InGame" becomes the start node
 *     ... every frame: system.update(dt); system.draw();
 *     system.shutdown();                           // destroys every registered object
 *
 * Log lines go through log (printf rules) and begin "Lumo: Error: ",
 * "Lumo: Warning: ", "Lumo: Info: ", "Lumo: Loading: " or
 * "Lumo: FunctionCall: " and end with "\r\n". Operations answer false or null
 * on failure after logging; nothing throws.
 */
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "TwLumo/Node.h"
#include "TwLumo/NodeTree.h"
#include "TwLumo/Object.h"
#include "TwLumo/Quad.h"

namespace tovi::lumo {

class CacheSession;

class System : public Object {
    LUMO_CLASS(System)
public:
    System() : System(0, 0) {}
    System(float width, float height);
    // Does not shut down: the owner does.
    ~System() override;

    // Makes the node tree, the "System" style, the input queue and the pointer.
    virtual bool init();
    // Releases the pointer and the start node and destroys every registered object.
    virtual bool shutdown();
    virtual void setSize(float width, float height);
    virtual bool update(float dt);
    virtual bool draw();
    virtual bool pointerMove(float x, float y);
    virtual OStream* getLogStream() { return nullptr; }
    virtual IStream* openInputFile(const char* name);
    virtual OStream* openOutputFile(const char* name);
    virtual void closeInputFile(IStream* stream);
    virtual void closeOutputFile(OStream* stream);
    virtual bool adjustPointerPosition(float* x, float* y);
    virtual bool drawGlyph(int code, MenuFont* font, Quad* quad);
    virtual bool getGlyphMetrics(int code, MenuFont* font, GlyphMetrics* metrics);
    virtual float getKerning(int first, int second, MenuFont* font);
    virtual float getFontHeight(MenuFont* font);
    virtual MenuFont* getFont(const char* name);
    virtual const char* getFontName(MenuFont* font);
    virtual bool drawPicture(MenuTexture* picture, Quad* quad);
    virtual MenuTexture* getPicture(const char* name);
    virtual const char* getPictureName(MenuTexture* picture);
    virtual float getPictureWidth(MenuTexture* picture);
    virtual float getPictureHeight(MenuTexture* picture);
    virtual bool playSound(Sound* sound, float volume);
    virtual Sound* getSound(const char* name);
    virtual const char* getSoundName(Sound* sound);
    virtual void beginDraw() {}
    virtual void endDraw() {}
    virtual bool beginUpdate(float dt);
    virtual bool endUpdate(float dt);
    virtual void onResize(const float oldSize[2], const float newSize[2]);
    // The size of a file openInputFile would open, or -1 when there is none:
    // the cache file is checked against it. Opens the file unless replaced.
    virtual int getFileSize(const char* name);
    // How many screen pixels a menu unit of the font covers, for fonts whose
    // glyphs snap to the screen's pixels (the ".dif" fonts): 1 here.
    virtual float getFontScale(MenuFont* font);
    // The localised text of a text number; empty here (no lexicon).
    virtual std::u16string getLocaleString(int id);
    // A store of slots of captured quads (the caller owns it), or null when
    // the System keeps none: its users then draw every frame.
    virtual QuadCache* createQuadCache(int verticesPerSlot, int slots);
    // The language's column of a lexicon file (the caller owns it), or null
    // when the file does not load or lacks the language; null here.
    virtual Lexicon* loadLexicon(const char* path, const char* language);
    // The clipboard's text, leaving the clipboard empty; "" here.
    virtual std::string takeClipboardText();
    // Whether the pointer's button (1 the first) is held down now; a System
    // without a pointer device answers false, which ends drags.
    virtual bool isPointerButtonDown(int button);
    // The current mod's folder with its trailing slash ("mods/<mod>/"); ""
    // here.
    virtual std::string getModPath();

    bool visitRelink(System* system, FieldStream* stream) override;

    // Registers a named object in the folder path (null or empty: the root);
    // runs its onCreate and counts it. The tree owns it until shutdown.
    Object* registerObject(Object* obj, const char* path);
    // Registers an object loaded from a file at its full path, naming it
    // after the last component; no onCreate.
    bool registerObjectAt(Object* obj, const char* fullPath);
    bool unregisterObject(Object* obj);
    Object* findObject(const char* path);
    // Calls the Function at the path; false when there is none.
    bool callFunction(const char* path);
    // Puts obj in place of the registered object of the same name in the
    // folder, relinking every reference to the old one. Answers the old object
    // (the caller's now) unless releaseOld, which destroys it and answers null.
    Object* reregisterObject(Object* obj, const char* folderPath, bool releaseOld);
    bool saveAll();
    // Loads the file of a path (once: a loaded path is found in the tree).
    // The first Node loaded becomes the start node and is shown. With a cache
    // file name, the load records into or replays from that file.
    bool load(const char* path, const char* cacheFile);
    bool loadFile(const char* path, Object** slot);
    // At most 1,023 characters reach the log stream; a longer text is cut.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool buttonPress(int button, int inputIndex, int repeat);
    bool buttonRelease(int button, int inputIndex);
    bool unicodePress(int character, int inputIndex, int repeat);
    bool unicodeRelease(int character, int inputIndex);
    void queueInput(int kind, int inputIndex, float code, float repeat, float extra);

    const Rect& getArea() const { return m_area; }
    Rect* getAreaRect() { return &m_area; }
    float getWidth() const { return m_area.w; }
    float getHeight() const { return m_area.h; }
    NodeState* getRootState() { return &m_rootState; }
    Node** getStartNode() { return &m_startNode; }
    Pointer** getPointer() { return &m_pointer; }
    Style* getSystemStyle() const { return m_systemStyle; }
    float* getPointerPosition() { return m_pointerPosition; }
    float* getPreviousPointerPosition() { return m_previousPointerPosition; }
    int getLockCount() const { return m_lockCount; }
    void lock() { ++m_lockCount; }
    void unlock() { --m_lockCount; }
    NodeTree* getNodeTree() const { return m_nodeTree; }

    // What file loading uses. openStream opens a file of a load, through the
    // cache when one is active; the depth counts nested records and files.
    IStream* openStream(const char* name);
    bool getObjectPath(const Object* object, char* buffer, int size) const;
    int& recordDepth() { return m_recordDepth; }
    // False when the path is being loaded already (a file that refers to
    // itself without being found in the tree).
    bool beginFileLoad(const char* path);
    void endFileLoad(const char* path);
    // True the first time only: chain walks cut at their depth say so once.
    bool firstDeepChain();

private:
    void startCache(const char* cacheFile);
    void endCache();
    void showStartNode();
    bool addObject(Object* obj, const char* path);

    Rect m_area;
    Node* m_startNode = nullptr;
    Pointer* m_pointer = nullptr;
    Style* m_systemStyle = nullptr;
    NodeState m_rootState;
    int m_lockCount = 0;
    NodeTree* m_nodeTree = nullptr;
    float m_pointerPosition[2] = {0, 0};
    float m_previousPointerPosition[2] = {0, 0};
    InputQueue* m_inputQueue = nullptr;
    CacheSession* m_cache = nullptr;
    int m_recordDepth = 0;
    std::vector<std::string> m_loadingFiles;
    bool m_deepChainLogged = false;
};

// A glyph's metrics, all 0 when the System has none (or there is no System).
GlyphMetrics glyphMetrics(System* system, int code, MenuFont* font);
// How far a glyph moves the pen.
inline float glyphAdvance(const GlyphMetrics& m) { return m.before + m.width + m.after; }
// The largest yOffset of the text's glyphs (of the space for an empty
// text): how far above the pen's line the glyphs' boxes begin.
float tallestGlyphOffset(System* system, MenuFont* font, const std::string& text);

} // namespace tovi::lumo

/*
 * Binds the menu framework's System to the engine's files, fonts, pictures, drawing and input.
 * init loads the default font and makes the view and the pointer; after that setGameInput stores
 * the players' input, beginUpdate turns it into button presses, and drawing happens between
 * beginDraw and endDraw, with quads gathered in the shared QuadBatch. Fonts sit in one
 * process-wide cache and are counted by the Systems that hold them, while pictures hang on a
 * linked list of their own System. A new lexicon or font resolution reaches existing menu objects
 * through a walk over the name tree.
 */
#include "Engine/GameMenu/Kov2System.h"

#include <functional>
#include <new>
#include <string>
#include <unordered_set>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/GameMenu/MenuFont.h"
#include "Engine/GameMenu/MenuTexture.h"
#include "Engine/GameMenu/QuadBatch.h"
#include "Engine/GameMenu/QuadOutputCache.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/ITextureManager.h"
#include "Engine/Rend/States.h"
#include "Platform/PlatformProcess.h"
#include "TwLumo/FieldStream.h"
#include "TwLumo/ListBox.h"
#include "TwLumo/NodeListNode.h"
#include "TwLumo/NumberData.h"
#include "TwLumo/ObjectList.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/TwText.h"

namespace tovi::kov2::menu {

LUMO_DEFINE_CLASS(Kov2System, lumo::System, "tovi::kov2::menu::Kov2System")

namespace {
namespace kov2SystemLocal {

const char* const c_systemSource = "Engine\\GameMenu\\System";
const char* const c_menuFolder = "menu/";
const char* const c_pictureFolder = "Menu/Texture/";
const char* const c_defaultFont = "Halvo.font";
const char* const c_renderViewClass = "tovi.kov2.rend.RenderView.Standard";
// Screenshot checks find each screen by a small square of its own colour,
// which menu files draw only while this is set: players never see it.
const char* const c_screenMarkersVariable = "HALVO_SCREEN_MARKERS";

// The process-wide font cache: one font per name, whichever System asked
// first; the Systems' counts decide when it goes.
std::map<std::string, MenuFont*>& fontCache()
{
    // Built at the first call, so it does not depend on the order in which static objects are
    // constructed.
    static std::map<std::string, MenuFont*> cache;
    return cache;
}

// A row's place in the table also picks its timer in m_repeatTimers. With repeats false the button
// is pressed once, however long the input is held.
struct ButtonRow {
    int input;
    int button;
    bool repeats;
};

// The game inputs that press menu buttons, in the order they are sent.
const ButtonRow c_buttonRows[Kov2System::c_menuButtons] = {
    {io::GIOk, lumo::BTSelect, false},           {io::GIEnter, lumo::BTEnter, true},
    {io::GITab, lumo::BTTab, true},              {io::GICancel, lumo::BTBack, true},
    {io::GIUp, lumo::BTUpwards, true},           {io::GIDown, lumo::BTDownwards, true},
    {io::GIPageUp, lumo::BTPageUp, true},        {io::GIPageDown, lumo::BTPageDown, true},
    {io::GIMouseWheelUp, lumo::BTScrollUp, true}, {io::GIMouseWheelDown, lumo::BTScrollDown, true},
    {io::GILeft, lumo::BTLeftwards, true},       {io::GIRight, lumo::BTRightwards, true},
    {io::GIDelete, lumo::BTDelete, true},        {io::GIBack, lumo::BTBack, true},
    {io::GIInGameMenu, lumo::BTStart, false},
};

// Every object reachable from the name tree, each named one once, the
// unnamed ones through the fields that hold them; each is handed to the
// callback, which counts what it changed.
class ObjectWalker : public lumo::ObjectVisitor {
public:
    explicit ObjectWalker(std::function<bool(lumo::Object*)> each) : m_each(std::move(each)) {}
    bool object(lumo::System* system, lumo::Object** value, const char*, const lumo::ClassDescriptor*) override
    {
        lumo::Object* object = *value;
        if (object == nullptr)
            return true;
        // The name is recorded before the walk goes deeper, so a loop that leads back to a named
        // object ends here. Unnamed objects are not recorded: one held by two fields reaches the
        // callback twice, so a callback must bear being repeated.
        if (object->getName() != nullptr && !m_visitedNamed.insert(object).second)
            return true;
        if (m_each(object))
            ++count;
        // Goes on into the fields of the object; they come back through object and list of this
        // same visitor.
        return object->visitRelink(system, this);
    }
    bool list(lumo::System* system, lumo::ObjectList* value, const char* label) override
    {
        for (lumo::ObjectList::Element* e = value->firstElement(); e != nullptr; e = e->next) {
            // A local copy is handed on, so the list's own element stays as it is during the walk.
            lumo::Object* object = e->object;
            this->object(system, &object, label, value->getElementClass());
        }
        return true;
    }

    int count = 0;

private:
    std::function<bool(lumo::Object*)> m_each;
    std::unordered_set<lumo::Object*> m_visitedNamed;
};

// The framework's captured quads on the menu quad cache.
class CaptureCache final : public lumo::QuadCache {
public:
    CaptureCache(int verticesPerSlot, int slots) : m_cache(verticesPerSlot, slots) {}
    // createQuadCache asks this after construction to learn whether the cache got any slots at
    // all.
    bool hasSlots() const { return m_cache.getLines() > 0; }
    void beginCapture() override { m_cache.beginCapture(); }
    int endCapture() override { return m_cache.endCapture(); }
    // What is batched goes first, so the slots keep the drawing order.
    void draw() override
    {
        QuadBatch::instance().flush();
        m_cache.draw();
    }
    void freeSlot(int slot) override { m_cache.freeSlot(slot); }
    void clear() override { m_cache.clear(); }

private:
    QuadOutputCache m_cache;
};

// Lets the framework read an engine lexicon. It holds a reference, so the lexicon lives at least
// as long as this wrapper.
class EngineLexicon final : public lumo::Lexicon {
public:
    explicit EngineLexicon(RefPtr<ILexicon> lexicon) : m_lexicon(std::move(lexicon)) {}
    bool getWString(const char* key, std::u16string& text) override
    {
        return key != nullptr && m_lexicon->getWString(key, text);
    }

private:
    RefPtr<ILexicon> m_lexicon;
};

// Unchecked downcasts: they hold because the handles the framework passes back are those getFont
// and getPicture gave it, which are engine objects.
MenuFont* engineFont(lumo::MenuFont* font) { return static_cast<MenuFont*>(font); }
MenuTexture* enginePicture(lumo::MenuTexture* picture) { return static_cast<MenuTexture*>(picture); }

} // namespace kov2SystemLocal
} // namespace

using namespace kov2SystemLocal;

MenuButtonRepeat& menuButtonRepeat()
{
    static MenuButtonRepeat repeat;
    return repeat;
}

Kov2System::Kov2System(float width, float height) : System(width, height) {}

// After shutdown both steps find nothing left to do, since it has set m_pictures to null and
// emptied m_fonts.
Kov2System::~Kov2System()
{
    delete m_pictures;
    releaseFonts();
}

bool Kov2System::init()
{
    // The result of the base class is what init returns; a missing default font gives a warning
    // and does not make init fail.
    bool initialised = System::init();
    if (getFont(c_defaultFont) == nullptr)
        DebugMessage(DTWarning, c_systemSource, __LINE__) << "menu font " << c_defaultFont << " not found";
    if (classManager != nullptr)
        m_view.reset(static_cast<rend::IRenderView*>(
            classManager->createInstanceByName(c_renderViewClass, rend::IRenderView::c_iid, nullptr)));
    // Input and timers start from nothing, because a timer of 0 is how sendButtons knows that a
    // button is up.
    for (io::GameInput& input : m_gameInputs)
        input = io::GameInput();
    for (auto& row : m_repeatTimers)
        for (float& timer : row)
            timer = 0;
    // This is the address of the System's own pointer slot, so the old pointer is released and the
    // new one put in its place. The slot is written only if the object could be created.
    lumo::Pointer** pointer = getPointer();
    lumo::release(this, pointer);
    lumo::Object* created = nullptr;
    if (lumo::createObject(this, &created, lumo::DynamicIndexPointer::classDescriptor()))
        *pointer = static_cast<lumo::Pointer*>(created);
    registerScreenMarkers();
    return initialised;
}

// A flag that is already registered is kept, so a second init neither adds another nor reads the
// environment again.
void Kov2System::registerScreenMarkers()
{
    if (findObject(c_screenMarkersFullPath) != nullptr)
        return;
    const std::string asked = platform::environmentValue(c_screenMarkersVariable);
    // Unset, empty and "0" give false; other text, even "false", gives true.
    auto* shown = new (std::nothrow) lumo::BoolData(c_screenMarkersName, !asked.empty() && asked != "0");
    // A refused registration leaves the object with this method, which then has to delete it.
    if (shown != nullptr && registerObject(shown, c_screenMarkersPath) == nullptr)
        delete shown;
}

bool Kov2System::shutdown()
{
    // The base class shuts down first, while the pictures and fonts its objects may point to still
    // exist.
    bool done = System::shutdown();
    delete m_pictures;
    m_pictures = nullptr;
    releaseFonts();
    return done;
}

void Kov2System::releaseFonts()
{
    // Gives back the one count this System took for the font in getFont. With two Systems holding
    // a font the count goes from 2 to 1 and the font stays; the second release brings it to 0 and
    // deletes it.
    for (auto& [name, font] : m_fonts) {
        if (--font->refCount > 0)
            continue;
        // The cache entry goes together with the font, otherwise a later getFont would hand out a
        // deleted object.
        fontCache().erase(name);
        delete font;
    }
    m_fonts.clear();
}

void Kov2System::setSize(float width, float height)
{
    // The size is not stored here; getScreenWidth and getScreenHeight report what onResize was
    // given.
    QuadBatch::instance().setSmoothFiltering(!(width == 800.0f && height == 600.0f));
}

bool Kov2System::update(float dt)
{
    // Also a step that is no number.
    if (!(dt <= 1.0f))
        dt = 0;
    return System::update(dt);
}

lumo::IStream* Kov2System::openInputFile(const char* name)
{
    std::string path = std::string(c_menuFolder) + (name != nullptr ? name : "");
    if (io::fileManager == nullptr || !io::fileManager->exists(path))
        return nullptr;
    // The stream is not kept here, so it belongs to the caller.
    return new MenuFileInputStream(path);
}

lumo::OStream* Kov2System::openOutputFile(const char* name)
{
    return new MenuFileOutputStream(std::string(c_menuFolder) + (name != nullptr ? name : ""));
}

// Turns the framework's font handle into one that can be used. The result is null only when no
// font was given and this System holds none, and the callers then answer false or a neutral value.
MenuFont* Kov2System::fontOrFirst(lumo::MenuFont* font) const
{
    if (font != nullptr)
        return engineFont(font);
    return m_fonts.empty() ? nullptr : m_fonts.begin()->second;
}

bool Kov2System::drawGlyph(int code, lumo::MenuFont* font, lumo::Quad* quad)
{
    MenuFont* f = fontOrFirst(font);
    return f != nullptr && quad != nullptr && f->drawGlyph(code, *quad);
}

bool Kov2System::getGlyphMetrics(int code, lumo::MenuFont* font, lumo::GlyphMetrics* metrics)
{
    MenuFont* f = fontOrFirst(font);
    return f != nullptr && f->getGlyphMetrics(code, metrics);
}

float Kov2System::getKerning(int first, int second, lumo::MenuFont* font)
{
    MenuFont* f = fontOrFirst(font);
    return f != nullptr ? f->getKerning(first, second) : 0.0f;
}

float Kov2System::getFontHeight(lumo::MenuFont* font)
{
    MenuFont* f = fontOrFirst(font);
    return f != nullptr ? f->getHeight() : 0.0f;
}

lumo::MenuFont* Kov2System::getFont(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // A font this System already holds returns without another count, so its count rises once per
    // System however often it is asked for. Names must match exactly here, letter case included.
    if (auto found = m_fonts.find(name); found != m_fonts.end())
        return found->second;
    MenuFont* font = nullptr;
    if (auto cached = fontCache().find(name); cached != fontCache().end()) {
        font = cached->second;
    } else {
        font = loadMenuFont(name);
        // A failed load is not remembered, so the next request for the name tries the files again.
        if (font == nullptr)
            return nullptr;
        DebugMessage(DTInfo, c_systemSource, __LINE__) << "Font loaded: " << font->getName();
        fontCache()[name] = font;
    }
    m_fonts[name] = font;
    // Taken together with the entry in m_fonts; releaseFonts takes one off for each entry.
    ++font->refCount;
    return font;
}

const char* Kov2System::getFontName(lumo::MenuFont* font)
{
    return font != nullptr ? engineFont(font)->getName().c_str() : nullptr;
}

bool Kov2System::drawPicture(lumo::MenuTexture* picture, lumo::Quad* quad)
{
    return quad != nullptr && drawTexturedQuad(enginePicture(picture), *quad);
}

lumo::MenuTexture* Kov2System::getPicture(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The search ignores letter case, so "Logo" and "logo" share one record.
    for (MenuTexture* record = m_pictures; record != nullptr; record = record->next)
        if (equalsNoCase(record->name, name))
            return record;
    MenuTexture* record = MenuTexture::create(name, c_pictureFolder, m_deferPictureLoads);
    if (record == nullptr)
        return nullptr;
    // The tag is set at creation only. A picture created under tag 1 and asked for again under tag
    // 2 keeps tag 1, and goes with releasePicturesWithTag(1).
    record->tag = uint32_t(m_pictureTag);
    record->next = m_pictures;
    m_pictures = record;
    return record;
}

const char* Kov2System::getPictureName(lumo::MenuTexture* picture)
{
    return picture != nullptr ? enginePicture(picture)->name.c_str() : nullptr;
}

float Kov2System::getPictureWidth(lumo::MenuTexture* picture)
{
    return picture != nullptr ? float(enginePicture(picture)->imageWidth) : 0.0f;
}

float Kov2System::getPictureHeight(lumo::MenuTexture* picture)
{
    return picture != nullptr ? float(enginePicture(picture)->imageHeight) : 0.0f;
}

void Kov2System::beginDraw()
{
    using rend::States;
    // Device values: cull none, texture address clamp.
    constexpr uint32_t c_cullNone = 1;
    constexpr uint32_t c_addressClamp = 3;
    // Comes before the first state change, so that popStates in endDraw brings back what the
    // caller had set.
    States::pushStates();
    States::setCullMode(c_cullNone);
    States::setAlphaBlendEnable(true);
    States::setDepthBufferMode(0);
    States::setDepthWriteEnable(false);
    States::setTextureAddressMode(0, c_addressClamp, c_addressClamp, c_addressClamp);
    if (m_view) {
        m_view->setCameraMatrix(Mat4::identity());
        States::setViewMatrix(*m_view->getViewMatrix());
        m_view->setProjectionType(rend::IRenderView::c_projectionOrthographic);
        m_view->setNear(0.01f);
        m_view->setFar(1.0f);
        m_view->setOrthoWidth(800.0f);
        m_view->setOrthoHeight(600.0f);
        // Read after the projection type, the planes and the 800 x 600 size are set, since the
        // matrix depends on them.
        States::setProjectionMatrix(*m_view->getProjectionMatrix());
    }
    // Menu y grows downwards and depth 0 lies just beyond the near plane.
    Mat4 world;
    // The half turn about X reverses y and z. The 0.02 added afterwards puts depth 0 at 0.02,
    // between the near plane at 0.01 and the far plane at 1.0.
    world.setRotationX(180.0f);
    world.m[3][2] += 0.02f;
    States::setWorldMatrix(world);
    States::beginImmediateMode();
    QuadBatch::instance().reset();
}

void Kov2System::endDraw()
{
    QuadBatch& batch = QuadBatch::instance();
    // Quads still waiting in the batch need the states and matrices of beginDraw, so they are
    // drawn before the frame is taken down.
    batch.flush();
    rend::States::endImmediateMode();
    batch.markStatesDirty();
    rend::States::popStates();
}

void Kov2System::sendButtons(int player, float dt)
{
    const MenuButtonRepeat& repeat = menuButtonRepeat();
    // The framework is given local player 0 as input 1, player 3 as input 4.
    const int inputIndex = player + 1;
    for (int row = 0; row < c_menuButtons; ++row) {
        const ButtonRow& b = c_buttonRows[row];
        // The timer is 0 while the button is up, becomes 1 at the press and then grows by rate
        // units a second while a repeating button is held.
        float& t = m_repeatTimers[player][row];
        bool down = m_gameInputs[player].isActive(b.input);
        if (down && t == 0.0f) {
            t = 1.0f;
            buttonPress(b.button, inputIndex, 1);
        } else if (down && b.repeats) {
            int before = lumo::truncateToInt(t);
            t += repeat.rate * dt;
            int now = lumo::truncateToInt(t);
            // Fires when the whole part of the timer moves on past start. With start 3 and rate 10
            // the timer goes from 1 to 4 in 0.3 seconds, and the first repeat is sent with count
            // trunc(4 - 2) = 2; the next follows 0.1 seconds later with 3. A long step that
            // crosses several whole numbers sends one press with the higher count.
            if (float(now) > repeat.start && now != before)
                buttonPress(b.button, inputIndex, lumo::truncateToInt(t - (repeat.start - 1.0f)));
        } else if (!down && t != 0.0f) {
            // Back to 0, so the next time the input is down counts as a new press.
            t = 0.0f;
            buttonRelease(b.button, inputIndex);
        }
    }
}

bool Kov2System::beginUpdate(float dt)
{
    for (int player = 0; player < c_localPlayers; ++player)
        sendButtons(player, dt);
    return true;
}

void Kov2System::onResize(const float*, const float* newSize)
{
    if (newSize[0] != m_screenWidth || newSize[1] != m_screenHeight) {
        m_screenWidth = newSize[0];
        m_screenHeight = newSize[1];
    }
}

void GameInputTicks::add(const io::GameInput& input)
{
    // The newest sample is kept apart from the merged ones, because a later frame without samples
    // has to show the state as it was last, not the highest of an earlier frame.
    m_last = input;
    if (!m_hasTicks) {
        m_ticks = input;
        m_hasTicks = true;
        return;
    }
    // Merges channel by channel. Samples of 0.4, 1.0 and then released give 1.0 for this frame; a
    // following frame without samples gives released.
    for (uint32_t i = 0; i < io::GameInput::c_channelCount; ++i)
        if (input.testButton(i) && (!m_ticks.testButton(i) || input.values[i] > m_ticks.values[i])) {
            m_ticks.setInputBit(i, true);
            m_ticks.values[i] = input.values[i];
        }
}

const io::GameInput& GameInputTicks::take()
{
    const bool had = m_hasTicks;
    // The next add will overwrite m_ticks, so the returned reference should be used or copied
    // before then.
    m_hasTicks = false;
    return had ? m_ticks : m_last;
}

void Kov2System::setGameInput(const io::GameInput& input, int player)
{
    // The input stays in force until it is replaced, so a held button goes on repeating through
    // updates that bring no new input.
    if (player >= 0 && player < c_localPlayers)
        m_gameInputs[player] = input;
}

void Kov2System::releasePicturesWithTag(uint32_t tag)
{
    for (MenuTexture* record = m_pictures; record != nullptr; record = record->next) {
        // The records themselves stay in the list, which keeps the picture pointers held by menu
        // objects valid.
        if (record->tag != tag)
            continue;
        // The record lets go of its texture before the texture manager is asked to unload the
        // file.
        record->releaseTexture();
        if (rend::textureManager != nullptr)
            rend::textureManager->unload(record->path);
    }
}

std::u16string Kov2System::getLocaleString(int id)
{
    std::u16string text;
    // The key is the number in decimal, so 42 looks up "42". After a failed lookup the text is
    // cleared, whatever the lexicon may have put there.
    if (m_lexicon && !m_lexicon->getWString(std::to_string(id), text))
        text.clear();
    return text;
}

float Kov2System::getFontScale(lumo::MenuFont* font)
{
    // The cast gives null both for a font of another kind and when there is no font, and either
    // way the scale is 1.
    auto* dif = dynamic_cast<DifMenuFont*>(fontOrFirst(font));
    return dif != nullptr ? dif->getDif().getScale() : 1.0f;
}

lumo::QuadCache* Kov2System::createQuadCache(int verticesPerSlot, int slots)
{
    auto* cache = new CaptureCache(verticesPerSlot, slots);
    if (cache->hasSlots())
        return cache;
    delete cache;
    return nullptr;
}

lumo::Lexicon* Kov2System::loadLexicon(const char* path, const char* language)
{
    if (path == nullptr || language == nullptr || classManager == nullptr)
        return nullptr;
    // Held by a RefPtr from the start, so a failed load releases it on return. This lexicon is
    // separate from m_lexicon, which getLocaleString uses.
    RefPtr<ILexicon> lexicon(
        queryInterfaceAs<ILexicon>(classManager->createInstance(c_classIdExcelLexicon, ILexicon::c_iid, nullptr)));
    if (!lexicon || !lexicon->load(path, language))
        return nullptr;
    return new EngineLexicon(std::move(lexicon));
}

std::string Kov2System::takeClipboardText() { return io::getClipboardText(); }

bool Kov2System::isPointerButtonDown(int button)
{
    // Buttons count from 1 and become bits: button 1 tests mask 1, button 3 tests mask 4. The
    // range keeps the shift within 32 bits.
    if (button < 1 || button > 32)
        return false;
    auto* mouse = queryInterfaceAs<io::IAnalogInputDevice>(io::inputDevice(io::IDFMouse));
    return mouse != nullptr && mouse->isButtonDown(1u << (button - 1));
}

// Texts already fetched are not touched by this; invalidateLocaleStrings makes them read again.
void Kov2System::setLexicon(ILexicon* lexicon) { m_lexicon = RefPtr<ILexicon>::share(lexicon); }

int Kov2System::walkObjects(const std::function<bool(lumo::Object*)>& each)
{
    lumo::NodeTree* tree = getNodeTree();
    if (tree == nullptr)
        return -1;
    ObjectWalker walker(each);
    tree->visitAll(this, &walker);
    return walker.count;
}

bool Kov2System::invalidateLocaleStrings()
{
    const int count = walkObjects([](lumo::Object* object) {
        // Two casts are needed: the framework's own data is found by its class descriptor, while
        // LocaleStringSource is a plain C++ interface that engine data implement beside their
        // framework class.
        if (auto* data = lumo::lumoCast<lumo::LocaleStringData>(object)) {
            data->invalidate();
            return true;
        }
        if (auto* text = dynamic_cast<LocaleStringSource*>(object)) {
            text->invalidate();
            return true;
        }
        return false;
    });
    // Finding no texts is a success with count 0; a negative count means there was no name tree to
    // walk.
    if (count < 0)
        return false;
    log("%i LocaleStringData invalidated...\r\n", count);
    return true;
}

int Kov2System::setFontResolutions(int screenWidth)
{
    int count = 0;
    for (auto& [name, font] : m_fonts)
        if (auto* dif = dynamic_cast<DifMenuFont*>(font)) {
            // The font object is shared through the process-wide cache, so other Systems holding
            // it change as well. Layouts already captured keep the old metrics until
            // refreshLayout.
            dif->getDif().setResolution(screenWidth, true);
            ++count;
        }
    return count;
}

void Kov2System::refreshLayout()
{
    // Texts captured with the fonts' old metrics are laid out again.
    walkObjects([](lumo::Object* object) {
        // Resetting the text and dropping the list's cache are enough here, since the new layout
        // is made later, at drawing.
        if (auto* text = lumo::lumoCast<lumo::TwTextNode>(object)) {
            text->reset();
            return true;
        }
        if (auto* list = lumo::lumoCast<lumo::TwListBoxData>(object)) {
            list->invalidateCache();
            return true;
        }
        return false;
    });
}

} // namespace tovi::kov2::menu

// Helpers of the game node classes' tests: a recording System that also
// keeps captured quads in slots (as the engine's quad cache does), serves
// lexicons from tables in memory, has a clipboard and a mouse button, and
// writes down the sounds it plays.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LumoTestSupport.h"
#include "TwLumo/Pointer.h"
#include "TwLumo/Effect.h"

namespace lumotest {

class GameSystem : public halvo::test::RecordingLumoSystem {
public:
    using Draw = halvo::test::RecordingLumoSystem::Draw;
    // key -> text of one language of one file.
    using Texts = std::map<std::string, std::u16string>;

    explicit GameSystem(std::string folder) : RecordingLumoSystem(std::move(folder)) {}

    // Captured draws live in slots and come back at each draw of the cache.
    class Cache : public QuadCache {
    public:
        Cache(GameSystem* system, int slots) : m_system(system), m_free(slots) {}
        void beginCapture() override
        {
            m_system->m_capture = &m_pending;
            m_pending.clear();
        }
        int endCapture() override
        {
            m_system->m_capture = nullptr;
            if (m_pending.empty())
                return -1;
            if (m_free == 0) {
                m_system->draws.insert(m_system->draws.end(), m_pending.begin(), m_pending.end());
                return -1;
            }
            --m_free;
            int slot = m_next++;
            m_slots[slot] = m_pending;
            ++captures;
            return slot;
        }
        void draw() override
        {
            for (const auto& [slot, draws] : m_slots)
                m_system->draws.insert(m_system->draws.end(), draws.begin(), draws.end());
        }
        void freeSlot(int slot) override
        {
            if (m_slots.erase(slot) != 0)
                ++m_free;
        }
        void clear() override
        {
            m_free += static_cast<int>(m_slots.size());
            m_slots.clear();
        }
        int filled() const { return static_cast<int>(m_slots.size()); }

        int captures = 0;

    private:
        GameSystem* m_system;
        int m_free;
        int m_next = 0;
        std::vector<Draw> m_pending;
        std::map<int, std::vector<Draw>> m_slots;
    };

    QuadCache* createQuadCache(int, int slots) override
    {
        if (!captures)
            return nullptr;
        auto* cache = new Cache(this, slots);
        caches.push_back(cache);
        return cache;
    }

    // Keys compare without regard to case, as the engine's reader does.
    class TableLexicon : public Lexicon {
    public:
        explicit TableLexicon(Texts texts)
        {
            for (auto& [key, text] : texts)
                m_texts[lower(key)] = text;
        }
        bool getWString(const char* key, std::u16string& text) override
        {
            auto found = m_texts.find(lower(key));
            if (found == m_texts.end())
                return false;
            text = found->second;
            return true;
        }

    private:
        static std::string lower(std::string key)
        {
            for (char& c : key)
                c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            return key;
        }
        Texts m_texts;
    };

    Lexicon* loadLexicon(const char* path, const char* language) override
    {
        auto file = lexicons.find(path);
        if (file == lexicons.end())
            return nullptr;
        auto column = file->second.find(language);
        return column != file->second.end() ? new TableLexicon(column->second) : nullptr;
    }

    std::string takeClipboardText() override
    {
        std::string text;
        text.swap(clipboard);
        return text;
    }
    bool isPointerButtonDown(int button) override { return button == 1 && mouseDown; }
    std::string getModPath() override { return modPath; }
    bool playSound(Sound* sound, float) override
    {
        sounds.push_back(sound != nullptr ? static_cast<Named*>(sound)->name : std::string());
        return true;
    }

    bool drawPicture(MenuTexture* picture, Quad* quad) override
    {
        return m_capture != nullptr ? capture(RecordingLumoSystem::drawPicture(picture, quad))
                                    : RecordingLumoSystem::drawPicture(picture, quad);
    }
    bool drawGlyph(int code, MenuFont* font, Quad* quad) override
    {
        return m_capture != nullptr ? capture(RecordingLumoSystem::drawGlyph(code, font, quad))
                                    : RecordingLumoSystem::drawGlyph(code, font, quad);
    }

    // The glyph codes drawn, in order.
    std::string glyphText() const
    {
        std::string text;
        for (const Draw& d : draws)
            if (d.kind == Draw::Glyph)
                text.push_back(static_cast<char>(d.glyph));
        return text;
    }
    // The glyphs drawn, one text per line (by the glyphs' top), top down.
    std::vector<std::string> glyphLines() const
    {
        std::map<float, std::string> lines;
        for (const Draw& d : draws)
            if (d.kind == Draw::Glyph)
                lines[d.rect.y].push_back(static_cast<char>(d.glyph));
        std::vector<std::string> out;
        for (auto& [y, text] : lines)
            out.push_back(text);
        return out;
    }
    std::vector<Draw> pictures() const
    {
        std::vector<Draw> out;
        for (const Draw& d : draws)
            if (d.kind == Draw::Picture)
                out.push_back(d);
        return out;
    }
    // The pointer that numbers input devices, as the engine's System has.
    void useDynamicIndexPointer()
    {
        release(this, getPointer());
        Object* pointer = nullptr;
        createObject(this, &pointer, DynamicIndexPointer::classDescriptor());
        *getPointer() = static_cast<Pointer*>(pointer);
    }

    // Whether createQuadCache makes caches.
    bool captures = true;
    std::vector<Cache*> caches;
    std::map<std::string, std::map<std::string, Texts>> lexicons;
    std::string clipboard;
    bool mouseDown = false;
    std::string modPath;
    std::vector<std::string> sounds;

private:
    // The last recorded draw moves into the capture.
    bool capture(bool drawn)
    {
        m_capture->push_back(draws.back());
        draws.pop_back();
        return drawn;
    }
    std::vector<Draw>* m_capture = nullptr;
};

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseline = ClassDescriptor::totalInstanceCount();
        ASSERT_TRUE(system.init());
    }
    void TearDown() override
    {
        system.shutdown();
        EXPECT_EQ(ClassDescriptor::totalInstanceCount(), baseline);
    }
    // Draws the node alone in the rectangle; the draws are those of this call.
    void drawOnce(Node* node, Rect area, EffectLink* link = nullptr)
    {
        system.draws.clear();
        EffectLink root;
        node->draw(&system, system.getRootState(), &area, nullptr, link != nullptr ? link : &root);
    }
    // Reads a record of the class from bytes written by hand.
    template <class T>
    T* readRecord(const std::string& fields)
    {
        std::string name = T::classDescriptor()->getFullName();
        std::string body = Bytes().str("").str(name).raw(fields).data;
        std::string record = Bytes().u32(static_cast<uint32_t>(body.size() + 4)).raw(body).data;
        MemoryIStream in(record.data(), static_cast<int>(record.size()));
        Object* object = nullptr;
        readObjectRecord(&system, &object, &in);
        return lumoCast<T>(object);
    }

    Folder folder;
    GameSystem system{folder.path()};
    int baseline = 0;
};

} // namespace lumotest

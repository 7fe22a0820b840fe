/*
 * A menu System for tests: it opens and writes menu files in a folder of the
 * disk, and records instead of drawing: every picture and glyph drawn (the
 * rectangle its corners span, the colour of its first corner, the picture's
 * name or the glyph's code and font) and every log line. Tests compare the
 * records, never pixels.
 *
 *     halvo::test::RecordingLumoSystem system(folder.path());
 *     system.init();
 *     system.load("Sample", nullptr);
 *     system.draw();
 *     EXPECT_EQ(system.draws.size(), 1u);
 *     system.shutdown();
 */
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TwLumo/Streams.h"
#include "TwLumo/System.h"

namespace halvo::test {

class RecordingLumoSystem : public tovi::lumo::System {
public:
    struct Draw {
        enum Kind { Picture, Glyph };
        Kind kind = Picture;
        std::string picture;  // the picture's name (Picture)
        int glyph = 0;        // the character code (Glyph)
        std::string font;     // the font's name (Glyph)
        tovi::lumo::Rect rect;
        tovi::lumo::Color color;
        bool clipped = false;
        tovi::lumo::Rect clip;
        // The rectangle of the innermost placed node being drawn, where a
        // test keeps track of it (see the menu tests' screen checks).
        bool boxed = false;
        tovi::lumo::Rect box;
    };

    // A picture or font known by its name.
    struct Named : tovi::lumo::MenuTexture, tovi::lumo::MenuFont, tovi::lumo::Sound {
        explicit Named(std::string n) : name(std::move(n)) {}
        std::string name;
        float width = 64;
        float height = 32;
    };

    explicit RecordingLumoSystem(std::string folder, float width = 800, float height = 600)
        : System(width, height), m_folder(std::move(folder))
    {
    }

    std::vector<Draw> draws;
    std::vector<std::string> logLines;
    // How often each name was opened for reading, and written.
    std::map<std::string, int> opened;
    std::map<std::string, int> written;
    // The metrics every glyph of every font has.
    tovi::lumo::GlyphMetrics glyphMetrics{0, 8, 0, 10, 0};

    // Where files are written: the folder they are read from, unless set.
    std::string outputFolder;

    std::string pathOf(const std::string& name) const { return m_folder + "/" + name; }

    // What a quad records: the rectangle its corners span, its first corner's colour, its clip.
    static Draw recorded(const tovi::lumo::Quad& quad)
    {
        Draw draw;
        float left = quad.corners[0].x, right = quad.corners[0].x, top = quad.corners[0].y, bottom = quad.corners[0].y;
        for (const tovi::lumo::Vertex& corner : quad.corners) {
            left = std::min(left, corner.x);
            right = std::max(right, corner.x);
            top = std::min(top, corner.y);
            bottom = std::max(bottom, corner.y);
        }
        draw.rect = tovi::lumo::Rect(left, top, right - left, bottom - top, quad.corners[0].z);
        draw.color = {quad.corners[0].r, quad.corners[0].g, quad.corners[0].b, quad.corners[0].a};
        draw.clipped = quad.clip != nullptr;
        if (quad.clip != nullptr)
            draw.clip = *quad.clip;
        return draw;
    }


    bool logged(const std::string& part) const { return !firstLogged(part).empty(); }
    // The first line holding the text, or "".
    std::string firstLogged(const std::string& part) const
    {
        for (const std::string& line : logLines)
            if (line.find(part) != std::string::npos)
                return line;
        return "";
    }
    int loggedCount(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : logLines)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    tovi::lumo::OStream* getLogStream() override { return &m_log; }

    tovi::lumo::IStream* openInputFile(const char* name) override
    {
        std::ifstream in(pathOf(name), std::ios::binary);
        if (!in || std::filesystem::is_directory(pathOf(name)))
            return nullptr;
        ++opened[name];
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return new tovi::lumo::MemoryIStream(bytes.data(), static_cast<int>(bytes.size()));
    }

    tovi::lumo::OStream* openOutputFile(const char* name) override
    {
        std::filesystem::path path((outputFolder.empty() ? m_folder : outputFolder) + "/" + name);
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream probe(path, std::ios::binary | std::ios::app);
        if (!probe)
            return nullptr;
        ++written[name];
        return new FileOStream(path.string());
    }

    int getFileSize(const char* name) override
    {
        std::error_code error;
        auto size = std::filesystem::file_size(pathOf(name), error);
        return error ? -1 : static_cast<int>(size);
    }

    bool drawPicture(tovi::lumo::MenuTexture* picture, tovi::lumo::Quad* quad) override
    {
        Draw draw = recorded(*quad);
        draw.kind = Draw::Picture;
        draw.picture = picture != nullptr ? static_cast<Named*>(picture)->name : std::string();
        draws.push_back(draw);
        return true;
    }

    bool drawGlyph(int code, tovi::lumo::MenuFont* font, tovi::lumo::Quad* quad) override
    {
        Draw draw = recorded(*quad);
        draw.kind = Draw::Glyph;
        draw.glyph = code;
        draw.font = font != nullptr ? static_cast<Named*>(font)->name : std::string();
        draws.push_back(draw);
        return true;
    }

    tovi::lumo::MenuTexture* getPicture(const char* name) override { return named(name); }
    const char* getPictureName(tovi::lumo::MenuTexture* picture) override
    {
        return picture != nullptr ? static_cast<Named*>(picture)->name.c_str() : nullptr;
    }
    float getPictureWidth(tovi::lumo::MenuTexture* picture) override
    {
        return picture != nullptr ? static_cast<Named*>(picture)->width : 0;
    }
    float getPictureHeight(tovi::lumo::MenuTexture* picture) override
    {
        return picture != nullptr ? static_cast<Named*>(picture)->height : 0;
    }
    tovi::lumo::MenuFont* getFont(const char* name) override { return named(name); }
    const char* getFontName(tovi::lumo::MenuFont* font) override
    {
        return font != nullptr ? static_cast<Named*>(font)->name.c_str() : nullptr;
    }
    bool getGlyphMetrics(int, tovi::lumo::MenuFont* font, tovi::lumo::GlyphMetrics* metrics) override
    {
        if (font == nullptr)
            return false;
        *metrics = glyphMetrics;
        return true;
    }
    float getFontHeight(tovi::lumo::MenuFont* font) override { return font != nullptr ? glyphMetrics.height : 0; }
    tovi::lumo::Sound* getSound(const char* name) override { return named(name); }
    const char* getSoundName(tovi::lumo::Sound* sound) override
    {
        return sound != nullptr ? static_cast<Named*>(sound)->name.c_str() : nullptr;
    }

private:
    class LogStream : public tovi::lumo::OStream {
    public:
        explicit LogStream(std::vector<std::string>* lines) : m_lines(lines) {}
        int writeBytes(const void* buffer, int count) override
        {
            m_lines->emplace_back(static_cast<const char*>(buffer), count);
            return count;
        }

    private:
        std::vector<std::string>* m_lines;
    };

    // Collects what is written and puts it in the file when closed.
    class FileOStream : public tovi::lumo::GrowingOStream {
    public:
        explicit FileOStream(std::string path) : m_path(std::move(path)) {}
        ~FileOStream() override
        {
            std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes().data()), static_cast<std::streamsize>(bytes().size()));
        }

    private:
        std::string m_path;
    };

    Named* named(const char* name)
    {
        if (name == nullptr)
            return nullptr;
        std::unique_ptr<Named>& entry = m_named[name];
        if (!entry)
            entry = std::make_unique<Named>(name);
        return entry.get();
    }

    std::string m_folder;
    LogStream m_log{&logLines};
    std::map<std::string, std::unique_ptr<Named>> m_named;
};

} // namespace halvo::test

/*
 * FilmPlayer: the render set-up's films, played whole-screen one after the
 * other (see RenderFilm.cpp). It reads the set-up's clock, switches and
 * frame inputs; the set-up hands its film calls on:
 *
 *     render.playBink("Movies/intro.bik", 2.0f);  // keys end it after 2 s
 */
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Rend/IBinkTexture.h"

namespace tovi::kov2::rend {
class ITexture;
class VertexBlock;
} // namespace tovi::kov2::rend

namespace tovi::tw {

class RenderSetup;

class FilmPlayer {
public:
    explicit FilmPlayer(RenderSetup& render) : m_render(render) {}
    FilmPlayer(const FilmPlayer&) = delete;
    FilmPlayer& operator=(const FilmPlayer&) = delete;

    // A ".bik" name is found through the ".ogv" file of the same base name.
    // Ignored without graphics and when the first queued film has the name.
    void play(const std::string& fileName, float minimumTime);
    // The film step at the start of each frame: true when it took the frame.
    bool drawFrame();
    bool isPlaying() const { return !m_films.empty(); }
    // The names queued, the playing film first.
    std::vector<std::string> queue() const;
    // The whole-screen quad films are drawn with; null until the first film
    // frame, and again after a device loss or shutdown.
    kov2::rend::VertexBlock* vertexBlock() const { return m_vertexBlock; }
    void releaseVertexBlock();
    void clear() { m_films.clear(); }

private:
    // The first entry's start (false when it is no film), its quad and draw,
    // and its end.
    bool startFirstFilm(double time);
    bool makeVertexBlock(uint32_t filmWidth, uint32_t filmHeight, uint32_t textureWidth, uint32_t textureHeight);
    void drawFilmFrame(kov2::rend::ITexture* frame);
    void endFirstFilm(bool started);
    bool takeKeyPressedFlag();

    struct FilmEntry {
        std::string fileName;
        // Before the start the minimum play time; after it the time from
        // which a key press ends the film.
        double minimumTime = 0.0;
        kov2::RefPtr<kov2::rend::IBinkTexture> control;
    };

    RenderSetup& m_render;
    std::list<FilmEntry> m_films;
    kov2::rend::VertexBlock* m_vertexBlock = nullptr;
    float m_lastPosition = 0.0f;
};

} // namespace tovi::tw

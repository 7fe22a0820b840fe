/*
 * The engine's streams for the menu framework: menu and font files are read
 * whole into memory through the engine's file system (so the framework's
 * many small reads never touch a file), written through the file manager,
 * and the framework's log lines reach the engine log.
 *
 *     tovi::lumo::IStream* in = new MenuFileInputStream("menu/InGame");   // empty when the file is missing
 *     tovi::lumo::OStream* out = new MenuFileOutputStream("menu/InGame");
 */
#pragma once

#include <string>

#include "Engine/Core/RefPtr.h"
#include "Engine/IoFile/IStream.h"
#include "TwLumo/FieldStream.h"

namespace tovi::kov2::menu {

class MenuFileInputStream : public lumo::IStream {
public:
    // Reads the whole file (opened for reading through File, archives
    // included); a file that does not open leaves the stream empty.
    explicit MenuFileInputStream(const std::string& path);

    bool isOpen() const { return m_memory.get() != nullptr; }

    int bytesLeft() override;
    bool skip(int count) override;
    int readBytes(void* buffer, int count) override;
    int getPosition() override;
    // Absolute, from the start.
    bool setPosition(int position) override;

private:
    RefPtr<IMemStream> m_memory;
};

class MenuFileOutputStream : public lumo::OStream {
public:
    // Writes a new file in place of any old one (so a shorter save leaves no
    // old tail), never through a link and never outside the working folder:
    // such a path leaves the stream closed.
    explicit MenuFileOutputStream(const std::string& path);

    bool isOpen() const { return m_stream.get() != nullptr; }

    // Without a stream nothing is written: 0.
    int writeBytes(const void* buffer, int count) override;
    int getPosition() override;
    bool setPosition(int position) override;

private:
    RefPtr<INonlinearStream> m_stream;
};

// The framework's log lines into the engine log (level Info).
class MenuLogStream : public lumo::OStream {
public:
    // The text up to its terminator, without its line end, unless empty.
    int writeBytes(const void* buffer, int count) override;
    int getPosition() override { return 0; }
    bool setPosition(int) override { return false; }
};

} // namespace tovi::kov2::menu

#include "Engine/GameMenu/MenuStreams.h"

#include <cstring>

#include "Engine/Core/ConsolePath.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoFile/MemStream.h"

namespace tovi::kov2::menu {

namespace {
const char* const c_menuStreamsSource = "Engine\\GameMenu\\OStream";
}

MenuFileInputStream::MenuFileInputStream(const std::string& path)
{
    File file;
    if (!file.open(path, OMOpenExisting, OARead))
        return;
    uint32_t size = file.getSize();
    // The framework counts positions in int.
    if (size > 0x7fffffffu)
        return;
    RefPtr<IMemStream> memory(new MemStream());
    memory->setSize(size);
    if (size > 0 && (memory->getBuffer() == nullptr || file.read(memory->getBuffer(), size) != size))
        return;
    m_memory = memory;
}

int MenuFileInputStream::bytesLeft() { return isOpen() ? static_cast<int>(m_memory->getBytesLeft()) : 0; }

bool MenuFileInputStream::skip(int count)
{
    // A skip past the end is refused rather than cut, as the framework's
    // own streams do.
    if (!isOpen() || count < 0 || count > bytesLeft())
        return false;
    // The memory stream refuses any skip at its end, one of nothing too: the
    // last record of a file ends there.
    return count == 0 || m_memory->skip(static_cast<uint32_t>(count));
}

int MenuFileInputStream::readBytes(void* buffer, int count)
{
    if (!isOpen() || count <= 0)
        return 0;
    return static_cast<int>(m_memory->read(buffer, static_cast<uint32_t>(count)));
}

int MenuFileInputStream::getPosition() { return isOpen() ? static_cast<int>(m_memory->getPosition()) : 0; }

bool MenuFileInputStream::setPosition(int position)
{
    return isOpen() && position >= 0 && m_memory->seek(SOBegin, position);
}

MenuFileOutputStream::MenuFileOutputStream(const std::string& path)
{
    if (!isConsoleSafePath(path)) {
        DebugMessage(DTWarning, c_menuStreamsSource, __LINE__) << "refused menu file " << quotedText(path)
                                                                << ": not a name below the working folder";
        return;
    }
    if (io::fileManager == nullptr)
        return;
    m_stream.reset(io::fileManager->open(path, OMCreate, OAWrite, OONoFollow));
}

int MenuFileOutputStream::writeBytes(const void* buffer, int count)
{
    if (!isOpen() || count <= 0)
        return 0;
    return static_cast<int>(m_stream->write(buffer, static_cast<uint32_t>(count)));
}

int MenuFileOutputStream::getPosition() { return isOpen() ? static_cast<int>(m_stream->getPosition()) : 0; }

bool MenuFileOutputStream::setPosition(int position)
{
    return isOpen() && position >= 0 && m_stream->seek(SOBegin, position);
}

int MenuLogStream::writeBytes(const void* buffer, int count)
{
    if (buffer == nullptr || count <= 0)
        return count;
    const char* text = static_cast<const char*>(buffer);
    size_t size = strnlen(text, static_cast<size_t>(count));
    if (size == 0)
        return count;
    // The framework's lines end with CR LF; the engine log has line ends of
    // its own, and would show the CR as an unprintable byte.
    size_t length = size;
    if (text[length - 1] == '\n')
        --length;
    if (length > 0 && text[length - 1] == '\r')
        --length;
    DebugMessage(DTInfo, c_menuStreamsSource, __LINE__) << std::string(text, length);
    return count;
}

} // namespace tovi::kov2::menu

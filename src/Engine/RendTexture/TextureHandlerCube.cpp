#include "Engine/RendTexture/TextureHandlerCube.h"

#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/ITextureDesc.h"

namespace tovi::kov2::rend {

namespace {

const char* const c_textureHandlerCubeSource = "Engine\\RendTexture\\TextureHandlerCube";

// One line without its end; false at the end of the stream before any byte,
// or for a line longer than the limit.
bool readLine(IStream* stream, std::string& line)
{
    line.clear();
    bool any = false;
    uint8_t byte = 0;
    while (stream->getBytesLeft() > 0 && stream->read(&byte, 1) == 1) {
        any = true;
        if (byte == '\n')
            break;
        // One byte more than the limit leaves room for a "\r".
        if (line.size() > TextureHandlerCube::c_maxLineLength)
            return false;
        line += char(byte);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any && line.size() <= TextureHandlerCube::c_maxLineLength;
}

// Built by appending: g++ 12 at -O3 takes "x" + string&& for an overflow.
std::string quotedFace(const std::string& text)
{
    std::string result(1, '"');
    result += printableText(text);
    result += '"';
    return result;
}

} // namespace

bool TextureHandlerCube::parse(IStream* stream, std::array<std::string, 6>& faces)
{
    std::string line;
    bool ok = stream != nullptr && readLine(stream, line) && line == "[CubeMap]";
    for (std::string& face : faces) {
        if (!ok)
            break;
        size_t equals = std::string::npos;
        ok = readLine(stream, line) && (equals = line.find('=')) != std::string::npos;
        if (ok) {
            size_t start = line.find_first_not_of(' ', equals + 1);
            face = start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    if (!ok)
        DebugMessage(DTWarning, c_textureHandlerCubeSource, __LINE__) << "Error parsing stream";
    return ok;
}

ITextureDesc* TextureHandlerCube::getInfo(IStream* stream)
{
    // Reached again while a face is looked up: that face is a cube map
    // (itself or one naming it back), which would be described without end.
    if (m_describingFace) {
        DebugMessage(DTWarning, c_textureHandlerCubeSource, __LINE__)
            << "A cube map face must be a flat texture, not a cube map";
        return nullptr;
    }
    std::array<std::string, 6> faces;
    if (!parse(stream, faces))
        return nullptr;
    m_describingFace = true;
    ITextureDesc* face = textureManager != nullptr ? textureManager->getInfo(faces[0]) : nullptr;
    m_describingFace = false;
    auto* flat = queryInterfaceAs<ITextureDesc2D>(face);
    ITextureDesc* result = nullptr;
    if (flat != nullptr)
        result = new TextureDescCube(flat->getFormat(), flat->getMipLevels(), flat->getWidth());
    else
        DebugMessage(DTWarning, c_textureHandlerCubeSource, __LINE__)
            << "Couldn't retrive info about the " << quotedFace(faces[0]) << " texture!";
    if (face != nullptr)
        face->release();
    return result;
}

bool TextureHandlerCube::load(IStream* stream, ITexture* texture)
{
    auto* cube = queryInterfaceAs<ITextureCube>(texture);
    std::array<std::string, 6> faces;
    if (cube == nullptr || !parse(stream, faces))
        return false;
    for (int32_t i = 0; i < 6; ++i) {
        ITexture2D* face = cube->getFace(i);
        if (face == nullptr)
            return false;
        if (textureManager == nullptr || !textureManager->loadInto(faces[size_t(i)], face)) {
            DebugMessage(DTWarning, c_textureHandlerCubeSource, __LINE__)
                << "The cubemap face " << quotedFace(faces[size_t(i)]) << " couldn't be loaded";
            return false;
        }
    }
    return true;
}

} // namespace tovi::kov2::rend

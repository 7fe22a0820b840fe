/*
 * Copies the rendered frame into a texture and saves it as a numbered TGA, with the running number
 * that findFirstFree moves past existing files and take moves on after each save attempt.
 */
#include "TWMainNewRend/Screenshots.h"

#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/ITexture.h"
#include "Engine/Rend/ITextureManager.h"
#include "Platform/PlatformFile.h"

namespace tovi::tw {

using namespace kov2;

namespace {

constexpr const char* c_screenshotsSource = "TWMainNewRend\\RenderSetup";

std::string screenshotFileName(int32_t number)
{
    return "ScreenShots/ScreenShot" + std::to_string(number) + ".tga";
}

} // namespace

// Stops at the first gap: with files 0, 1 and 3 present and a start at 0, the number becomes 2.
// Without a file manager it stays as it is.
void Screenshots::findFirstFree()
{
    while (io::fileManager != nullptr && io::fileManager->exists(screenshotFileName(m_number)))
        ++m_number;
}

// A missing renderer interface or a failed copy skips the shot silently.
bool Screenshots::take()
{
    auto* device = queryInterfaceAs<rend::IRendererImpl>(rend::renderer);
    if (device == nullptr || rend::textureManager == nullptr)
        return false;
    const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
    rend::ITexture2D* shot = device->copyFrame(mode->width, mode->height, 0, 0);
    if (shot == nullptr)
        return false;
    // The folder may not exist yet; an existing one refuses quietly.
    platform::createDirectory("ScreenShots");
    const std::string fileName = screenshotFileName(m_number);
    const bool saved = rend::textureManager->save(fileName, shot);
    if (!saved)
        DebugMessage(DTDebug, c_screenshotsSource, __LINE__) << "Could not save " << fileName;
    // The number moves on after a failed save too, so the next shot tries a new name.
    ++m_number;
    shot->release();
    return saved;
}

} // namespace tovi::tw

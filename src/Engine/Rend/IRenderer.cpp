#include "Engine/Rend/IRenderView.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/Rend/IShader.h"
#include "Engine/Rend/ITextureManager.h"

namespace tovi::kov2::rend {

// Filled by the class registry when it creates the singletons.
IRenderer* renderer = nullptr;
IRenderView* renderView = nullptr;
ITextureManager* textureManager = nullptr;
IShaderManager* shaderManager = nullptr;
bool textureContentCheck = false;
uint32_t textureContentCrc = 0;

namespace {
bool g_headless = false;
}

void setHeadless(bool headless) { g_headless = headless; }

bool isHeadless() { return g_headless; }

} // namespace tovi::kov2::rend

#include "Engine/Tool/ITool.h"

namespace tovi::kov2 {

namespace {

// Not counted: the tool manager owns its tools and clears this before it
// lets them go.
ITool* g_objectEditorTool = nullptr;
ITool* g_objectAssemblerTool = nullptr;

} // namespace

ToolHooks& toolHooks()
{
    static ToolHooks hooks;
    return hooks;
}

ITool* getObjectEditorTool() { return g_objectEditorTool; }
void setObjectEditorTool(ITool* tool) { g_objectEditorTool = tool; }
ITool* getObjectAssemblerTool() { return g_objectAssemblerTool; }
void setObjectAssemblerTool(ITool* tool) { g_objectAssemblerTool = tool; }

} // namespace tovi::kov2

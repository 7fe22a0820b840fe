#include "Engine/Core/IModule.h"
#include "Engine/ToolObjectEditor/ObjectEditor2.h"
#include "Engine/ToolObjectEditor/ObjectEditorConsole.h"

namespace tovi::kov2 {

// The object editor's class and the commands of "ObjectEditor".
IModule* createModule_Engine_ToolObjectEditor()
{
    return new ClassListModule<ObjectEditor2>("ToolObjectEditor", &objectEditorConsoleMethods);
}

} // namespace tovi::kov2

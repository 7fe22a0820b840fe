#include "Engine/Core/IModule.h"
#include "Engine/Tool/ExcelLexicon.h"
#include "Engine/Tool/ToolShells.h"

namespace tovi::kov2 {

namespace {

class ToolModule : public Module {
public:
    ToolModule() : Module("Tool") {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(c_classIdExcelLexicon, "tovi.kov2.tool.Lexicon.Excel", createClassInstance<ExcelLexicon>);
        addToolShellClasses(classes);
    }
};

} // namespace

IModule* createModule_Engine_Tool() { return new ToolModule(); }

} // namespace tovi::kov2

#include "Engine/Core/IModule.h"
#include "Engine/Tool/ExcelLexicon.h"
#include "Engine/Tool/IToolBenchmark.h"
#include "Engine/Tool/ToolBenchmarkConsole.h"

namespace tovi::kov2 {

namespace {

class ToolModule : public Module {
public:
    ToolModule() : Module("Tool", &toolBenchmarkConsoleMethods) {}

    void getClasses(std::vector<ClassInfo>& classes) override
    {
        classes.emplace_back(c_classIdExcelLexicon, "tovi.kov2.tool.Lexicon.Excel", createClassInstance<ExcelLexicon>);
    }

    // The benchmark's class lives in its own folder; the console reaches
    // the singleton made from it.
    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        singletons.push_back({"ToolBenchmark", &toolBenchmark, IToolBenchmark::c_iid, c_classIdBenchmark});
    }
};

} // namespace

IModule* createModule_Engine_Tool() { return new ToolModule(); }

} // namespace tovi::kov2

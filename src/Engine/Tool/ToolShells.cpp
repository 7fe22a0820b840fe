#include "Engine/Tool/ToolShells.h"

#include "Engine/Tool/ITool.h"

namespace tovi::kov2 {

namespace {

template <uint32_t ClassId>
class ToolShell : public RefCounted<ITool> {
public:
    uint32_t getClassId() override { return ClassId; }
    void setPlayer(world::IPlayer*) override {}
    void setActive(bool) override {}
    void handleInput(float, io::PlayerInput&, io::GameInput&, world::IObject*) override {}
    void draw(fx::IFont*, world::IObject*) override {}
};

} // namespace

void addToolShellClasses(std::vector<ClassInfo>& classes)
{
    classes.emplace_back(c_classIdObjectAssembler, "tovi.kov2.tool.ObjectAssembler",
                         createClassInstance<ToolShell<c_classIdObjectAssembler>>);
}

} // namespace tovi::kov2

/*
 * Editor tools: the object editor, the camera benchmark and the object
 * assembler are engine objects made by class identifier
 * ("tovi.kov2.tool.<name>") for the tool interface. The application's tool
 * manager switches one of them active, hands it each input sample and lets
 * it draw at the end of the frame:
 *
 *     tool->setPlayer(player);
 *     tool->handleInput(frameTime, playerInput, gameInput, camera);
 *     tool->draw(font, camera);
 *
 * A tool that takes the mouse for itself clears the input records it is
 * handed, so that the player's view stands still. The camera benchmark is in
 * IToolBenchmark.h, the object editor in Engine/ToolObjectEditor, the object
 * assembler in Engine/ToolObjectAssembler.
 *
 * The program hands the tools what only it has through toolHooks(): the
 * window's typed characters and the game's information lines of an object.
 * The tool manager records the object editor it last switched, on or off, as
 * the object editor tool, and the object assembler likewise; each one's
 * console object acts on that one.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

namespace io {
class PlayerInput;
class GameInput;
} // namespace io
namespace world {
class IObject;
class IPlayer;
} // namespace world
namespace fx {
class IFont;
}

class ITool : public IBase {
public:
    static constexpr uint32_t c_iid = 850006;

    virtual uint32_t getClassId() = 0;
    virtual void setPlayer(world::IPlayer* player) = 0;
    virtual void setActive(bool active) = 0;
    // One input sample; camera is the object the player looks through (may
    // be null). The records pass on to the game afterwards.
    virtual void handleInput(float frameTime, io::PlayerInput& playerInput, io::GameInput& gameInput,
                             world::IObject* camera) = 0;
    virtual void draw(fx::IFont* font, world::IObject* camera) = 0;

protected:
    ~ITool() = default;
};

// What the program gives its tools; a hook left null gives nothing.
struct ToolHooks {
    // The next character typed into the window, 0 when none is left.
    char (*readTypedChar)() = nullptr;
    // The game's information lines of an object (label and value each).
    std::vector<std::string> (*objectInfoLines)(world::IObject* object) = nullptr;
};
ToolHooks& toolHooks();

// The object editor the tool manager switched last; null before the first
// switch and after the tools are gone.
ITool* getObjectEditorTool();
void setObjectEditorTool(ITool* tool);
// The same for the object assembler.
ITool* getObjectAssemblerTool();
void setObjectAssemblerTool(ITool* tool);

} // namespace tovi::kov2

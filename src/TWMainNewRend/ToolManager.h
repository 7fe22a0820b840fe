/*
 * The tool manager: the program's list of editor tools. It creates them by
 * name at start-up, switches at most one of them active, passes input
 * samples to the active one and lets it draw after the world:
 *
 *     toolManager().addTool("ObjectEditor");          // "tovi.kov2.tool.ObjectEditor"
 *     toolManager().setToolActive("ObjectEditor", true);
 *     toolManager().handleInput(dt, playerInput, gameInput, player, camera);
 *     toolManager().draw(font, camera);                // after the world, in the frame
 *
 * Console: ToolHandler.setToolActive <name> <bool>, ToolHandler.unactivateAllTools.
 * createEditorTools also gives the tools the program's hooks (ITool.h).
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/RefPtr.h"
#include "Engine/Tool/ITool.h"

namespace tovi::tw {

class ToolManager {
public:
    // Creates "tovi.kov2.tool." + name and appends it inactive; false when
    // the class is not registered or cannot be made.
    bool addTool(const std::string& name);
    // Clears every active flag, tells the first tool of that class the
    // value and sets its flag to it; false when no such tool exists.
    bool setToolActive(const std::string& name, bool active);
    void unactivateAllTools();
    bool isToolActive(const std::string& name);
    bool isAnyToolActive() const;
    // Each active tool gets the player, then the sample with the camera.
    // Nothing without a player.
    void handleInput(float frameTime, kov2::io::PlayerInput& playerInput, kov2::io::GameInput& gameInput,
                     kov2::world::IPlayer* player, kov2::world::IObject* camera);
    // Each active tool draws; nothing without a font.
    void draw(kov2::fx::IFont* font, kov2::world::IObject* camera);
    // Releases every tool.
    void clear();

    size_t getToolCount() const { return m_tools.size(); }
    // Set by activation; the tools read them as kov2::getObjectEditorTool
    // and kov2::getObjectAssemblerTool.
    kov2::ITool* getObjectEditor() const { return kov2::getObjectEditorTool(); }
    kov2::ITool* getObjectAssembler() const { return kov2::getObjectAssemblerTool(); }

private:
    // The class id of "tovi.kov2.tool." + name; false when not registered.
    static bool classIdOf(const std::string& name, uint32_t& classId);

    std::vector<kov2::RefPtr<kov2::ITool>> m_tools;
    std::vector<uint8_t> m_active;
};

// The program's tool manager.
ToolManager& toolManager();

} // namespace tovi::tw

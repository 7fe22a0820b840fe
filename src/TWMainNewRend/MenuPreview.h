/*
 * The menu preview (console Menu.preview): one menu file shown in the
 * window on an engine menu System of its own, drawn in the frame's menu
 * section in place of the world until the preview is closed, so that menu
 * content can be checked before a menu host shows it. The System holds the
 * game's locale and sample rows and seats (see MenuPreview.cpp).
 *
 *     MenuPreview& preview = theSetup->clientShell().menuPreview();
 *     preview.open("Preview");     // "preview Preview", or the load's error
 *     ... every input tick: preview.setGameInput(input);
 *     ... every typed character: preview.typeCharacter(c);
 *     ... every frame: preview.update(dt); preview.draw();
 *     preview.close();
 *
 * Main thread only; closed before the engine shuts down.
 */
#pragma once

#include <memory>
#include <string>

#include "Engine/Io/Input.h"

namespace tovi::tw {

class MenuPreview {
public:
    MenuPreview();
    ~MenuPreview();
    MenuPreview(const MenuPreview&) = delete;
    MenuPreview& operator=(const MenuPreview&) = delete;

    // Loads "menu/<file>" and shows its start node (a preview before goes);
    // what the console prints: "preview <file>", or the load's first error.
    std::string open(const std::string& file);
    void close();
    bool isOpen() const { return m_system != nullptr; }
    // The screen's size in pixels (open takes the display mode's): menus
    // filter smoothly on any but 800 x 600.
    void setScreenSize(float width, float height);
    // Player 0's game input of one input tick, whose menu buttons reach the
    // previewed screens. The ticks between two updates count together, so a
    // key tapped within one frame still presses once.
    void setGameInput(const kov2::io::GameInput& input);
    // A character the window typed, pressed and released on the screen.
    void typeCharacter(int character);
    void update(float dt);
    void draw();

private:
    class PreviewSystem;
    std::unique_ptr<PreviewSystem> m_system;
    // The ticks since the last update, each channel at its highest, and the
    // last tick alone (what holds when no tick comes).
    kov2::io::GameInput m_ticks;
    kov2::io::GameInput m_lastTick;
    bool m_hasTicks = false;
};

} // namespace tovi::tw

/*
 * The menu preview (console Menu.preview): one menu file shown in the
 * window on an engine menu System of its own, drawn in the frame's menu
 * section in place of the world until the preview is closed, so that menu
 * content can be checked before a menu host shows it.
 *
 *     MenuPreview& preview = theSetup->clientShell().menuPreview();
 *     preview.open("Preview");     // "preview Preview", or the load's error
 *     ... every frame: preview.update(dt); preview.draw();
 *     preview.close();
 *
 * Main thread only; closed before the engine shuts down.
 */
#pragma once

#include <memory>
#include <string>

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
    void update(float dt);
    void draw();

private:
    class PreviewSystem;
    std::unique_ptr<PreviewSystem> m_system;
};

} // namespace tovi::tw

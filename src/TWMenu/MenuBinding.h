/*
 * The menu host that the program-wide entries of the menus reach: the
 * console's menu commands (objects "game", "chat", "hud") and the game's
 * HUD notices and object hooks, which are static and so find no host of
 * their own. The application binds the host it runs for the host's life;
 * pages never look here, they use the host they are attached to:
 *
 *     TWMenu menu(application);
 *     MenuBinding binding(menu);     // "game.getIp" and the HUD notices reach menu
 *
 * Bindings nest; the newest one holds until it ends. Main thread only.
 */
#pragma once

namespace tovi::tw {

class MenuHost;
class TWMenu;

class MenuBinding {
public:
    explicit MenuBinding(TWMenu& host);
    ~MenuBinding();
    MenuBinding(const MenuBinding&) = delete;
    MenuBinding& operator=(const MenuBinding&) = delete;

    // The bound host; null while none is bound.
    static MenuHost* bound();
    // The same with what only the program-wide entries ask (the HUD's hit direction, the console's rows).
    static TWMenu* boundMenu();

private:
    TWMenu* m_previous;
};

} // namespace tovi::tw

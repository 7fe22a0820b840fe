/*
 * Whether the in-game object editor is on. The editor (Engine/ToolObject)
 * sets it; the world's entry-point searches read it and find no entry point
 * while it is on, so that no soldier boards a vehicle being edited:
 *
 *     if (world::isObjectEditorActive())
 *         return nullptr;
 */
#pragma once

namespace tovi::kov2::world {

namespace detail {
inline bool& objectEditorActiveSlot()
{
    static bool active = false;
    return active;
}
} // namespace detail

inline bool isObjectEditorActive() { return detail::objectEditorActiveSlot(); }
inline void setObjectEditorActive(bool on) { detail::objectEditorActiveSlot() = on; }

} // namespace tovi::kov2::world

/*
 * Keeps one process-wide host pointer that works as a stack, each binding object holding the value
 * it replaced.
 */
#include "TWMenu/MenuBinding.h"

#include "TWMenu/TWMenu.h"

namespace tovi::tw {

namespace {
namespace menuBindingLocal {

TWMenu* s_bound = nullptr;

} // namespace menuBindingLocal
} // namespace

using namespace menuBindingLocal;

MenuBinding::MenuBinding(TWMenu& host) : m_previous(s_bound) { s_bound = &host; }

// Restores correctly only when bindings end newest first.
MenuBinding::~MenuBinding() { s_bound = m_previous; }

MenuHost* MenuBinding::bound() { return s_bound; }

TWMenu* MenuBinding::boundMenu() { return s_bound; }

} // namespace tovi::tw

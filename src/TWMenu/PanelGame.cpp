/*
 * Fetches lexicon texts from the shared Locale instance, so PanelGame.h, whose NoPanelGame calls
 * this, needs no Locale include.
 */
#include "TWMenu/PanelGame.h"

#include "Engine/Core/Locale.h"

namespace tovi::tw {

std::u16string lexiconTextOf(const std::string& key) { return kov2::Locale::instance().getWString(key); }

} // namespace tovi::tw

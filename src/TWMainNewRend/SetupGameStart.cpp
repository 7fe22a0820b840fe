#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

void Setup::startGame(const GameStartArguments&) {}

} // namespace tovi::tw

// The application's side of the options pages, the profile screen and the
// controls screen: its option records, settings paths, console and engine values.
#pragma once

#include <memory>

#include "TWMenu/OptionsHost.h"

namespace tovi::tw {

class Setup;

std::unique_ptr<IOptionsHost> makeOptionsHost(Setup& setup);

} // namespace tovi::tw

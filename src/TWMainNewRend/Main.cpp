// Program entry: the arguments checked, the command line as one text, the
// application object run with it, and its result as the exit code.
#include <cstdio>

#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/Setup.h"

int main(int argc, char** argv)
{
    // Help and mistakes are answered before anything is started or written.
    const tovi::tw::CommandLineCheck check = tovi::tw::checkCommandLine(argc, argv);
    if (check.outcome == tovi::tw::CommandLineCheck::Help) {
        std::fputs(tovi::tw::commandLineHelp().c_str(), stdout);
        return 0;
    }
    if (check.outcome == tovi::tw::CommandLineCheck::Error) {
        std::fprintf(stderr, "Halvo: %s\nTry 'Halvo --help' for the options.\n", check.message.c_str());
        return 2;
    }
    tovi::tw::LogHandler::installLogHandlers();
    int exitCode;
    {
        tovi::tw::Setup setup;
        exitCode = setup.run(tovi::tw::joinCommandLine(argc, argv));
    }
    return exitCode;
}

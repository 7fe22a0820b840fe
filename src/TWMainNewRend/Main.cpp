// Program entry: the command line as one text, the application object run
// with it, and its result as the exit code.
#include "TWMainNewRend/Setup.h"

int main(int argc, char** argv)
{
    tovi::tw::Setup::installLogHandlers();
    int exitCode;
    {
        tovi::tw::Setup setup;
        exitCode = setup.run(tovi::tw::joinCommandLine(argc, argv));
    }
    return exitCode;
}

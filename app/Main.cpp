// Entry of the main program: the arguments, split by the system already, go to the start-up as
// they are.
#include "Display.h"
#include "WinMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // Without an X display the program would run where nobody sees it: unless the headless display
    // was asked for, the user hears why it ends.
    const char* choice = std::getenv("BROVISTA_DISPLAY");
    const bool headlessAsked = choice && std::strcmp(choice, "headless") == 0;
    if (!headlessAsked && std::strcmp(display::GetDriver().Name(), "headless") == 0)
    {
        std::fprintf(stderr, "Brovista cannot start: there is no X display (DISPLAY is not set or cannot be "
                             "opened).\n");
        return 1;
    }
    return WinMain(GetModuleHandleA(nullptr), ProgramArguments(argc, argv));
}

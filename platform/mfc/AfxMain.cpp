// The entry of a program whose application object is a CWinApp. A program with a main of its own
// never links this file.
#include "CWinApp.h"

#include <string>

int main(int argc, char** argv)
{
    // The command-line tail as Windows hands it over: the arguments after the program, joined by
    // blanks, quoted where they hold one.
    std::string tail;
    for (int i = 1; i < argc; ++i)
    {
        if (!tail.empty())
            tail += ' ';
        const std::string arg = argv[i];
        if (arg.find(' ') != std::string::npos || arg.empty())
            tail += '"' + arg + '"';
        else
            tail += arg;
    }
    return AfxWinMain(::GetModuleHandleA(nullptr), nullptr, tail.data(), SW_SHOWNORMAL);
}

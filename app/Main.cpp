// Entry of the main program: the arguments become the command line that the start-up takes.
#include "WinMain.h"

int main(int argc, char** argv)
{
    return WinMain(GetModuleHandleA(nullptr), JoinCommandLine(argc, argv));
}

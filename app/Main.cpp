// Entry of the main program. The main window is not built yet, so the program says so and ends.
#include "InstallHosts.h"

#include <cstdio>

int main(int, char**)
{
    // The lower layers answer through the program from the first picture on.
    InstallHosts();
    std::fprintf(stderr, "Brovista cannot start yet: its main window is not built in this version.\n"
                         "The foundation library and the platform layer are built and tested (make test).\n");
    return 1;
}

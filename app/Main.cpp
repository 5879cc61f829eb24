// Entry of the main program. The main window is not built yet, so the program says so and ends.
#include "InstallHosts.h"
#include "LoaderServices.h"

#include <cstdio>

int main(int, char**)
{
    // The lower layers answer through the program from the first picture on.
    InstallHosts();
    LoaderServices loaderServices;
    std::fprintf(stderr,
                 "Brovista cannot start yet: its main window is not built in this version.\n"
                 "Built and tested so far (make test): the platform layer, the foundation library, the\n"
                 "picture files, the picture model and the editing core.\n");
    return 1;
}

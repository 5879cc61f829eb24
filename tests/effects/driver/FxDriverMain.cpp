// fxdriver: the effect test driver over the program's own effects.
#include "EffectDriver.h"
#include "EffectTable.h"
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <iostream>

int main(int argc, char** argv)
{
    // The Core sets the maps' memory service in the program.
    static MemSrv memory;
    PixMapARGB32::SetMemSrv(&memory);
    PixChannel::SetMemSrv(&memory);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunEffectDriver(args, GetLibraryEffects(), std::cout, std::cerr);
}

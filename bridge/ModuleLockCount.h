// One library-wide count of live callback objects and their references, changed atomically from
// whichever thread the engine uses.
#pragma once
#include <cstdint>

class ModuleLockCount
{
  public:
    static int32_t Raise();
    static int32_t Lower();
    static int32_t Value();
};

// The panorama library libNVPANO.so, loaded from the program's folder by its full path when it
// is first needed, never through the search path.
#pragma once
#include "PanoFunctions.h"

class PanoramaLibrary
{
  public:
    // The library's InitPano; null when the library or its export is missing.
    static InitPanoFunc GetInitPano();
    static bool IsAvailable() { return GetInitPano() != nullptr; }
    // Forgets the library, so that the next use looks for it again (tests switch libraries); the
    // library itself stays loaded.
    static void Unload();

    static constexpr const char* kFileName = "libNVPANO.so";
};

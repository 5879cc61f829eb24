#include "PanoramaLibrary.h"

#include "GFileName.h"
#include "ProgramFolders.h"
#include "module.h"

namespace
{

HMODULE s_module = nullptr;
InitPanoFunc s_initPano = nullptr;
bool s_tried = false;

} // namespace

InitPanoFunc PanoramaLibrary::GetInitPano()
{
    if (s_tried)
        return s_initPano;
    s_tried = true;
    GFileName path = GetProgramFolder();
    path.AppendSeparator();
    path += kFileName;
    s_module = LoadLibraryA(path.GetData());
    if (s_module)
        s_initPano = reinterpret_cast<InitPanoFunc>(GetProcAddress(s_module, "InitPano"));
    return s_initPano;
}

void PanoramaLibrary::Unload()
{
    // A library once loaded stays for the rest of the run: what its start-up made belongs to it
    // (and to the libraries it brought in), and unloading would strand that memory.
    s_module = nullptr;
    s_initPano = nullptr;
    s_tried = false;
}

// The engine module's only export.
#include "JpxCodecEngine.h"

#include <new>

// Stores a new engine with its one reference, or null with E_FAIL when memory runs out.
extern "C" __attribute__((visibility("default"))) HRESULT CreateCodecEngine(int32_t, ICodecEngine** engine)
{
    if (!engine)
        return E_POINTER;
    *engine = new (std::nothrow) JpxCodecEngine;
    return *engine ? S_OK : E_FAIL;
}

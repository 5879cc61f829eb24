// The memory service the pixel maps and channels take their storage from.
#pragma once
#include "MemSrv.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

namespace testenv
{

// Pixel maps take their storage from a class-wide memory service, which the Core sets at start-up.
inline void UsePixelMemory()
{
    static MemSrv srv;
    PixMapARGB32::SetMemSrv(&srv);
    PixChannel::SetMemSrv(&srv);
}

} // namespace testenv

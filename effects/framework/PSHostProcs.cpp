/*
 * Answers the calls a filter plug-in makes back to its host during a run. The functions take no
 * context argument, so those that need the run find it through PSFilterHost::Current and have a
 * fallback for null. Buffers and handles are both movable global blocks in one PSMemoryBlocks
 * list, and a value from the plug-in is looked up there before it is locked, measured, resized or
 * freed.
 */
#include "PSHostProcs.h"

#include "EffectEnvProcs.h"
#include "PSFilterHost.h"
#include "globalmem.h"
#include "sysinfo.h"

#include <algorithm>
#include <cstdint>

namespace
{

HGLOBAL ToBlock(const void* p)
{
    return const_cast<HGLOBAL>(p);
}

// A block of the run's list, or null for anything else.
HGLOBAL OwnBlock(const void* p)
{
    PSFilterHost* host = PSFilterHost::Current();
    return host && host->GetBlocks().Contains(ToBlock(p)) ? ToBlock(p) : nullptr;
}

} // namespace

extern "C"
{

    Boolean PSTestAbort(void)
    {
        return IsCancelRequested() ? 1 : 0;
    }

    void PSUpdateProgress(int32_t done, int32_t total)
    {
        if (PSFilterHost* host = PSFilterHost::Current(); host && host->GetJob().progress)
            host->GetJob().progress(done, total);
    }

    OSErr PSAdvanceState(void)
    {
        PSFilterHost* host = PSFilterHost::Current();
        if (!host)
            return errPlugInHostInsufficient;
        // The service call writes a pending output block before it serves the new requests. A
        // failure gives the same error as having no run.
        return host->ServiceFilterRequests() ? noErr : errPlugInHostInsufficient;
    }

    OSErr PSColorServices(ColorServicesInfo* info)
    {
        PSFilterHost* host = PSFilterHost::Current();
        if (!host || !info || info->selector != plugIncolorServicesChooseColor)
            return noErr;
        // The placeholder for a chosen space becomes RGB in the caller's record, before the check
        // below, so the plug-in also reads RGB back.
        if (info->sourceSpace == plugIncolorServicesChosenSpace)
            info->sourceSpace = plugIncolorServicesRGBSpace;
        if (info->resultSpace == plugIncolorServicesChosenSpace)
            info->resultSpace = plugIncolorServicesRGBSpace;
        if (info->sourceSpace != plugIncolorServicesRGBSpace ||
            info->resultSpace != plugIncolorServicesRGBSpace)
            return noErr;
        // Only the low byte of each component counts: 255, 128, 0 packs to 0xFF8000, and the
        // shifts below undo it. Without a picker the same colour comes back.
        const uint32_t color = uint32_t(info->colorComponents[0] & 0xFF) << 16 |
                               uint32_t(info->colorComponents[1] & 0xFF) << 8 |
                               uint32_t(info->colorComponents[2] & 0xFF);
        const uint32_t picked = host->GetJob().pickColor ? host->GetJob().pickColor(color) : color;
        info->colorComponents[0] = static_cast<int16_t>(picked >> 16 & 0xFF);
        info->colorComponents[1] = static_cast<int16_t>(picked >> 8 & 0xFF);
        info->colorComponents[2] = static_cast<int16_t>(picked & 0xFF);
        return noErr;
    }

    void PSHostProc(int16_t, intptr_t*) {}

    OSErr PSProcessEvent(void*)
    {
        return noErr;
    }

    OSErr PSGetPropertyObsolete(PIType, PIType, int32_t, intptr_t*, Handle*)
    {
        return noErr;
    }

    // Ignores the key and clears whichever outputs were supplied, so the caller does not read
    // leftover values after the success code.
    OSErr PSGetProperty(PIType, PIType, int32_t, intptr_t* simpleProperty, Handle* complexProperty)
    {
        if (simpleProperty)
            *simpleProperty = 0;
        if (complexProperty)
            *complexProperty = nullptr;
        return noErr;
    }

    OSErr PSSetProperty(PIType, PIType, int32_t, intptr_t, Handle)
    {
        return noErr;
    }

    OSErr PSImageServicesStub(void*)
    {
        return noErr;
    }

    OSErr PSChannelPortStub(void*, void*, void*)
    {
        return noErr;
    }

    // The ID is cleared before allocating, so a failed call leaves null there, not an old value. A
    // negative size fails in Allocate.
    OSErr PSAllocateBuffer(int32_t size, BufferID* bufferID)
    {
        PSFilterHost* host = PSFilterHost::Current();
        if (!bufferID)
            return kPSBufferAllocationFailed;
        *bufferID = nullptr;
        HGLOBAL block = host ? host->GetBlocks().Allocate(size) : nullptr;
        if (!block)
            return kPSBufferAllocationFailed;
        *bufferID = static_cast<BufferID>(block);
        return noErr;
    }

    // The Boolean is ignored. GlobalLock counts the locks on a movable block, so each successful
    // lock needs its own PSUnlockBuffer.
    Ptr PSLockBuffer(BufferID bufferID, Boolean)
    {
        HGLOBAL block = OwnBlock(bufferID);
        return block ? static_cast<Ptr>(GlobalLock(block)) : nullptr;
    }

    void PSUnlockBuffer(BufferID bufferID)
    {
        if (HGLOBAL block = OwnBlock(bufferID))
            GlobalUnlock(block);
    }

    void PSFreeBuffer(BufferID bufferID)
    {
        // Free does its own lookup, so OwnBlock is not needed here.
        if (PSFilterHost* host = PSFilterHost::Current())
            host->GetBlocks().Free(ToBlock(bufferID));
    }

    int32_t PSBufferSpace(void)
    {
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        if (!GlobalMemoryStatusEx(&status))
            return 0;
        // Summed in 64 bits, then capped: 8 GB does not fit the signed result and is reported as
        // 2147483647.
        const uint64_t space = status.ullAvailPhys + status.ullAvailVirtual;
        return static_cast<int32_t>(std::min<uint64_t>(space, INT32_MAX));
    }

    Handle PSNewHandle(int32_t size)
    {
        PSFilterHost* host = PSFilterHost::Current();
        return host ? static_cast<Handle>(host->GetBlocks().Allocate(size)) : nullptr;
    }

    void PSDisposeHandle(Handle h)
    {
        if (PSFilterHost* host = PSFilterHost::Current())
            host->GetBlocks().Free(ToBlock(h));
    }

    int32_t PSGetHandleSize(Handle h)
    {
        HGLOBAL block = OwnBlock(h);
        // GlobalSize can be larger than the size asked for.
        return block ? static_cast<int32_t>(std::min<SIZE_T>(GlobalSize(block), INT32_MAX)) : 0;
    }

    OSErr PSSetHandleSize(Handle h, int32_t newSize)
    {
        PSFilterHost* host = PSFilterHost::Current();
        // Resize returns false both for an unlisted block and for lack of memory, so membership is
        // tested first to tell the two errors apart.
        if (!host || !host->GetBlocks().Contains(ToBlock(h)))
            return nilHandleErr;
        return host->GetBlocks().Resize(ToBlock(h), newSize) ? noErr : memFullErr;
    }

    Ptr PSLockHandle(Handle h, Boolean)
    {
        HGLOBAL block = OwnBlock(h);
        return block ? static_cast<Ptr>(GlobalLock(block)) : nullptr;
    }

    void PSUnlockHandle(Handle h)
    {
        if (HGLOBAL block = OwnBlock(h))
            GlobalUnlock(block);
    }

    void PSRecoverSpace(int32_t) {}

    void PSDisposeRegularHandle(Handle h)
    {
        PSDisposeHandle(h);
    }
}

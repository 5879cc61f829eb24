// The callbacks the plug-in host puts in the filter record. They act on the run in progress
// (PSFilterHost::Current) and do nothing, or fail, between runs.
#pragma once
#include "PIFilter.h"

extern "C"
{
    // Non-zero while the Escape key is held down.
    Boolean PSTestAbort(void);
    // Passes both to the job's progress function.
    void PSUpdateProgress(int32_t done, int32_t total);
    // Serves the current requests at once.
    OSErr PSAdvanceState(void);
    // The colour picker for choose-colour requests in RGB; always 0.
    OSErr PSColorServices(ColorServicesInfo* info);
    void PSHostProc(int16_t selector, intptr_t* data);
    OSErr PSProcessEvent(void* event);
    OSErr PSGetPropertyObsolete(PIType signature, PIType key, int32_t index, intptr_t* simpleProperty,
                                Handle* complexProperty);
    OSErr PSGetProperty(PIType signature, PIType key, int32_t index, intptr_t* simpleProperty,
                        Handle* complexProperty);
    OSErr PSSetProperty(PIType signature, PIType key, int32_t index, intptr_t simpleProperty,
                        Handle complexProperty);
    OSErr PSImageServicesStub(void* params);
    OSErr PSChannelPortStub(void* port, void* params, void* area);

    OSErr PSAllocateBuffer(int32_t size, BufferID* bufferID);
    Ptr PSLockBuffer(BufferID bufferID, Boolean moveHigh);
    void PSUnlockBuffer(BufferID bufferID);
    void PSFreeBuffer(BufferID bufferID);
    // Available physical plus virtual memory, at most the largest 32-bit number.
    int32_t PSBufferSpace(void);

    Handle PSNewHandle(int32_t size);
    void PSDisposeHandle(Handle h);
    int32_t PSGetHandleSize(Handle h);
    // memFullErr, block unchanged, when the new size cannot be had.
    OSErr PSSetHandleSize(Handle h, int32_t newSize);
    Ptr PSLockHandle(Handle h, Boolean moveHigh);
    void PSUnlockHandle(Handle h);
    void PSRecoverSpace(int32_t size);
    void PSDisposeRegularHandle(Handle h);
}

// The error of a buffer that cannot be allocated.
constexpr OSErr kPSBufferAllocationFailed = -148;

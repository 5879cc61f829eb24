// The codec bridge library's object as the program calls it, and the library's two exports. These
// are the only things that cross between the program and the library: truth values are one byte,
// counts signed 32-bit, file names zero-terminated 8-bit text, pixel blocks 32-bit pixels (blue,
// green, red, alpha) in rows from the top without gaps.
#pragma once
#include "IBridgeListener.h"

#include <cstdint>

class IBridge
{
  public:
    // Deleting the object through DeleteBridge frees everything it holds.
    virtual ~IBridge() = default;
    // Keeps the listener when none is attached yet; true in every case.
    virtual bool AttachListener(IBridgeListener* listener) = 0;
    // Forgets the listener when it is the attached one (true); false otherwise.
    virtual bool DetachListener(IBridgeListener* listener) = 0;
    // On true the flag holds the codec's answer (non-zero: the file carries JPX information); on
    // false it is left as it was.
    virtual bool HasJpxInfo(const char* fileName, int32_t* flag) = 0;
    // width and height in and out: the caller's picture size in, on true the size that applying
    // the file's JPX information yields; left as they were on false.
    virtual bool GetJpxSize(const char* fileName, int32_t* width, int32_t* height) = 0;
    // Applies the file's JPX information to width x height source pixels and writes newWidth x
    // newHeight pixels to target (which may be the source block when the size stays), every alpha
    // 255. option: only its low byte counts. False, target untouched, on any failure.
    virtual bool ApplyJpx(const char* fileName, uint32_t option, int32_t width, int32_t height,
                          const void* source, int32_t newWidth, int32_t newHeight, void* target) = 0;
};

// The exports, looked up by name ("InstantiateBridge", "DeleteBridge").
extern "C"
{
    // Makes the bridge object and stores it (null when it could not be made); true when made.
    typedef bool (*InstantiateBridgeProc)(IBridge** bridge);
    // Deletes the object (null is accepted); true in every case.
    typedef bool (*DeleteBridgeProc)(IBridge* bridge);
}

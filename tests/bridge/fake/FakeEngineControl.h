// The control block of the tests' own codec engine: how it misbehaves, and what it saw. The tests
// reach it through the module's export "FakeEngineControlBlock" on the same loaded module the
// bridge uses.
#pragma once
#include <cstdint>

namespace fake
{

// The engine call that answers E_FAIL.
enum FailStep : int32_t
{
    FailNone,
    FailOpen,
    FailConfigure,
    FailSetAllocator,
    FailSendName,
    FailFetch,
    FailSetInput,
    FailRun,
    // Fails after writing a stray pointer into the out variable.
    FailGetOutput,
};

// What Run and GetOutput hand back.
enum OutputMode : int32_t
{
    OutputGood,              // outWidth x outHeight from the allocator, filled with the test pattern
    OutputWrongWidth,        // one pixel wider
    OutputWrongHeight,       // one row lower
    OutputNullImage,         // success with a null image
    OutputNullBits,          // an allocator image whose block was given up again
    OutputForeignNullHeader, // the engine's own image object without a header
    OutputForeignImage,      // the engine's own well-formed image object
    OutputBitCount32,
    OutputCompressed,
    OutputNegativeHeight,
    OutputShortSizeImage, // biSizeImage 4 bytes short of the rows
    OutputShortBlock,     // a one-row block whose header claims outHeight rows
    OutputHugeClaim,      // a header claiming a side beyond any limit
    OutputInput,          // the input image itself
};

struct Control
{
    // Behaviour, set by the test.
    int32_t factoryFailures; // the factory fails this many times first
    int32_t failStep;
    int32_t outputMode;
    int32_t outWidth;
    int32_t outHeight;
    int32_t infoAnswer;
    int32_t sizeAnswer[2];

    // What the engine saw.
    int32_t factoryCalls;
    int32_t opens;
    int32_t closes;
    int32_t closesWithUnknownId;
    int32_t nameLength; // the byte count of the last name sent
    char name[256];     // its bytes (cut to 256)
    int32_t infoPreset; // the fetch buffer's value before the engine wrote it
    int32_t sizePreset[2];
    int32_t option;
    int32_t inputWidth;
    int32_t inputHeight;
    uint32_t inputSizeImage;
    uint32_t inputBytes; // bytes copied to input below (at most sizeof input)
    uint8_t input[65536];
    int32_t foreignLive; // engine-made image objects not yet released
};

} // namespace fake

extern "C"
{
    typedef fake::Control* (*FakeEngineControlBlockProc)();
}

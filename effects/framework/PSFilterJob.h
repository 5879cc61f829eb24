// One filter plug-in run as the effect service prepares it for the plug-in host: the layer's
// pixels, where the output goes, the selection, the region to filter and the program's services
// the host passes on to the plug-in.
#pragma once
#include "PIFilter.h"
#include "windows.h"

#include <cstdint>

class PixChannel;
class PixMapARGB32;

struct PSFilterJob
{
    // Read, never changed during the run.
    const PixMapARGB32* source = nullptr;
    // A copy of the source that receives the output.
    PixMapARGB32* destination = nullptr;
    // The picture's selection; may be null (then nothing is selected).
    const PixChannel* selection = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t hasSelection = 0;
    // The selection's bounds on the background, the bounds of an object's visible pixels.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t isObject = 0;
    PluginEntryProc entryPoint = nullptr;
    HWND mainWindow = nullptr;
    // Red, green and blue monitor gamma tables of 256 bytes each.
    const unsigned char* gammaTables = nullptr;
    void (*progress)(int value, int maximum) = nullptr;
    int (*abort)() = nullptr;
    uint32_t (*pickColor)(uint32_t color) = nullptr;
    // 0x00RRGGBB.
    uint32_t backgroundColor = 0;
    uint32_t foregroundColor = 0;
    int32_t floatX = 0, floatY = 0;
    Fixed hRes = 0x480000, vRes = 0x480000;
    FilterCaseInfo cases[7] = {};
    // The host's signature: "MPE " when the sibling picture editor is installed, else 0.
    OSType hostSig = 0;
};

// What the effect service knows of one filter plug-in: read from the plug-in's PiPL or PIMI
// description when the plug-in folders are scanned, kept until the next scan.
#pragma once
#include "GString.h"
#include "PIFilter.h"
#include "windows.h"

#include <cstdint>

struct PSPluginInfo
{
    // The data of the 'vers' property (kept, not read), or null.
    const void* version = nullptr;
    // The 'mode' property; PIModeRGBColorBit of the first byte: RGB images are supported.
    uint8_t mode[4] = {};
    GString name;
    // The submenu the plug-in goes into.
    GString category;
    PluginEntryProc entryPoint = nullptr;
    HMODULE module = nullptr;
    // Filter cases 1 to 7 (the 'fici' property); all zero without one.
    FilterCaseInfo cases[7] = {};
};

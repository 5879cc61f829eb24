// The picture formats the program knows: one line per loader, in the historic registration order.
// Adding a format is a new loader file and one line here; the pool, GImage and the extension lookup
// all read this table.
#pragma once
#include "GImageFormat.h"

#include <memory>
#include <span>

class GImageLoader;

struct GImageFormatEntry
{
    GImageFormat format;
    // Lower-case extensions separated by ";"; the first names the format's section in the settings.
    const char* extensions;
    std::unique_ptr<GImageLoader> (*create)();
    // Tried on a file whose extension names no format; a metafile has no signature worth trusting.
    bool probe;
};

// Every format, in registration order; walks that must go by id sort or look up by id.
std::span<const GImageFormatEntry> ImageFormatTable();
// The line of the id, or none.
const GImageFormatEntry* FindImageFormat(GImageFormat format);

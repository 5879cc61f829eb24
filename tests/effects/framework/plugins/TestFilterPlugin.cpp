// A filter plug-in of the tests, built once per behaviour (TEST_PLUGIN_BEHAVIOUR): it records what
// the host showed it, so the tests can read the record's fields through TestPluginLog.
#include "PIFilter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define BEHAVIOUR_INVERT 1
#define BEHAVIOUR_RATE2 2
#define BEHAVIOUR_FAILPREP 3
#define BEHAVIOUR_NOOUTPUT 4
#define BEHAVIOUR_LEAKER 5
#define BEHAVIOUR_MARKER 6

#ifndef TEST_PLUGIN_BEHAVIOUR
// A build that names no behaviour inverts the picture.
#define TEST_PLUGIN_BEHAVIOUR BEHAVIOUR_INVERT
#endif

// C linkage keeps the names unmangled and default visibility exports them, so a lookup by plain
// name such as "TestPluginLog" finds them.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

// Shared by all entry points of the loaded plug-in and kept between calls until
// TestPluginClearLog; entries are parted by one space.
std::string g_log;
// Rows per strip: small enough that a large picture goes through the host in many requests.
constexpr int kStripRows = 64;

void Log(const std::string& text)
{
    if (!g_log.empty())
        g_log += ' ';
    g_log += text;
}

// Asks for the strip starting at top, cut off at the filter rectangle's bottom: with rows 0 to 150
// the strips are 0-64, 64-128 and 128-150. Unused in the builds that set their rectangles
// themselves.
[[maybe_unused]] void SetStrip(FilterRecord* r, int top)
{
    const int bottom = top + kStripRows < r->filterRect.bottom ? top + kStripRows : r->filterRect.bottom;
    r->inRect = PSRect{static_cast<int16_t>(top), r->filterRect.left, static_cast<int16_t>(bottom),
                       r->filterRect.right};
    r->outRect = r->inRect;
    // Planes 0 to 2 inclusive, so each pixel has the three bytes that Invert counts on.
    r->inLoPlane = r->outLoPlane = 0;
    r->inHiPlane = r->outHiPlane = 2;
}

void ClearRects(FilterRecord* r)
{
    // Empty rectangles tell the host that no more data is wanted, which ends the run of Continue
    // calls.
    r->inRect = r->outRect = r->maskRect = PSRect{0, 0, 0, 0};
}

[[maybe_unused]] void Invert(FilterRecord* r)
{
    const int rows = r->inRect.bottom - r->inRect.top, bytes = (r->inRect.right - r->inRect.left) * 3;
    for (int y = 0; y < rows; ++y)
    {
        // Input and output rows are stepped by their own row sizes, which may differ from the
        // bytes in use.
        const auto* in = static_cast<const uint8_t*>(r->inData) + y * r->inRowBytes;
        auto* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
        for (int x = 0; x < bytes; ++x)
            out[x] = static_cast<uint8_t>(255 - in[x]);
    }
}

void Start(FilterRecord* r, intptr_t* data)
{
    char text[160];
    // A missing abort callback is logged as -1, apart from what a callback returns. The rectangle
    // is logged as left, top, right, bottom, while PSRect is filled from top, left.
    std::snprintf(text, sizeof text,
                  "case=%d floating=%d mask=%d auto=%d abort=%d planes=%d rect=%d,%d,%d,%d", r->filterCase,
                  r->isFloating, r->haveMask, r->autoMask, r->abortProc ? r->abortProc() : -1, r->planes,
                  r->filterRect.left, r->filterRect.top, r->filterRect.right, r->filterRect.bottom);
    Log(text);
#if TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_RATE2
    r->inRect = PSRect{0, 0, 100, 100};
    r->outRect = r->inRect;
    // The rate is 16.16 fixed point, so this is 2.0.
    r->inputRate = 2 << 16;
    (void)data;
#elif TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_NOOUTPUT
    // Reads the whole area in one request but asks for no output.
    r->inRect = r->filterRect;
    r->outRect = PSRect{0, 0, 0, 0};
    (void)data;
#else
    *data = r->filterRect.top;
    // The top of the strip in progress is held in the host's data slot, where Continue finds it on
    // the next call.
    SetStrip(r, r->filterRect.top);
#endif
}

void Continue(FilterRecord* r, intptr_t* data)
{
#if TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_RATE2 || TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_NOOUTPUT
    // Only the rate build copies: 100 rows of 300 bytes, 100 pixels of three planes.
    if (TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_RATE2)
        for (int y = 0; y < 100; ++y)
            std::memcpy(static_cast<uint8_t*>(r->outData) + y * r->outRowBytes,
                        static_cast<const uint8_t*>(r->inData) + y * r->inRowBytes, 300);
    ClearRects(r);
    (void)data;
#else
    // Must come before the rectangles move on, since Invert takes its size from inRect.
    Invert(r);
    *data += kStripRows;
    // With a bottom of 150 the slot goes 64, 128, 192, and the third call ends the run.
    if (*data >= r->filterRect.bottom)
        ClearRects(r);
    else
        SetStrip(r, static_cast<int>(*data));
#endif
}

#if TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_LEAKER
// Takes four handles and a locked buffer from the host and gives none back, leaving them for the
// host to deal with.
void Leak(FilterRecord* r)
{
    for (int i = 0; i < 3; ++i)
        r->handleProcs->newProc(1000);
    Handle h = r->handleProcs->newProc(1000);
    // Asks for the largest 32-bit signed size; the log then shows both the answer and the size the
    // handle has afterwards.
    const OSErr grown = r->handleProcs->setSizeProc(h, 0x7FFFFFFF);
    BufferID buffer = nullptr;
    const OSErr allocated = r->bufferProcs->allocateProc(5000, &buffer);
    Ptr p = r->bufferProcs->lockProc(buffer, 0);
    if (p)
        std::memset(p, 7, 5000);
    char text[120];
    std::snprintf(text, sizeof text, "setsize=%d size=%d buffer=%d locked=%d space=%d", grown,
                  r->handleProcs->getSizeProc(h), allocated, p != nullptr, r->bufferProcs->spaceProc() > 0);
    Log(text);
}
#endif

} // namespace

EXPORT void PluginMain(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result)
{
    // Logged before the switch, so selectors that do nothing here still show up in the call order.
    Log(std::to_string(selector));
    (void)result;
    switch (selector)
    {
    case filterSelectorPrepare:
#if TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_FAILPREP
        *result = filterBadParameters;
#elif TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_LEAKER
        Leak(record);
#endif
        break;
    case filterSelectorStart:
        Start(record, data);
        break;
    case filterSelectorContinue:
        Continue(record, data);
        break;
    default:
        break;
    }
}

// The entry point of the oldest description form, for resource 1.
EXPORT void ENTRYPOINT1(int16_t selector, FilterRecord* record, intptr_t* data, int16_t* result)
{
    PluginMain(selector, record, data, result);
}

EXPORT const char* TestPluginLog()
{
    // Points into the log itself, so callers must copy the text before the next logged call or
    // clear.
    return g_log.c_str();
}

EXPORT void TestPluginClearLog()
{
    g_log.clear();
}

#if TEST_PLUGIN_BEHAVIOUR == BEHAVIOUR_MARKER
namespace
{
// Start-up code: leaves a mark where the tests look for one.
struct Marker
{
    Marker()
    {
        // Runs while the library is being loaded, before any entry point is called, and only
        // writes when the variable is set.
        if (const char* path = std::getenv("BROVISTA_TEST_PLUGIN_MARKER"))
            if (FILE* f = std::fopen(path, "w"))
            {
                std::fputs("ran\n", f);
                std::fclose(f);
            }
    }
} s_marker;
} // namespace
#endif

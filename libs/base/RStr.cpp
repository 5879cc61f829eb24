#include "RStr.h"

#include "GModule.h"
#include "resource.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

namespace
{

constexpr int kBufferSize = 1024;

// Loads the text of the id into the buffer; the count of characters, 0 when the id has none.
int Load(int id, char (&buffer)[kBufferSize])
{
    buffer[0] = '\0';
    if (id < 0)
        return 0;
    return LoadStringA(GetModuleInstance(), static_cast<UINT>(id), buffer, kBufferSize);
}

bool IsEmptyMarker(const char* text)
{
    return std::strcmp(text, "XXX") == 0;
}

// True when the format takes at most one argument and that one is a "%s" (flags, width and
// precision allowed): the only form that is safe to hand a single text argument.
bool IsSingleTextFormat(const char* format)
{
    int conversions = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p && std::strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.')
            for (++p; *p >= '0' && *p <= '9'; ++p)
            {
            }
        if (*p != 's' || ++conversions > 1)
            return false;
    }
    return true;
}

// A missing id is a fault of the build, not of the user: it is written to the log once, so that a
// menu full of them neither floods the log nor stops the start with a box per id.
void ReportMissing(int id)
{
    static std::mutex mutex;
    static std::set<int> reported;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!reported.insert(id).second)
            return;
    }
    std::fprintf(stderr, "brovista: LoadRStr(%d) failed: no such string\n", id);
}

} // namespace

AnsiString LoadRStr(int id)
{
    char buffer[kBufferSize];
    const int length = Load(id, buffer);
    if (length == 0)
    {
        ReportMissing(id);
        return AnsiString();
    }
    if (IsEmptyMarker(buffer))
        return AnsiString();
    return AnsiString(buffer, length);
}

GString LoadRStrGString(int id)
{
    char buffer[kBufferSize];
    if (Load(id, buffer) == 0 || IsEmptyMarker(buffer))
        return GString();
    return GString(buffer);
}

GString FormatRStr(int id, const GString& argument)
{
    GString format = LoadRStrGString(id);
    // A text with other conversions would make printf read arguments that were never passed.
    if (!IsSingleTextFormat(format.GetData()))
        return format;
    GString result;
    result.Format(format.GetData(), argument.GetData());
    return result;
}

namespace
{
std::function<void(const GString&)>& TraceListener()
{
    static std::function<void(const GString&)> listener;
    return listener;
}
} // namespace

void DebugTrace(const GString& message, const char*, int)
{
    if (const auto& listener = TraceListener())
        listener(message);
}

void SetDebugTraceListener(std::function<void(const GString& message)> listener)
{
    TraceListener() = std::move(listener);
}

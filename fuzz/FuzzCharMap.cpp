// A libFuzzer target for the painting effect's BMP reader of brush and paper maps. The reader
// opens files by name, so each input is written to a file in TMPDIR first (one per process).
// Beyond what the sanitizers catch, a map larger than the reader's side limit, or one whose
// texels do not match its size, is a finding.
#include "CharMap.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
const std::string& TempFileName()
{
    static const std::string name = []
    {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/brovista-fuzz-charmap-" +
               std::to_string(getpid()) + ".bmp";
    }();
    return name;
}

[[noreturn]] void Finding(const char* what, int width, int height)
{
    std::fprintf(stderr, "FINDING: %s (%d x %d)\n", what, width, height);
    std::fflush(stderr);
    __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(TempFileName().c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
    {
        std::perror(TempFileName().c_str());
        std::abort();
    }
    CharMap map;
    map.ReadBmp(GFileName(TempFileName().c_str()));
    const int w = map.GetWidth(), h = map.GetHeight();
    if (map.IsEmpty())
    {
        if (w != 0 || h != 0)
            Finding("an empty map with a size", w, h);
    }
    else
    {
        if (w <= 0 || h <= 0 || w > CharMap::kMaxSide || h > CharMap::kMaxSide)
            Finding("a map of a size the reader must refuse", w, h);
        // Every texel is readable (the sanitizers see a short buffer).
        unsigned sum = 0;
        const unsigned char* bits = map.GetBits();
        for (int64_t i = 0, n = int64_t(w) * h; i < n; i += 4093)
            sum += bits[i];
        sum += bits[int64_t(w) * h - 1];
        (void)sum;
    }
    std::remove(TempFileName().c_str());
    return 0;
}

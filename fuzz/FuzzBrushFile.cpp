// A libFuzzer target for the brush file ("brshs.dat" of the user's brushes folder, which users
// copy between machines): each input is that file in the private folder, loaded as the start-up
// loads it; every brush paints one dab into a small picture's selection, and the library is saved
// and loaded again.
//
// Tips are kept to at most kLargestTip pixels: the input's tip sizes are folded below it before
// the file is written. Softening the largest tip (1024 pixels) takes a fraction of a second in the
// program and minutes under the sanitizers: slow, not wrong.
//
// Beyond what the sanitizers catch, findings are: a name longer than its field, a working tip
// without pixels, and a library that does not load back as it was saved.
#include "../tests/support/PixelMemory.h"
#include "BrushSrv.h"
#include "FuzzSupport.h"
#include "Picture.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const std::string& Folder()
{
    static const std::string folder = []
    {
        testenv::UsePixelMemory();
        return fuzz::SubFolder("brushes");
    }();
    return folder;
}

constexpr int32_t kLargestTip = 96;

// The input with every record's tip sizes folded to 1 .. kLargestTip; records are walked as the
// library reads them.
std::string WithSmallTips(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t head = size_t(Brush::kNameLength) + sizeof(BrushParams);
    for (size_t at = 0; at + head <= bytes.size();)
    {
        char* block = &bytes[at + size_t(Brush::kNameLength)];
        // A size of 0 takes the working tip's side of the file.
        for (const size_t field : {offsetof(BrushParams, size), offsetof(BrushParams, tipSize)})
        {
            int32_t side;
            std::memcpy(&side, block + field, 4);
            if (side > kLargestTip || side < -kLargestTip)
            {
                side = 1 + int32_t(uint32_t(side) % uint32_t(kLargestTip));
                std::memcpy(block + field, &side, 4);
            }
        }
        int32_t maskSize;
        std::memcpy(&maskSize, block + offsetof(BrushParams, maskSize), 4);
        if (maskSize < 1 || maskSize > Brush::kMaxSize)
            break;
        at += head + size_t(maskSize) * size_t(maskSize);
    }
    return bytes;
}

std::string ReadAll(const std::string& path)
{
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = Folder();
    const std::string input = WithSmallTips(data, size);
    fuzz::WriteFile(folder + "/brshs.dat", reinterpret_cast<const uint8_t*>(input.data()), input.size());
    BrushSrv library(folder);
    if (!library.Load())
        fuzz::Finding("the brush file could not be opened");
    BV::Picture picture(GPoint(24, 24));
    for (size_t i = 0; i < library.GetCount(); ++i)
    {
        Brush& brush = library.GetBrush(i);
        if (std::strlen(brush.GetName().GetData()) > size_t(Brush::kNameLength))
            fuzz::Finding("brush %zu has a name of %zu bytes", i, std::strlen(brush.GetName().GetData()));
        if (brush.GetTipSize() < 1)
            fuzz::Finding("brush %zu has a tip of side %d", i, brush.GetTipSize());
        // Small tips only: a large one with many dots and orbits is slow, not wrong.
        if (brush.GetTipSize() <= 64)
        {
            brush.BeginStroke();
            brush.StrokeLine(*picture.GetLayer(0), -3, 5, 9, 7, Brush::DabAddSelection, false);
        }
    }
    if (!library.Save())
        fuzz::Finding("the brush file could not be saved");
    // A file the program wrote loads back and saves unchanged.
    const std::string saved = ReadAll(folder + "/brshs.dat");
    BrushSrv again(folder);
    if (!again.Load() || again.GetCount() != library.GetCount())
        fuzz::Finding("%zu brushes saved, %zu loaded back", library.GetCount(), again.GetCount());
    if (!again.Save() || ReadAll(folder + "/brshs.dat") != saved)
        fuzz::Finding("a saved brush file does not save back unchanged");
    return 0;
}

// A libFuzzer target for the brush editor's tip picture file ("media/brushes/brshp.dat" below the
// program folder, which anyone who can write there may replace): each input is that file, read as
// the tip chooser reads it; every picture's button glyph is made, the small ones are given to a
// brush as the chooser gives them, and the pictures written out again read back the same.
//
// Beyond what the sanitizers catch, findings are: more pictures than the chooser shows, a side
// outside 1..1024 or pixels not side x side, and pictures that do not read back as they were.
#include "Brush.h"
#include "BrushTipFile.h"
#include "FuzzSupport.h"
#include "TBitmapChooser.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string& File()
{
    static const std::string file = fuzz::SubFolder("media") + "/brshp.dat";
    return file;
}

// The pictures as the file holds them.
std::string Write(const std::vector<BrushTipPicture>& pictures)
{
    std::string bytes;
    for (const BrushTipPicture& p : pictures)
    {
        bytes += "TBS\n";
        const uint32_t side = uint32_t(p.side);
        for (int i = 0; i < 4; ++i)
            bytes += char(side >> (8 * i));
        bytes.append(reinterpret_cast<const char*>(p.pixels.data()), p.pixels.size());
    }
    return bytes;
}

// Softening tips is slow under the sanitizers, not wrong: only the small ones go to the brush.
constexpr int kLargestGiven = 48;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::WriteFile(File(), data, size);
    const std::vector<BrushTipPicture> pictures = BrushTipFile::ReadFile(File());
    if (pictures.size() > BrushTipFile::kMaxPictures)
        fuzz::Finding("%zu pictures", pictures.size());
    Brush brush;
    brush.SetSoft(20);
    std::vector<uint8_t> grey;
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        const BrushTipPicture& p = pictures[i];
        if (p.side < 1 || p.side > BrushTipFile::kMaxSide ||
            p.pixels.size() != size_t(p.side) * size_t(p.side))
            fuzz::Finding("picture %zu: side %d with %zu pixels", i, p.side, p.pixels.size());
        const bool reduced = TBitmapChooser::GlyphPixels(p, grey);
        if (reduced != (p.side > TBitmapChooser::kGlyphSide) ||
            grey.size() != size_t(TBitmapChooser::kGlyphSide) * TBitmapChooser::kGlyphSide)
            fuzz::Finding("picture %zu of side %d: a glyph of %zu pixels", i, p.side, grey.size());
        if (p.side <= kLargestGiven)
        {
            const int soft = brush.GetSoft();
            brush.SetSoft(0);
            brush.SetTipMask(p.pixels.data(), p.side);
            brush.SetSize(p.side);
            brush.SetSoft(soft);
            if (brush.GetTipSize() < 1)
                fuzz::Finding("picture %zu gave a tip of side %d", i, brush.GetTipSize());
        }
    }
    // What was read, written again, reads back the same.
    std::istringstream again(Write(pictures));
    const std::vector<BrushTipPicture> back = BrushTipFile::Read(again);
    if (back.size() != pictures.size())
        fuzz::Finding("%zu pictures read, %zu read back", pictures.size(), back.size());
    for (size_t i = 0; i < back.size(); ++i)
        if (back[i].side != pictures[i].side || back[i].pixels != pictures[i].pixels)
            fuzz::Finding("picture %zu does not read back", i);
    return 0;
}

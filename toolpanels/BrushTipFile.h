// The brush-tip picture file of the tip chooser ("media/brushes/brshp.dat" below the program
// folder): records to the end of the file, each the bytes "TBS" and a line feed, the side N as a
// little-endian 32-bit integer and the N x N picture, row by row, 0 transparent to 255 opaque.
#pragma once
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

struct BrushTipPicture
{
    int side = 0;
    // side x side bytes.
    std::vector<uint8_t> pixels;
};

class BrushTipFile
{
  public:
    // The largest side a record may give; beyond it the file is not ours.
    static constexpr int kMaxSide = 1024;
    // The chooser shows at most this many.
    static constexpr size_t kMaxPictures = 256;

    // The pictures of the records from the stream's position on, at most `limit`. Reading stops
    // at the first record without the leading bytes, with a side outside 1..kMaxSide or cut
    // short anywhere: that record and everything after it give nothing.
    static std::vector<BrushTipPicture> Read(std::istream& in, size_t limit = kMaxPictures);
    // The file's pictures; none when it cannot be opened.
    static std::vector<BrushTipPicture> ReadFile(const std::string& path, size_t limit = kMaxPictures);
    // The program's file below its folder.
    static std::string GetProgramFile();
};

/*
 * Reads square grey pictures, one record after another, and keeps those that were complete before
 * the first bad one. ReadFile opens a file and leaves the parsing to Read, which works on any
 * stream; GetProgramFile only builds a path.
 */
#include "BrushTipFile.h"

#include "ProgramFolders.h"

#include <cstring>
#include <fstream>
#include <new>

std::vector<BrushTipPicture> BrushTipFile::Read(std::istream& in, size_t limit)
{
    static const char kMagic[4] = {'T', 'B', 'S', '\n'};
    std::vector<BrushTipPicture> pictures;
    while (pictures.size() < limit)
    {
        char head[8];
        if (!in.read(head, sizeof head) || std::memcmp(head, kMagic, 4) != 0)
            break;
        const auto* b = reinterpret_cast<const unsigned char*>(head + 4);
        // Assembled from unsigned bytes, so the host's byte order does not matter; 64, 1, 0, 0
        // gives 320.
        const int32_t side = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 |
                                                  uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
        // Checked before the allocation, which limits one picture to 1024 * 1024 bytes.
        if (side < 1 || side > kMaxSide)
            break;
        BrushTipPicture picture;
        picture.side = side;
        const uint64_t size = uint64_t(side) * uint64_t(side);
        try
        {
            picture.pixels.resize(size_t(size));
        }
        catch (const std::bad_alloc&)
        {
            break;
        }
        if (!in.read(reinterpret_cast<char*>(picture.pixels.data()), std::streamsize(size)))
            break;
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

std::vector<BrushTipPicture> BrushTipFile::ReadFile(const std::string& path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return Read(in, limit);
}

std::string BrushTipFile::GetProgramFile()
{
    GFileName path = GetProgramFolder();
    path += "media/brushes/brshp.dat";
    return path.GetData();
}

// TGA headers for the tests of the TGA loader and its robustness sweep.
#pragma once
#include <string>

namespace tga_test
{

// The 18-byte file header.
inline std::string Header(int imageType, int mapType, int mapFirst, int mapLength, int mapBits, int width,
                          int height, int depth, int descriptor, int idLength = 0)
{
    // Sixteen-bit fields are stored low byte first, so a width of 300 (0x012c) becomes 0x2c, 0x01;
    // bits above the sixteenth are lost. The four literal zeros are the picture's origin. idLength
    // fills in the count alone: a caller that passes a value other than 0 has to append that many
    // ID bytes itself.
    const unsigned char h[18] = {(unsigned char)idLength,
                                 (unsigned char)mapType,
                                 (unsigned char)imageType,
                                 (unsigned char)(mapFirst & 0xff),
                                 (unsigned char)(mapFirst >> 8),
                                 (unsigned char)(mapLength & 0xff),
                                 (unsigned char)(mapLength >> 8),
                                 (unsigned char)mapBits,
                                 0,
                                 0,
                                 0,
                                 0,
                                 (unsigned char)(width & 0xff),
                                 (unsigned char)(width >> 8),
                                 (unsigned char)(height & 0xff),
                                 (unsigned char)(height >> 8),
                                 (unsigned char)depth,
                                 (unsigned char)descriptor};
    // The length is given because the header holds zero bytes; with the default idLength of 0, a
    // plain C-string conversion would stop at once.
    return std::string(reinterpret_cast<const char*>(h), 18);
}

} // namespace tga_test

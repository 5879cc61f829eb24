// Kodak Photo CD decoding: an image pack (or an overview file of thumbnails) into rows of 8-bit RGB
// at one of five resolutions, with the stored rotation applied. The three lower resolutions are
// stored plainly; 4Base and 16Base are built from the Base picture by interpolation plus Huffman-coded
// residuals. Every function reports failure with -1.
//
// Whatever the file says, every table offset, Huffman table and code, row number and plane index is
// checked against the file and the selected window before memory is touched.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

struct PhotoCdImage
{
    int32_t size = 0;                      // file size in bytes
    std::unique_ptr<unsigned char[]> data; // the whole file, followed by a few zero bytes for the bit reader
    int32_t thumbnails = 0;                // thumbnails of an overview file, 0 for an image pack
    int32_t resolution = 0;                // selected resolution 1..5, 0 while nothing is selected
    int32_t number = 0;                    // selected thumbnail
    // The selected window in stored (unrotated) orientation.
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t rotation = 0;
    std::vector<unsigned char*> lumaRows; // height rows
    std::vector<unsigned char*> redRows;  // height / 2 rows of the second chroma
    std::vector<unsigned char*> blueRows; // height / 2 rows of the first chroma
    std::vector<unsigned char> planes;    // pixels of resolutions 4 and 5
    // Luma, first chroma, second chroma: code value and code length for every 16-bit pattern.
    std::vector<signed char> huffValues[3];
    std::vector<unsigned char> huffLengths[3];
};

// Number of thumbnails (0 for an image pack), or -1: a missing file, an image pack below 786432
// bytes, an overview file without a thumbnail it holds, or a file too large to hold in memory.
int PhotoCdOpen(PhotoCdImage* image, const char* fileName);
// 0..3; 0 when the rotation byte is not in the file.
int PhotoCdGetRotation(const PhotoCdImage* image, int number);
// Selects a resolution, thumbnail, rotation and window; the window (display orientation) is in and
// out: all zero asks for the whole picture, and it comes back rounded as used.
int PhotoCdSelect(PhotoCdImage* image, int resolution, int number, int rotation, int* left, int* top,
                  int* width, int* height);
// Builds the pixels of resolutions 4 and 5 (nothing to do for 1 to 3).
int PhotoCdDecode(PhotoCdImage* image);
// Display row y as red, green, blue bytes (3 x display width).
int PhotoCdGetLine(PhotoCdImage* image, int y, unsigned char* destination);
// Frees the selection; the file stays open.
void PhotoCdFree(PhotoCdImage* image);
// Frees everything and clears the record.
void PhotoCdClose(PhotoCdImage* image);

// The same operations under the names the Photo CD loader uses.
inline int PcdOpen(PhotoCdImage* image, const char* fileName)
{
    return PhotoCdOpen(image, fileName);
}
inline int PcdGetOrientation(const PhotoCdImage* image, int number)
{
    return PhotoCdGetRotation(image, number);
}
inline int PcdSelectResolution(PhotoCdImage* image, int resolution, int number, int orientation, int* left,
                               int* top, int* width, int* height)
{
    return PhotoCdSelect(image, resolution, number, orientation, left, top, width, height);
}
inline int PcdDecode(PhotoCdImage* image)
{
    return PhotoCdDecode(image);
}
inline int PcdGetRow(PhotoCdImage* image, int row, unsigned char* buffer)
{
    return PhotoCdGetLine(image, row, buffer);
}

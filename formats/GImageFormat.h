// Format ids of the picture formats the program reads and writes. The ids are fixed: they are
// stored in settings and order every list of formats the program shows.
#pragma once
#include "GVector.h"

typedef unsigned char GImageFormat;

enum : GImageFormat
{
    ImageFormatNone = 0,
    ImageFormatBMP = 1,
    ImageFormatWMF = 2,
    ImageFormatICO = 3,
    ImageFormatGIF = 4,
    ImageFormatJPG = 5,
    ImageFormatNVB = 6,
    ImageFormatHNI = 7,
    ImageFormatPCD = 8,
    ImageFormatPCX = 9,
    ImageFormatPNG = 10,
    ImageFormatPPM = 11,
    ImageFormatPGM = 12,
    ImageFormatPBM = 13,
    ImageFormatPSD = 14,
    ImageFormatRAS = 15,
    ImageFormatLBM = 16,
    ImageFormatTGA = 17,
    ImageFormatTIF = 18,
    ImageFormatLast = ImageFormatTIF,
};

// An ordered list of format ids.
class ImageFormatVector : public GVector<GImageFormat>
{
public:
    using GVector<GImageFormat>::GVector;
};

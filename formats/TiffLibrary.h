// libtiff, loaded when a TIFF file is first read or written rather than with every program: the
// library and the six it brings cost each start of a program that never meets a TIFF file. Loaded
// once, by its name on the system (BROVISTA_TIFF_LIBRARY names another, for tests).
#pragma once
#include <tiffio.h>

#include <string>

struct TiffLibrary
{
    decltype(&::TIFFClose) Close;
    decltype(&::TIFFComputeStrip) ComputeStrip;
    decltype(&::TIFFDefaultStripSize) DefaultStripSize;
    decltype(&::TIFFError) Error;
    decltype(&::TIFFFileno) Fileno;
    decltype(&::TIFFFlush) Flush;
    decltype(&::TIFFGetField) GetField;
    decltype(&::TIFFGetFieldDefaulted) GetFieldDefaulted;
    decltype(&::TIFFGetStrileByteCount) GetStrileByteCount;
    decltype(&::TIFFGetStrileOffset) GetStrileOffset;
    decltype(&::TIFFIsTiled) IsTiled;
    decltype(&::TIFFNumberOfStrips) NumberOfStrips;
    decltype(&::TIFFNumberOfTiles) NumberOfTiles;
    decltype(&::TIFFOpenExt) OpenExt;
    decltype(&::TIFFOpenOptionsAlloc) OpenOptionsAlloc;
    decltype(&::TIFFOpenOptionsFree) OpenOptionsFree;
    decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) OpenOptionsSetErrorHandlerExtR;
    decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc) OpenOptionsSetMaxSingleMemAlloc;
    decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) OpenOptionsSetWarningHandlerExtR;
    decltype(&::TIFFRGBAImageBegin) RGBAImageBegin;
    decltype(&::TIFFRGBAImageEnd) RGBAImageEnd;
    decltype(&::TIFFRGBAImageGet) RGBAImageGet;
    decltype(&::TIFFRGBAImageOK) RGBAImageOK;
    decltype(&::TIFFReadEncodedStrip) ReadEncodedStrip;
    decltype(&::TIFFReadRGBAImageOriented) ReadRGBAImageOriented;
    decltype(&::TIFFScanlineSize64) ScanlineSize64;
    decltype(&::TIFFSetField) SetField;
    decltype(&::TIFFStripSize) StripSize;
    decltype(&::TIFFTileSize64) TileSize64;
    decltype(&::TIFFWriteEncodedStrip) WriteEncodedStrip;

    // The library's calls; null when it cannot be loaded, the reason then in LoadError() (and once on
    // the standard error output).
    static const TiffLibrary* Get();
    static std::string LoadError();
};

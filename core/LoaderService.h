// The Core's handle on the loader service, which lives above it: the selection-mask files that the
// mask operations read and write, the header reads of the previews, the pictures opened from files
// (images of the toolkit) and decoded from streams of a known format (the skins' images). The start-up hands
// the core the service.
#pragma once
#include "GImageFormat.h"
#include "Thumbnail.h"

class GFileName;
class GParamSet;
class GPoint;
class GStream;
namespace BV
{
class Picture;
}

class LoaderService
{
  public:
    virtual ~LoaderService() = default;

    // Replaces the picture's selection by the mask of the file; false (with a message to the
    // user) when the file is missing or no mask file.
    virtual bool LoadMask(const GFileName& fileName, BV::Picture* picture) = 0;
    // Writes the picture's selection as a mask file (the extension becomes "hnm"); false without a
    // selection or when the file cannot be written.
    virtual bool SaveMask(const GFileName& fileName, BV::Picture* picture) = 0;
    // Reads the file's header into the record; with preview, the picture scaled into box (its
    // pixels into the caller's buffer, the size decoded into the record's preview size).
    virtual bool ReadImageInfo(const GFileName& fileName, Thumbnail& record, bool preview, const GPoint& box,
                               unsigned char* pixels) = 0;
    // Opens the file as a new picture of the kind (0 plain); 0 on success, when the caller owns the
    // picture; another result code with no picture otherwise.
    virtual unsigned char Load(const GFileName& fileName, BV::Picture*& picture, unsigned char kind,
                               bool readExif, bool progress, const GParamSet* decodeParams) = 0;
    // A plain picture, flattened, of a known stream format from the stream's position; 0 on success
    // (the caller then owns the picture), another result code with no picture otherwise.
    virtual unsigned char LoadFromStream(GStream& stream, GImageFormat format, BV::Picture*& picture) = 0;
};

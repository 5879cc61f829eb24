// The JPX information of one picture file, as the codec bridge answers it: whether there is any,
// the size it gives, and applying it to a picture, a pixel buffer or a file's thumbnail.
#pragma once
#include "GPoint.h"
#include "JPXRecord.h"

class LoaderSrv;
struct Thumbnail;
namespace BV
{
class Picture;
}

class JPX : public JPXRecord
{
  public:
    // The loader service that reads the file gives the options and decodes thumbnails; it must
    // outlive the calls below.
    JPX(const GFileName& fileName, LoaderSrv& loader);
    ~JPX() override;

    // False when the file has none or the request failed.
    bool HasInfo() const;
    bool GetSize(GPoint& size) const;
    // Applies the information to the picture; true and nothing changed when there is none.
    bool Apply(BV::Picture* picture);
    // Whether Apply put the information of this file into a picture.
    bool WasApplied() const { return m_applied; }
    // For previews held as a buffer of size.x x size.y 32-bit pixels from the system's global
    // memory (zero-filled): the buffer takes the result, a new one when the pixel count changes
    // (the old one freed), and size the result's size.
    bool ApplyToBuffer(GPoint& size, unsigned char*& buffer) const;
    // The file's thumbnail with its information applied, fitted into the box: decoded through
    // the loader service, then written into pixels (rows of box.x pixels); the record (the file's
    // header) gets the preview's size. False when the option is off, the file has no
    // information, or a step fails: the caller draws its ordinary thumbnail.
    bool ApplyToThumbnail(const GPoint& box, unsigned char* pixels, Thumbnail& record) const;
    // Copies the common top-left block of two 32-bit buffers, each with its own width as row
    // length.
    static void CopyPixels(unsigned char* target, const GPoint& targetSize, const unsigned char* source,
                           const GPoint& sourceSize);

  private:
    LoaderSrv& m_loader;
    bool m_applied = false;
};

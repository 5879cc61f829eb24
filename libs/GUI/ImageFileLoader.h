// How the toolkit's image component reads a picture file: the loader service lives beside the
// toolkit, so the start-up hands the component an object that passes the call on to it.
#pragma once

class GFileName;
namespace BV
{
class Picture;
}

class ImageFileLoader
{
  public:
    virtual ~ImageFileLoader() = default;
    // The loader service's Load with no options: 0 on success, when the caller owns the picture;
    // another result with no picture otherwise.
    virtual unsigned char Load(const GFileName& fileName, BV::Picture*& picture) = 0;
};

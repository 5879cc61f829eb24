// What the editing core asks of the loader service, which lives above it: the selection-mask
// files that the mask operations read and write. The start-up hands the core the service.
#pragma once

class GFileName;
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
};

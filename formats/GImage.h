// The carrier of one load or one save: the layer descriptions, resolution and source pixel format,
// and the loader instance of the format at work. Made by the loader pool; serves one operation.
#pragma once
#include "GImageFormat.h"
#include "GLayerDesc.h"
#include "GPreviewRequest.h"
#include "GString.h"

#include <cstdint>
#include <memory>

class ExifTags;
class GImageLoader;
class GImageLoaderPool;
class GParamSet;
class GProgressListener;
class GStream;

// State a loader keeps in the GImage between ReadHeader and Decode; the GImage owns it.
class GImageLoaderState
{
  public:
    virtual ~GImageLoaderState() = default;
};

class GImage
{
  public:
    explicit GImage(GImageLoaderPool& pool);
    GImage(const GImage&) = delete;
    GImage& operator=(const GImage&) = delete;
    virtual ~GImage();

    GImageFormat GetFormat() const;
    // Replaces the loader by a new one of the format (none for 0).
    void SetFormat(GImageFormat format);
    GImageLoader* GetLoader() const { return m_loader.get(); }

    // Finds the loader by the file's extension, or, when no format claims the extension, by
    // letting the loaders (but the metafile's) try the header in id order.
    unsigned char ReadHeader(const GString& fileName, GPreviewRequest* request);
    unsigned char ReadHeaderFromStream(GStream& stream, GImageFormat format, GPreviewRequest* request);
    unsigned char Decode(const GString& fileName);
    unsigned char DecodeFromStream(GStream& stream);
    // Writes beside the file and replaces it only when the loader succeeded, so a failed save
    // never costs the file that was there; a read-only file is refused (1) before anything is
    // written. A link stays a link: its file is replaced, keeping its permissions.
    unsigned char Encode(const GString& fileName);

    GParamSet* GetDecodeOptions() const;
    GParamSet* GetEncodeOptions() const;
    void GetEncodingLimits(GEncodingLimits& limits);

    void AddLayerDesc(const GLayerDesc& desc);
    GLayerDescs& GetLayerDescs() { return m_layerDescs; }
    const GLayerDescs& GetLayerDescs() const { return m_layerDescs; }

    uint32_t GetHorizontalResolution() const { return m_hResolution; }
    uint32_t GetVerticalResolution() const { return m_vResolution; }
    void SetResolution(uint32_t horizontal, uint32_t vertical)
    {
        m_hResolution = horizontal;
        m_vResolution = vertical;
    }
    int16_t GetPixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(int16_t code) { m_pixelFormat = code; }
    unsigned char GetReadExif() const { return m_readExif; }
    void SetReadExif(unsigned char flag) { m_readExif = flag; }
    // The tags a save writes, or those a header read found. Set for a save, they stay the caller's;
    // adopted from a header read, they are the GImage's until taken over.
    ExifTags* GetExifTags() const { return m_exifTags; }
    void SetExifTags(ExifTags* tags);
    void AdoptExifTags(std::unique_ptr<ExifTags> tags);
    // Hands the adopted tags over to the caller (none when the tags were only lent).
    std::unique_ptr<ExifTags> TakeExifTags();
    GProgressListener* GetProgressListener() const { return m_listener; }
    void SetProgressListener(GProgressListener* listener) { m_listener = listener; }

    GImageLoaderState* GetLoaderState() const { return m_loaderState.get(); }
    // The previous state is deleted.
    void SetLoaderState(std::unique_ptr<GImageLoaderState> state) { m_loaderState = std::move(state); }

    // Alpha 255 in every pixel of every description when the loader keeps no alpha.
    void FixAlpha();

    // The size the last failed header read had found before the loader gave up (0 x 0 when it
    // found none): a picture beyond what the program opens is refused that way.
    uint32_t GetRefusedWidth() const { return m_refusedWidth; }
    uint32_t GetRefusedHeight() const { return m_refusedHeight; }

  private:
    // Forgets what a header read left: descriptions, resolution, pixel format, loader state.
    void ResetHeader();
    unsigned char ReadHeaderWith(GImageLoader& loader, const GString& fileName, GPreviewRequest* request,
                                 bool* raised);
    unsigned char DecodeWith(GStream* stream, const GString* fileName);

    GImageLoaderPool& m_pool;
    std::unique_ptr<GImageLoader> m_loader;
    GLayerDescs m_layerDescs;
    int16_t m_pixelFormat = 0;
    uint32_t m_hResolution = 0;
    uint32_t m_vResolution = 0;
    unsigned char m_readExif = 0;
    ExifTags* m_exifTags = nullptr;
    std::unique_ptr<ExifTags> m_ownedExifTags; // m_exifTags when adopted
    GProgressListener* m_listener = nullptr;
    std::unique_ptr<GImageLoaderState> m_loaderState;
    uint32_t m_refusedWidth = 0;
    uint32_t m_refusedHeight = 0;
};

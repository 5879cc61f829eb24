// The interface every picture format implements. A loader never builds a picture: it describes the
// layers of a file into a GImage and fills the buffers the caller attaches, or writes the layers a
// caller described.
#pragma once
#include "GImageFormat.h"
#include "GLayerDesc.h"
#include "GLoaderFile.h"
#include "GParamSet.h"
#include "GPreviewRequest.h"
#include "GString.h"

class GImage;
class GStream;

// Result codes of loaders and of GImage; 0 is success.
enum : unsigned char
{
    LoaderOk = 0,
    LoaderStreamError = 1,    // read or write error, or the file could not be opened
    LoaderNoKitImage = 2,     // Decode without a successful header read
    LoaderNoDecode = 3,       // the format reads no pixels
    LoaderNoEncode = 4,       // the format does not write
    LoaderNoHeader = 5,       // the format reads no header
    LoaderLayerCount = 6,     // a one-layer saver got other than one description
    LoaderBitsPerPixel = 7,   // a saver got a buffer that is not 32 bits per pixel
    LoaderBadHeader = 10,     // header values outside what the format (or this program) allows
    LoaderCodecError = 11,    // the codec library or the kit failed
    LoaderNoMemory = 12,      // memory could not be obtained
    LoaderWrongFormat = 13,   // not this format's signature
    LoaderUnsupported = 15,   // an unsupported variant, or damaged data
    LoaderNoBuffer = 16,      // a layer description without a pixel buffer
    LoaderKitSaveFailed = 19, // the kit could not save
    LoaderNeedsStream = 20,   // a stream operation asked of a file loader
    LoaderNoLoader = 30,      // no loader claims the file, or none is set
};

// The one 32-bit layer with a pixel buffer a one-layer loader writes from (or reads into): LoaderOk,
// else LoaderLayerCount, LoaderBitsPerPixel or LoaderNoBuffer for the first thing amiss. With
// othersAllowed, descriptions after the first are ignored (one must still be there).
unsigned char CheckSingleLayer(const GLayerDescs& descs, bool othersAllowed = false);

class GImageLoader
{
  public:
    GImageLoader() = default;
    GImageLoader(const GImageLoader&) = delete;
    GImageLoader& operator=(const GImageLoader&) = delete;
    virtual ~GImageLoader() = default;

    virtual GImageFormat GetFormat() const = 0;
    virtual GString GetDescription() const = 0;
    // The extensions of the format's line in the format table.
    virtual GString GetExtensions() const;
    // False: GImage makes every decoded alpha byte 255.
    virtual bool SupportsAlpha() const { return false; }
    // True: a Decode that succeeds has written alpha 255 into every pixel itself.
    virtual bool DecodesOpaque() const { return false; }
    virtual bool CanStoreLayers() const { return false; }
    // True: ReadHeader, Decode and Encode get the file as an open GStream; false: by its name, for the
    // codecs that open the file themselves.
    virtual bool IsStreamLoader() const = 0;
    virtual bool IsListedForOpen() const { return true; }
    virtual bool HasDecodeOptions() const { return false; }
    virtual bool CanSave() const = 0;
    virtual bool HasEncodeOptions() const = 0;
    virtual void AddEncodingLimits(GImage& image, GEncodingLimits& limits);

    // Describes the layers into the GImage; with a request also renders a scaled preview.
    virtual unsigned char ReadHeader(const GLoaderFile& source, GImage& image, GPreviewRequest* request);
    // Fills the pixel buffers of the GImage's layer descriptions.
    virtual unsigned char Decode(const GLoaderFile& source, GImage& image);
    // Writes the GImage's layers.
    virtual unsigned char Encode(const GLoaderFile& target, GImage& image);

    // True when the extension (already lower case) is one entry of GetExtensions.
    bool HasExtension(const GString& extension) const;
    GString GetFirstExtension() const;
    // The loader's own limits, then "objects are lost" when it keeps one layer and gets several.
    void GetEncodingLimits(GImage& image, GEncodingLimits& limits);

    GParamSet& GetDecodeOptions() { return m_decodeOptions; }
    GParamSet& GetEncodeOptions() { return m_encodeOptions; }
    const GString& GetLastError() const { return m_lastError; }

  protected:
    GString m_lastError;
    GParamSet m_decodeOptions;
    GParamSet m_encodeOptions;
};

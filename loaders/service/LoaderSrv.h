// The one way the program reads and writes picture files: it owns the loader pool, turns a file
// into a new picture and a picture into a file, asks for the Photo CD resolution, applies a
// file's JPX information, warns before a format loses something, keeps the formats' save options
// in its settings file between runs, opens the save-option dialogs, and reads and writes
// selection-mask files.
#pragma once
#include "GFileName.h"
#include "GImageFormat.h"
#include "GPoint.h"
#include "GString.h"
#include "LoaderService.h"
#include "LoaderSettings.h"
#include "ProgressListener.h"
#include "wintypes.h"

#include <memory>

class GImage;
class GImageLoaderPool;
class GParamSet;
class GStream;
struct Thumbnail;
namespace BV
{
class Picture;
}

class LoaderSrv : public LoaderService
{
  public:
    // Results of Load, LoadFromStream and Save.
    enum : unsigned char
    {
        ResultOk = 0,
        ResultError = 2,     // an error was raised
        ResultFailed = 3,    // not loaded, not saved
        ResultCancelled = 4, // the user cancelled the Photo CD dialog or declined a warning
    };

    // Why the last Load, LoadFromStream, Save, LoadMask or SaveMask ended as it did.
    enum class Reason : unsigned char
    {
        None = 0,
        NoLoader,          // no loader could read the file's header (see GetLastLoaderCode)
        DialogCancelled,   // the Photo CD resolution dialog was cancelled
        PictureNotCreated, // no memory for the picture or one of its layers
        DecodeFailed,      // the loader could not read the pixels (see GetLastLoaderCode)
        ErrorRaised,       // an error was raised outside the layer step
        CannotSave,        // the format cannot be written
        UserDeclined,      // the user answered No to a warning
        FixFailed,         // the copy for a format's limit could not be prepared
        EncodeFailed,      // the loader could not write (see GetLastLoaderCode)
        ReadOnlyTarget,    // the target exists and may not be written: nothing was written
        NoPicture,         // no picture, or (SaveMask) no selection
        NotAMask,          // the file is no mask file
        MaskTooShort,      // the file holds less than its header announces
        MaskTooLarge,      // the selection does not fit a mask file's header
        FileError,         // the file could not be opened, read or written
        NotFound,          // the file to read is not there
        NoPermission,      // the file to read may not be read
        EmptyFile,         // the file to read holds nothing
    };

    // Why a load failed, in the terms the user is told.
    enum class LoadProblem : unsigned char
    {
        None = 0,
        NotFound,      // no such file
        NoPermission,  // the file may not be read
        Empty,         // the file holds nothing
        UnknownFormat, // no loader recognises the data as its format
        Unsupported,   // a variant or property of the format that is not supported
        BadHeader,     // the loader of the file's format cannot read its header: damaged data,
                       // or data of another kind behind the format's name
        Damaged,       // the picture data is damaged or cut short
        TooLarge,      // the picture does not fit the memory the program may take
        Cancelled,     // the user cancelled the Photo CD dialog
        Error,         // an error was raised outside the layer step
    };

    // Reads every registered loader's save options from the settings file when it exists.
    explicit LoaderSrv(const GFileName& settingsFile);
    LoaderSrv(const LoaderSrv&) = delete;
    LoaderSrv& operator=(const LoaderSrv&) = delete;
    // Writes every registered loader's save options into the settings file.
    virtual ~LoaderSrv();

    // ---- Formats

    // Every format that may be read or written, ascending by id.
    ImageFormatVector GetFormats() const;
    // The loader's description and extension list; "Unknown" without loader.
    GString GetFormatDescription(GImageFormat format) const;
    GString GetExtensions(GImageFormat format) const;
    // The extension list up to its first ";".
    GString GetFirstExtension(GImageFormat format) const;
    bool IsListedForOpen(GImageFormat format) const;
    bool CanSave(GImageFormat format) const;
    // Never for BMP, whose options no dialog shows.
    bool HasEncodeOptions(GImageFormat format) const;
    // The format has save options and a dialog to edit them (what ShowEncodeOptions shows).
    bool HasEncodeOptionsDialog(GImageFormat format) const;
    bool CanStoreLayers(GImageFormat format) const;
    // The registered loader's save options (changes last and reach the settings file), or null.
    GParamSet* GetEncodeOptions(GImageFormat format) const;
    // Opens the format's option dialog on a copy of its save options, which replaces them on OK.
    // False when the format has no options or no dialog.
    bool ShowEncodeOptions(GImageFormat format, HWND owner);

    // ---- Pictures

    // Opens the file as a new picture of the kind (3 Gc editor, 4 template editor, 5 the sibling
    // program's picture, anything else plain). On ResultOk the caller owns the picture; otherwise
    // it is null and GetLastReason tells why.
    unsigned char Load(const GFileName& fileName, BV::Picture*& picture, unsigned char kind, bool readExif,
                       bool progress, const GParamSet* decodeParams) override;
    // A plain picture, flattened, of a known stream format from the stream's position.
    unsigned char LoadFromStream(GStream& stream, GImageFormat format, BV::Picture*& picture) override;
    // The file's header into the record; with preview also a preview fitted into box, written
    // into pixels (rows of box.x pixels). False when no loader reads the header or it holds no
    // layer.
    bool ReadImageInfo(const GFileName& fileName, Thumbnail& record, bool preview, const GPoint& box,
                       unsigned char* pixels) override;
    // Writes the picture in the format, after asking (unless quiet) about what the format cannot
    // keep. The original file stays whole until the new one is complete; a read-only file is
    // refused. remember: the picture now belongs to this file, so its modified flag is cleared,
    // but only when the file holds all of it (no flattened or reduced copy was written). Callers
    // writing a copy elsewhere pass false.
    unsigned char Save(const GFileName& fileName, BV::Picture* picture, GImageFormat format,
                       const GParamSet* encodeParams, bool quiet, bool remember);

    // ---- Selection masks

    bool LoadMask(const GFileName& fileName, BV::Picture* picture) override;
    // Writes the file with the extension "hnm".
    bool SaveMask(const GFileName& fileName, BV::Picture* picture) override;

    // ---- What happened

    Reason GetLastReason() const { return m_lastReason; }
    // The loader's own result code behind NoLoader, DecodeFailed and EncodeFailed; 0 otherwise.
    unsigned char GetLastLoaderCode() const { return m_lastLoaderCode; }
    // A short English description of the last reason, for reports and logs.
    GString GetLastReasonText() const;
    // The problem behind the last failed Load or LoadFromStream; None after one that succeeded.
    LoadProblem GetLastLoadProblem() const;

    GImageLoaderPool* GetPool() const { return m_pool.get(); }
    // The service's options (JPX information, EXIF data), all off until read.
    LoaderSettings& GetSettings() { return m_settings; }
    const LoaderSettings& GetSettings() const { return m_settings; }

  private:
    // A new image of the format for writing, one description per layer of the picture.
    std::unique_ptr<GImage> BuildImage(GImageFormat format, BV::Picture* picture);
    unsigned char LoadSteps(const GFileName& fileName, BV::Picture*& picture, unsigned char kind,
                            bool readExif, bool progress, const GParamSet* decodeParams);
    unsigned char SaveSteps(const GFileName& fileName, BV::Picture* picture, GImageFormat format,
                            const GParamSet* encodeParams, bool quiet, bool remember);
    void SetReason(Reason reason, unsigned char loaderCode = 0)
    {
        m_lastReason = reason;
        m_lastLoaderCode = loaderCode;
        m_refusedSize = false;
    }

    // The reason a header that could not be read gives: the file itself, the size the loader
    // refused, or the loader's code.
    void SetHeaderReason(const GFileName& fileName, const GImage& image, unsigned char code);

    std::unique_ptr<GImageLoaderPool> m_pool;
    ProgressListener m_progress;
    GFileName m_settingsFile;
    LoaderSettings m_settings;
    Reason m_lastReason = Reason::None;
    unsigned char m_lastLoaderCode = 0;
    // The last header read was refused for a size beyond what the program opens.
    bool m_refusedSize = false;
};

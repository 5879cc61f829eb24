/*
 * Moves pictures and selection masks between files and memory through a pool of codecs. Loading
 * reads the header, makes a picture of that size and lets the decoder write straight into the
 * layers' pixels; saving lends the layers' pixels to the encoder, or those of an adapted clone
 * when the format has limits. Load, save and mask calls leave their outcome in one shared reason,
 * so the queries about it speak of the latest such call only. The codecs' options are read from
 * the settings file at construction and written back at destruction.
 */
#include "LoaderSrv.h"

#include "ExifTags.h"
#include "FileReplacement.h"
#include "GEx.h"
#include "GImage.h"
#include "GImageLoader.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPGM.h"
#include "GImageLoaderPPM.h"
#include "GImageLoaderPSD.h"
#include "GImageLoaderPool.h"
#include "GImageLoaderTGA.h"
#include "GImageLoaderTIF.h"
#include "GIniFile.h"
#include "GParamSet.h"
#include "GStream.h"
#include "GStreamReader.h"
#include "GSystem.h"
#include "GTmpWaitCursor.h"
#include "GcEditorPicture.h"
#include "JPX.h"
#include "Layer.h"
#include "Object.h"
#include "Picture.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "Selection.h"
#include "TLoaderGIFEncOptsDlg.h"
#include "TLoaderJPGEncOptsDlg.h"
#include "TLoaderPCDDecOptsDlg.h"
#include "TLoaderPNMEncOptsDlg.h"
#include "TLoaderPSDEncOptsDlg.h"
#include "TLoaderTGAEncOptsDlg.h"
#include "TLoaderTIFEncOptsDlg.h"
#include "TemplateEditorPicture.h"
#include "Thumbnail.h"
#include "VantorPicture.h"
#include "msgbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Picture kinds Load can make.
constexpr unsigned char KindGcEditor = 3;
constexpr unsigned char KindTemplateEditor = 4;
constexpr unsigned char KindVantor = 5;

constexpr char MaskMagic[4] = {'H', 'N', 'M', 'F'};
// Four magic bytes, width and height in two bytes each with the high byte first, and a last byte
// that SaveMask writes as zero and LoadMask does not look at.
constexpr int MaskHeaderSize = 9;
constexpr int MaskMaxSide = 0xFFFF;

// The message boxes take the program's default captions, which are empty for errors and warnings.
bool AskToContinue(const GString& warning)
{
    GString text = warning;
    text += " ";
    text += LoadRStrGString(50318);
    return MessageBoxA(nullptr, text.GetData(), "", MB_YESNO | MB_ICONWARNING) == IDYES;
}

void ShowError(int stringId)
{
    MessageBoxA(nullptr, LoadRStrGString(stringId).GetData(), "", MB_OK | MB_ICONERROR);
}

BV::Picture* NewPicture(unsigned char kind, const GPoint& size)
{
    switch (kind)
    {
    case KindGcEditor:
        return new GcEditorPicture(size);
    case KindTemplateEditor:
        return new TemplateEditorPicture(size);
    case KindVantor:
        return new BV::VantorPicture(size, GetProgramTitle());
    // A kind without a case of its own, 0 included, makes a plain picture.
    default:
        return new BV::Picture(size);
    }
}

// The size of the Photo CD resolution 1 to 5.
GPoint PhotoCdSize(int resolution)
{
    // Resolution 3 picks the third entry, 768 x 512; values outside the range are pulled to its
    // ends, so 0 gives 192 x 128 and 9 gives 3072 x 2048.
    static const GPoint sizes[] = {{192, 128}, {384, 256}, {768, 512}, {1536, 1024}, {3072, 2048}};
    return sizes[std::clamp(resolution, 1, 5) - 1];
}

// The file a path names, links followed; the path itself when it does not exist.
std::string RealFile(const GString& path)
{
    std::string name = path.GetData() ? path.GetData() : "";
    // Given a null buffer, realpath allocates the result with malloc, so it is copied and then
    // released with free.
    if (char* resolved = realpath(name.c_str(), nullptr))
    {
        name = resolved;
        std::free(resolved);
    }
    return name;
}

GFileName SidecarOf(const GFileName& fileName)
{
    GFileName sidecar = fileName;
    sidecar.SetExtension("jpx");
    return sidecar;
}

// The loaders refuse such headers already; a picture is never made beyond the program's limit.
bool SaneSizes(const GLayerDescs& descs)
{
    for (const GLayerDesc& desc : descs)
        if (!IsSanePictureSize(desc.width, desc.height))
            return false;
    return true;
}

// Points the first description at the background's pixels and makes an object for each further
// one, appended on top and pointed at. Throws when an object cannot be made or taken.
void AttachLayers(GLayerDescs& descs, BV::Picture* picture)
{
    // The picture made its background itself, so the first description needs no new object, only
    // the address the decoder is to write to.
    descs[0].pixels = picture->GetLayer(0)->GetPixels()->GetBits();
    descs[0].bitsPerPixel = 32;
    for (size_t i = 1; i < descs.size(); ++i)
    {
        GLayerDesc& desc = descs[i];
        auto object = std::make_unique<BV::Object>(GPoint(desc.left, desc.top),
                                                   GPoint(int(desc.width), int(desc.height)), picture);
        object->SetName(desc.name);
        object->SetVisible(desc.visible != 0);
        object->SetTransparency(desc.transparency);
        // The low byte is read back as a signed value: BuildImage writes -1 as 255, and 255
        // becomes -1 again here.
        object->SetMixOp(static_cast<signed char>(desc.mixOperation & 0xFF));
        desc.pixels = object->GetPixels()->GetBits();
        desc.bitsPerPixel = 32;
        if (!desc.pixels || !picture->InsertLayer(object.get(), -1))
            throw GExNoMemory();
        // Given up only after the picture has taken the object; on a throw or a refusal before
        // this point the smart pointer still deletes it.
        object.release();
    }
}

// The format, the resolution (0 read as 72) and the background as the current layer.
void TakeImageAttributes(const GImage& image, BV::Picture* picture)
{
    picture->SetFormatId(image.GetFormat());
    const uint32_t h = image.GetHorizontalResolution(), v = image.GetVerticalResolution();
    // Each axis falls back by itself: 300 by 0 becomes 300 by 72.
    picture->SetResolution(h ? h : 72, v ? v : 72);
    picture->SetCurrentLayer(0);
}

// The whole of a stream of count bytes; false when fewer arrive.
bool ReadAll(std::FILE* file, unsigned char* data, size_t count)
{
    return std::fread(data, 1, count, file) == count;
}
} // namespace

LoaderSrv::LoaderSrv(const GFileName& settingsFile) : m_settingsFile(settingsFile)
{
    m_pool = std::make_unique<GImageLoaderPool>();
    // Without a settings file the pool keeps the options it was made with.
    if (m_settingsFile.FileExists())
    {
        GIniFile ini(m_settingsFile);
        m_pool->ReadOptions(ini);
    }
}

LoaderSrv::~LoaderSrv()
{
    if (!m_pool)
        return;
    // Written whether or not the file existed at the start, so option changes of this run are
    // there for the next one.
    GIniFile ini(m_settingsFile);
    m_pool->WriteOptions(ini);
}

// ---- Formats

ImageFormatVector LoaderSrv::GetFormats() const
{
    // The pool's two answers can overlap; a format in both is listed once, and the sort at the end
    // makes the order independent of the order in which they were joined.
    ImageFormatVector formats = m_pool->GetFormats(true);
    for (GImageFormat format : m_pool->GetFormats(false))
        if (std::find(formats.begin(), formats.end(), format) == formats.end())
            formats.push_back(format);
    std::sort(formats.begin(), formats.end());
    return formats;
}

GString LoaderSrv::GetFormatDescription(GImageFormat format) const
{
    GString text;
    m_pool->GetDescription(format, text);
    return text;
}

GString LoaderSrv::GetExtensions(GImageFormat format) const
{
    GString text;
    m_pool->GetExtensions(format, text);
    return text;
}

GString LoaderSrv::GetFirstExtension(GImageFormat format) const
{
    const std::string list = GetExtensions(format).GetData();
    // Without a ";" find gives npos and substr takes the whole text: "jpg;jpeg" gives "jpg", "bmp"
    // stays "bmp".
    return GString(list.substr(0, list.find(';')).c_str());
}

bool LoaderSrv::IsListedForOpen(GImageFormat format) const
{
    // The pool returns one value and fills in another; both must be true, and the false start
    // covers a call that leaves the answer alone. The queries below follow the same pattern.
    bool answer = false;
    return m_pool->IsImportFormat(format) && m_pool->IsListedForOpen(format, answer) && answer;
}

bool LoaderSrv::CanSave(GImageFormat format) const
{
    bool answer = false;
    return m_pool->IsExportFormat(format) && m_pool->CanSave(format, answer) && answer;
}

bool LoaderSrv::HasEncodeOptions(GImageFormat format) const
{
    // Settled before the pool is asked, so BMP has no options here and therefore no options dialog
    // either, whatever its loader reports.
    if (format == ImageFormatBMP)
        return false;
    bool answer = false;
    return m_pool->IsExportFormat(format) && m_pool->HasEncodeOptions(format, answer) && answer;
}

bool LoaderSrv::CanStoreLayers(GImageFormat format) const
{
    bool answer = false;
    return m_pool->CanStoreLayers(format, answer) && answer;
}

GParamSet* LoaderSrv::GetEncodeOptions(GImageFormat format) const
{
    return m_pool->GetEncodeOptions(format);
}

namespace
{
// The dialog of the format's save options, on the set; none for a format without one. The one list
// of the formats that have a dialog.
std::unique_ptr<TLoaderOptionsDlg> MakeEncodeOptionsDialog(GImageFormat format, GParamSet& options)
{
    // ShowEncodeOptions reads the set back after the dialog closes, so the dialog has to work on
    // the very set passed in, and that set must outlive it.
    switch (format)
    {
    case ImageFormatGIF:
        return std::make_unique<TLoaderGIFEncOptsDlg>(options);
    case ImageFormatJPG:
        return std::make_unique<TLoaderJPGEncOptsDlg>(options);
    case ImageFormatPPM:
        return std::make_unique<TLoaderPNMEncOptsDlg>(options, TLoaderPNMEncOptsDlg::Pixmap);
    case ImageFormatPGM:
        return std::make_unique<TLoaderPNMEncOptsDlg>(options, TLoaderPNMEncOptsDlg::Greymap);
    case ImageFormatPSD:
        return std::make_unique<TLoaderPSDEncOptsDlg>(options);
    case ImageFormatTGA:
        return std::make_unique<TLoaderTGAEncOptsDlg>(options);
    case ImageFormatTIF:
        return std::make_unique<TLoaderTIFEncOptsDlg>(options);
    default:
        return nullptr;
    }
}
} // namespace

bool LoaderSrv::HasEncodeOptionsDialog(GImageFormat format) const
{
    // A dialog is made on a throwaway set and dropped without being shown, only to learn whether
    // the switch above has a case for the format. A new dialog therefore needs adding in that one
    // place.
    GParamSet scratch;
    return HasEncodeOptions(format) && MakeEncodeOptionsDialog(format, scratch) != nullptr;
}

bool LoaderSrv::ShowEncodeOptions(GImageFormat format, HWND)
{
    GParamSet* registered = m_pool->GetEncodeOptions(format);
    if (!registered)
        return false;
    // The dialog edits a copy, which replaces the pool's set only on OK. Cancelling still answers
    // true: the answer says that there was a dialog, not that anything changed.
    GParamSet copy(*registered);
    std::unique_ptr<TLoaderOptionsDlg> dialog = MakeEncodeOptionsDialog(format, copy);
    if (!dialog)
        return false;
    if (dialog->ShowModal() == mrOk)
        *registered = copy;
    return true;
}

// ---- Pictures

unsigned char LoaderSrv::Load(const GFileName& fileName, BV::Picture*& picture, unsigned char kind,
                              bool readExif, bool progress, const GParamSet* decodeParams)
{
    GTmpWaitCursor wait;
    // An old pointer in the argument is overwritten, not deleted; a picture the caller still owns
    // has to be held elsewhere.
    picture = nullptr;
    SetReason(Reason::None);
    try
    {
        return LoadSteps(fileName, picture, kind, readExif, progress, decodeParams);
    }
    catch (...)
    {
        // LoadSteps owns what it made until it hands the picture over.
        picture = nullptr;
        SetReason(Reason::ErrorRaised);
        return ResultError;
    }
}

// The order of steps matters: the header gives the sizes, the picture is made from them, its
// layers lend their memory to the descriptions, and only then can the decoder run. The output is
// set at the very end, so an earlier return leaves it null and the local owners free what was
// made.
unsigned char LoaderSrv::LoadSteps(const GFileName& fileName, BV::Picture*& out, unsigned char kind,
                                   bool readExif, bool progress, const GParamSet* decodeParams)
{
    std::unique_ptr<GImage> image(m_pool->NewImage());
    // The caller's wish and the user setting must both be on for EXIF to be asked for; without the
    // wish the image keeps its own default.
    if (readExif)
        image->SetReadExif(m_settings.readExif ? 1 : 0);
    const unsigned char header = image->ReadHeader(fileName, nullptr);
    if (header != 0 || image->GetLayerDescs().empty())
    {
        SetHeaderReason(fileName, *image, header);
        return ResultFailed;
    }
    GLayerDescs& descs = image->GetLayerDescs();
    if (GParamSet* options = image->GetDecodeOptions())
    {
        // The caller's values go over the image's own options before the Photo CD dialog gets its
        // copy, so the dialog starts from them.
        options->Merge(decodeParams);
        if (image->GetFormat() == ImageFormatPCD)
        {
            GParamSet copy(*options);
            TLoaderPCDDecOptsDlg dialog(copy);
            if (dialog.ShowModal() != mrOk)
            {
                SetReason(Reason::DialogCancelled);
                return ResultCancelled;
            }
            *options = copy;
            // The value 3 holds when the option is missing. The chosen size replaces the header's
            // in the first description, since the picture is made from it: resolution 4 makes one
            // of 1536 x 1024.
            int resolution = 3;
            options->GetInt("Resolution", resolution);
            const GPoint size = PhotoCdSize(resolution);
            descs[0].width = uint32_t(size.x);
            descs[0].height = uint32_t(size.y);
        }
    }

    // Tested after the Photo CD choice, which can change the first size, and before memory is
    // taken for the picture.
    if (!SaneSizes(descs))
    {
        SetReason(Reason::PictureNotCreated);
        return ResultFailed;
    }
    std::unique_ptr<BV::Picture> picture;
    // These two exception kinds mean that the picture could not be made and end as
    // PictureNotCreated. Others pass through to Load, which reports them as ErrorRaised.
    try
    {
        picture.reset(NewPicture(kind, GPoint(int(descs[0].width), int(descs[0].height))));
    }
    catch (const GEx&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    if (!picture)
    {
        SetReason(Reason::PictureNotCreated);
        return ResultFailed;
    }
    picture->SetExifTags(image->TakeExifTags().release());
    picture->SetFileName(fileName);

    // Has to precede Decode, which writes to the addresses set here. Whatever is thrown counts as
    // a picture that could not be made, and the half-filled picture goes with its owner.
    try
    {
        AttachLayers(descs, picture.get());
    }
    catch (...)
    {
        SetReason(Reason::PictureNotCreated);
        return ResultFailed;
    }
    if (progress)
        image->SetProgressListener(&m_progress);
    const unsigned char decoded = image->Decode(fileName);
    if (decoded != 0)
    {
        SetReason(Reason::DecodeFailed, decoded);
        return ResultFailed;
    }
    if (m_settings.applyJPX)
    {
        auto* jpx = new JPX(fileName, *this);
        // The picture gets the record before it is applied, so it carries one even when the file
        // has no information; SaveSteps later asks it whether anything was applied. The answer of
        // Apply is not looked at, so a failure there does not fail the load.
        picture->SetJPX(jpx);
        jpx->Apply(picture.get());
    }
    TakeImageAttributes(*image, picture.get());
    // Cleared after the layers, the JPX step and the attributes, so that none of these counts as a
    // change by the user.
    picture->SetModified(false);
    out = picture.release();
    return ResultOk;
}

unsigned char LoaderSrv::LoadFromStream(GStream& stream, GImageFormat format, BV::Picture*& out)
{
    out = nullptr;
    SetReason(Reason::None);
    std::unique_ptr<GImage> image(m_pool->NewImage());
    // The picture may begin anywhere in the stream. Reading the header moves the position, so
    // decoding goes back to this one: a picture at byte 120 is decoded from byte 120, not from 0.
    const int start = stream.Tell();
    const unsigned char header = image->ReadHeaderFromStream(stream, format, nullptr);
    if (header != 0 || image->GetLayerDescs().empty())
    {
        SetReason(Reason::NoLoader, header);
        m_refusedSize = header == LoaderBadHeader &&
                        !IsSanePictureSize(image->GetRefusedWidth(), image->GetRefusedHeight());
        return ResultFailed;
    }
    GLayerDescs& descs = image->GetLayerDescs();
    if (!SaneSizes(descs))
    {
        SetReason(Reason::PictureNotCreated);
        return ResultFailed;
    }
    auto picture = std::make_unique<BV::Picture>(GPoint(int(descs[0].width), int(descs[0].height)));
    AttachLayers(descs, picture.get());
    if (!stream.Seek(start, GStream::SeekStart))
    {
        SetReason(Reason::FileError);
        return ResultFailed;
    }
    const unsigned char decoded = image->DecodeFromStream(stream);
    if (decoded != 0)
    {
        SetReason(Reason::DecodeFailed, decoded);
        return ResultFailed;
    }
    TakeImageAttributes(*image, picture.get());
    // Merges the layers into the background, so a caller that takes only layer 0, as
    // LoaderImageSource does, gets the whole image.
    picture->FlattenLayers();
    out = picture.release();
    return ResultOk;
}

bool LoaderSrv::ReadImageInfo(const GFileName& fileName, Thumbnail& record, bool preview, const GPoint& box,
                              unsigned char* pixels)
{
    record.Clear();
    std::unique_ptr<GImage> image(m_pool->NewImage());
    unsigned char result;
    if (preview)
    {
        GPreviewRequest request;
        // Negative sides become 0 before the cast, since -1 as an unsigned number would ask for
        // 4294967295 pixels.
        request.maxWidth = uint32_t(std::max(box.x, 0));
        request.maxHeight = uint32_t(std::max(box.y, 0));
        request.pixels = pixels;
        if (!pixels || box.x <= 0 || box.y <= 0)
            return false;
        result = image->ReadHeader(fileName, &request);
        // The request carries the box in and the preview's real size out. ApplyToThumbnail in JPX
        // relies on these two values to know how much of its buffer was filled.
        record.previewWidth = int32_t(request.width);
        record.previewHeight = int32_t(request.height);
    }
    else
        result = image->ReadHeader(fileName, nullptr);
    if (result != 0 || image->GetLayerDescs().empty())
    {
        // Cleared a second time because the preview size may already be in the record; a false
        // answer leaves nothing half filled.
        record.Clear();
        return false;
    }
    const GLayerDesc& first = image->GetLayerDescs()[0];
    record.width = int32_t(first.width);
    record.height = int32_t(first.height);
    record.horizontalResolution = image->GetHorizontalResolution();
    record.verticalResolution = image->GetVerticalResolution();
    record.bitsPerPixel = GetBitsPerPixel(image->GetPixelFormat());
    record.format = image->GetFormat();
    return true;
}

// The descriptions borrow the layers' pixels rather than copying them, so the picture must stay
// alive and keep its layers unchanged until the image has been encoded. Null means that the pool
// has no loader for the format.
std::unique_ptr<GImage> LoaderSrv::BuildImage(GImageFormat format, BV::Picture* picture)
{
    std::unique_ptr<GImage> image(m_pool->NewImage());
    image->SetFormat(format);
    if (!image->GetLoader())
        return nullptr;
    image->SetResolution(uint32_t(picture->GetResolutionX()), uint32_t(picture->GetResolutionY()));
    for (int i = 0; i < picture->GetLayerCount(); ++i)
    {
        const BV::Layer* layer = picture->GetLayer(i);
        GLayerDesc desc;
        desc.width = uint32_t(layer->GetWidth());
        desc.height = uint32_t(layer->GetHeight());
        desc.name = layer->GetName();
        desc.visible = layer->IsVisible() ? 1 : 0;
        desc.left = layer->GetPosition().x;
        desc.top = layer->GetPosition().y;
        desc.transparency = layer->GetTransparency();
        // Goes through unsigned char so that a negative operation is stored as one byte, -1 as
        // 255, instead of filling all 32 bits.
        desc.mixOperation = uint32_t(static_cast<unsigned char>(layer->GetMixOp()));
        desc.bitsPerPixel = 32;
        desc.pixels = layer->GetPixels()->GetBits();
        image->AddLayerDesc(desc);
    }
    return image;
}

unsigned char LoaderSrv::Save(const GFileName& fileName, BV::Picture* picture, GImageFormat format,
                              const GParamSet* encodeParams, bool quiet, bool remember)
{
    GTmpWaitCursor wait;
    SetReason(Reason::None);
    if (!picture)
    {
        SetReason(Reason::NoPicture);
        return ResultFailed;
    }
    return SaveSteps(fileName, picture, format, encodeParams, quiet, remember);
}

// Refusals that need no work come first, then the format's limits with their questions, then the
// encoding, and last the flag and the sidecar, which change only after a successful write. Scaling
// and flattening are done on a clone, so the caller's picture keeps its size and layers.
unsigned char LoaderSrv::SaveSteps(const GFileName& fileName, BV::Picture* picture, GImageFormat format,
                                   const GParamSet* encodeParams, bool quiet, bool remember)
{
    if (!CanSave(format))
    {
        SetReason(Reason::CannotSave);
        return ResultFailed;
    }
    // Refused before the user is asked anything and before anything is written.
    if (FileReplacement::IsRefusedTarget(fileName))
    {
        SetReason(Reason::ReadOnlyTarget, 1);
        return ResultFailed;
    }
    std::unique_ptr<GImage> image = BuildImage(format, picture);
    if (!image)
    {
        SetReason(Reason::CannotSave);
        return ResultFailed;
    }
    // The image starts from its own options and the caller's values go on top; this is repeated
    // whenever the image is built anew below.
    if (GParamSet* options = image->GetEncodeOptions())
        options->Merge(encodeParams);
    GEncodingLimits limits;
    image->GetEncodingLimits(limits);

    const GString extension = GetFirstExtension(format);
    std::unique_ptr<BV::Picture> copy;
    for (const GEncodingLimit& limit : limits)
    {
        static const int texts[] = {49854, 50317, 50319, 50320};
        GString warning;
        // The kind is the index into the table; a kind beyond it takes the first text, so 5 warns
        // like 0.
        const int text = limit.kind < 4 ? texts[limit.kind] : 49854;
        warning.Format(LoadRStrGString(text).GetData(), extension.GetData());
        // Each limit asks its own question, and one refusal ends the save before anything is
        // written. In quiet mode the question is skipped but the adaptation below still happens.
        if (!quiet && !AskToContinue(warning))
        {
            SetReason(Reason::UserDeclined);
            return ResultCancelled;
        }
        // For a handled limit the warning is all that is done here; the picture goes to the
        // encoder as it is.
        if (limit.handled)
            continue;
        bool fixed = false;
        // Cloned at the first limit that needs it; later limits continue on the same clone, so a
        // picture can be both scaled and flattened.
        if (!copy)
            copy.reset(picture->Clone());
        if (copy && limit.kind == GEncodingLimit::KindMaxSize255)
        {
            const GPoint size = copy->GetSize();
            // The longer side becomes 255: 510 x 100 has the factor 0.5 and gives 255 x 50. With
            // 2040 x 3 the factor is 0.125, the short side would be cut to 0, and the lower bound
            // makes it 1.
            const double factor = 255.0 / std::max(size.x, size.y);
            // Each side at least one pixel: a thin picture keeps a row.
            const GPoint scaled(std::max(1, int(size.x * factor)), std::max(1, int(size.y * factor)));
            fixed = copy->Scale(scaled, 2);
        }
        else if (copy && limit.kind == GEncodingLimit::KindFlatten)
            fixed = copy->FlattenLayers();
        if (fixed)
        {
            // The old descriptions still name the earlier sizes and pixels, so the image is built
            // again from the clone, which also means merging the caller's options again.
            image = BuildImage(format, copy.get());
            if (image)
                if (GParamSet* options = image->GetEncodeOptions())
                    options->Merge(encodeParams);
        }
        // Reached as well when the clone could not be made or the limit is of a kind that has no
        // adaptation here: saving stops rather than writing a picture that does not fit the
        // format.
        if (!fixed || !image)
        {
            SetReason(Reason::FixFailed);
            return ResultFailed;
        }
    }

    // Set after the loop because each adaptation replaces the image, and with it anything set on
    // it earlier.
    image->SetProgressListener(&m_progress);
    // Lent: a JPEG saver that keeps EXIF brings the picture's tags up to date.
    image->SetExifTags(picture->GetExifTags());
    const unsigned char encoded = image->Encode(fileName);
    // Taken back before the result is examined, so that on success and failure alike the image no
    // longer refers to tags that belong to the picture.
    image->SetExifTags(nullptr);
    if (encoded != 0)
    {
        // Asked again after the failure, since the target can have become read-only after the
        // first test; the encoder's code is kept in both cases.
        SetReason(FileReplacement::IsRefusedTarget(fileName) ? Reason::ReadOnlyTarget : Reason::EncodeFailed,
                  encoded);
        return ResultFailed;
    }
    // The file holds all of the picture only when nothing had to give way.
    if (remember && limits.empty())
        picture->SetModified(false);
    if (m_settings.applyJPX)
    {
        // The sidecar beside the target goes only when it is the one whose information this
        // picture shows: saved over its own file, the information is now in the pixels.
        const GFileName sidecar = SidecarOf(fileName);
        // Null for a picture without a record and for a record of another type; the sidecar then
        // stays. Paths are compared with links followed, so the same file reached through a link
        // still counts as the same.
        const auto* jpx = dynamic_cast<const JPX*>(picture->GetJPX());
        if (jpx && jpx->WasApplied() && sidecar.FileExists() &&
            RealFile(SidecarOf(jpx->GetFileName())) == RealFile(sidecar))
            sidecar.Delete();
    }
    return ResultOk;
}

void LoaderSrv::SetHeaderReason(const GFileName& fileName, const GImage& image, unsigned char code)
{
    // The file itself first: to a loader a missing, locked or empty file looks like a bad one.
    const int descriptor = open(fileName.GetData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        // ENOTDIR counts as not found: in "a/b.jpg" the part "a" exists but is a plain file, so
        // there can be no such picture.
        SetReason(errno == EACCES || errno == EPERM     ? Reason::NoPermission
                  : errno == ENOENT || errno == ENOTDIR ? Reason::NotFound
                                                        : Reason::FileError);
        return;
    }
    struct stat info;
    const bool statted = fstat(descriptor, &info) == 0;
    close(descriptor);
    // Opening a directory for reading succeeds, so it has to be sorted out here; for the user
    // there is no picture at that path.
    if (statted && S_ISDIR(info.st_mode))
    {
        SetReason(Reason::NotFound);
        return;
    }
    // Limited to regular files, because pipes and devices can report a size of 0 and still deliver
    // data.
    if (statted && S_ISREG(info.st_mode) && info.st_size == 0)
    {
        SetReason(Reason::EmptyFile);
        return;
    }
    SetReason(Reason::NoLoader, code);
    // A loader refuses a size beyond the program's limit as a bad header: the size tells.
    const uint32_t width = image.GetRefusedWidth(), height = image.GetRefusedHeight();
    // Both sides must be known: a zero side does not count as too large. The flag later turns an
    // unsupported header into the answer that the picture is too large.
    m_refusedSize = code == LoaderBadHeader && width && height && !IsSanePictureSize(width, height);
}

LoaderSrv::LoadProblem LoaderSrv::GetLastLoadProblem() const
{
    // The loader's codes that say the data is not of its format, or that nothing could read it.
    const auto notThisFormat = [](unsigned char code)
    {
        return code == LoaderWrongFormat || code == LoaderNoLoader || code == LoaderNoHeader ||
               code == LoaderNoDecode || code == LoaderNeedsStream;
    };
    switch (m_lastReason)
    {
    case Reason::None:
        return LoadProblem::None;
    case Reason::NotFound:
        return LoadProblem::NotFound;
    case Reason::NoPermission:
        return LoadProblem::NoPermission;
    case Reason::EmptyFile:
        return LoadProblem::Empty;
    case Reason::DialogCancelled:
        return LoadProblem::Cancelled;
    case Reason::ErrorRaised:
        return LoadProblem::Error;
    case Reason::PictureNotCreated:
        // A size beyond the limit and a failed allocation both end in this reason, hence the same
        // answer for both.
        return LoadProblem::TooLarge;
    case Reason::NoLoader:
        // Must come before the tests of the code: a refused size arrives with LoaderBadHeader and
        // would otherwise be answered as Unsupported.
        if (m_refusedSize || m_lastLoaderCode == LoaderNoMemory)
            return LoadProblem::TooLarge;
        if (notThisFormat(m_lastLoaderCode))
            return LoadProblem::UnknownFormat;
        // LoaderBadHeader is answered as Unsupported, while LoadProblem::BadHeader stands for the
        // codes left over after the tests above.
        return m_lastLoaderCode == LoaderBadHeader ? LoadProblem::Unsupported : LoadProblem::BadHeader;
    case Reason::DecodeFailed:
        if (m_lastLoaderCode == LoaderNoMemory)
            return LoadProblem::TooLarge;
        return m_lastLoaderCode == LoaderBadHeader ? LoadProblem::Unsupported : LoadProblem::Damaged;
    default:
        return LoadProblem::Damaged;
    }
}

// ---- Selection masks

bool LoaderSrv::LoadMask(const GFileName& fileName, BV::Picture* picture)
{
    SetReason(Reason::None);
    // A selection object is enough here, even one with nothing selected, whereas SaveMask demands
    // that HasSelection is true.
    if (!picture || !picture->GetSelection())
    {
        SetReason(Reason::NoPicture);
        return false;
    }
    GTmpWaitCursor wait;
    std::FILE* file = std::fopen(fileName.GetData(), "rb");
    if (!file)
    {
        SetReason(Reason::FileError);
        ShowError(49490);
        return false;
    }
    unsigned char header[MaskHeaderSize];
    bool ok = ReadAll(file, header, sizeof header);
    int width = 0, height = 0;
    if (ok)
    {
        // The high byte comes first: the bytes 1 and 44 make 256 + 44 = 300.
        width = header[4] << 8 | header[5];
        height = header[6] << 8 | header[7];
        if (std::memcmp(header, MaskMagic, 4) != 0 || width == 0 || height == 0)
        {
            SetReason(Reason::NotAMask);
            ShowError(49491);
            ok = false;
        }
    }
    else
        SetReason(Reason::MaskTooShort);
    // The file must hold the whole mask its header announces before any memory is taken for it.
    struct stat info;
    // A mask of 300 x 200 needs at least 9 + 60000 = 60009 bytes; further bytes are ignored. The
    // product is taken in 64 bits, as 65535 x 65535 does not fit in an int.
    if (ok &&
        (fstat(fileno(file), &info) != 0 || int64_t(info.st_size) < MaskHeaderSize + int64_t(width) * height))
    {
        SetReason(Reason::MaskTooShort);
        ok = false;
    }
    std::unique_ptr<PixChannel> channel;
    if (ok)
    {
        try
        {
            channel = std::make_unique<PixChannel>(GPoint(width, height));
            ok = channel->GetBits() && ReadAll(file, channel->GetBits(), size_t(width) * height);
            if (!ok)
                SetReason(channel->GetBits() ? Reason::MaskTooShort : Reason::PictureNotCreated);
        }
        catch (...)
        {
            SetReason(Reason::PictureNotCreated);
            ok = false;
        }
    }
    // The one place that closes the file. The failures above therefore only clear ok and run on to
    // here instead of returning.
    std::fclose(file);
    if (!ok)
    {
        ShowError(49490);
        return false;
    }
    // The old selection is given up only now that the whole mask is in memory, so a failed load
    // leaves it alone. Clearing comes before copying, so that nothing of it remains beside a
    // smaller mask, and the bounds are updated last, when the new bytes are in place.
    Selection* selection = picture->GetSelection();
    selection->Clear();
    selection->CopyRect(*channel, GRect(0, 0, width, height), GPoint(0, 0));
    selection->UpdateBounds();
    return true;
}

bool LoaderSrv::SaveMask(const GFileName& fileName, BV::Picture* picture)
{
    SetReason(Reason::None);
    if (!picture || !picture->HasSelection())
    {
        SetReason(Reason::NoPicture);
        return false;
    }
    const GPoint size = picture->GetSize();
    // The header holds each side in 16 bits.
    if (size.x > MaskMaxSide || size.y > MaskMaxSide)
    {
        SetReason(Reason::MaskTooLarge);
        return false;
    }
    GTmpWaitCursor wait;
    GFileName name = fileName;
    // The extension is set whatever the caller passed, so the file written can have another name
    // than fileName.
    name.SetExtension("hnm");
    FileReplacement replacement(name);
    if (replacement.IsRefused() || !replacement.IsValid())
    {
        SetReason(replacement.IsRefused() ? Reason::ReadOnlyTarget : Reason::FileError);
        return false;
    }
    const Selection* selection = picture->GetSelection();
    PixChannel mask(size);
    if (!mask.GetBits())
    {
        SetReason(Reason::PictureNotCreated);
        return false;
    }
    // The mask has the picture's size, the selection its own. Zeroing first gives a defined value
    // to the parts that the copied rectangle does not reach.
    mask.Fill(0);
    mask.CopyRect(*selection, GRect(0, 0, selection->GetWidth(), selection->GetHeight()), GPoint(0, 0));
    std::FILE* file = fdopen(replacement.GetDescriptor(), "wb");
    if (!file)
    {
        SetReason(Reason::FileError);
        return false;
    }
    // After a successful fdopen the descriptor belongs to the stream and fclose closes it, so the
    // replacement must let go of it or it would be closed twice. When fdopen fails the replacement
    // still owns it.
    replacement.ReleaseDescriptor();
    // The counterpart of the reading in LoadMask: a width of 300 is stored as 1 and 44, the cast
    // keeping the low eight bits. The limit tested above makes two bytes enough.
    const unsigned char header[MaskHeaderSize] = {'H',
                                                  'N',
                                                  'M',
                                                  'F',
                                                  static_cast<unsigned char>(size.x >> 8),
                                                  static_cast<unsigned char>(size.x),
                                                  static_cast<unsigned char>(size.y >> 8),
                                                  static_cast<unsigned char>(size.y),
                                                  0};
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    const size_t count = size_t(size.x) * size.y;
    ok = ok && std::fwrite(mask.GetBits(), 1, count, file) == count;
    // The calls stand before "&& ok" on purpose: with ok first, a failed write would skip the
    // flush and, on the next line, the close, leaving the stream open.
    ok = std::fflush(file) == 0 && !std::ferror(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    // Commit is reached only after writing, flushing and closing have all succeeded, as buffered
    // data can still fail to reach the disk at the last two.
    if (!ok || !replacement.Commit())
    {
        SetReason(Reason::FileError);
        return false;
    }
    return true;
}

GString LoaderSrv::GetLastReasonText() const
{
    // There is no default, so a compiler can warn when a new Reason has no text; a value outside
    // the list gets the empty text at the end.
    switch (m_lastReason)
    {
    case Reason::None:
        return "done";
    case Reason::NoLoader:
        return "no loader could read the file";
    case Reason::DialogCancelled:
        return "the resolution dialog was cancelled";
    case Reason::PictureNotCreated:
        return "the picture or one of its layers could not be made";
    case Reason::DecodeFailed:
        return "the picture data could not be read";
    case Reason::ErrorRaised:
        return "an error was raised";
    case Reason::CannotSave:
        return "the format cannot be written";
    case Reason::UserDeclined:
        return "the user declined a warning";
    case Reason::FixFailed:
        return "the picture could not be prepared for the format";
    case Reason::EncodeFailed:
        return "the file could not be written";
    case Reason::ReadOnlyTarget:
        return "the file is read-only";
    case Reason::NoPicture:
        return "no picture or no selection";
    case Reason::NotAMask:
        return "the file is no mask file";
    case Reason::MaskTooShort:
        return "the mask file is shorter than its header says";
    case Reason::MaskTooLarge:
        return "the picture is too large for a mask file";
    case Reason::FileError:
        return "the file could not be opened, read or written";
    case Reason::NotFound:
        return "the file is not there";
    case Reason::NoPermission:
        return "the file may not be read";
    case Reason::EmptyFile:
        return "the file is empty";
    }
    return GString();
}

/*
 * Runs one load or save by steering a loader from the pool. ReadHeader, ReadHeaderFromStream or
 * SetFormat must put a loader in m_loader first; without one, decoding and encoding return
 * LoaderNoLoader. Loaders get either a stream or the file name, as IsStreamLoader tells, and a GEx
 * thrown while they work becomes LoaderStreamError. Layer descriptions and loader state from the
 * header read live in the GImage, where the decode step finds them.
 */
#include "GImage.h"

#include "ExifTags.h"
#include "FileReplacement.h"
#include "GEx.h"
#include "GFileStream.h"
#include "GImageFormatTable.h"
#include "GImageLoader.h"
#include "GImageLoaderPool.h"
#include "GProgressListener.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The formats tried on a file whose extension names none, in ascending id.
ImageFormatVector ProbedFormats()
{
    ImageFormatVector formats;
    for (const GImageFormatEntry& entry : ImageFormatTable())
        if (entry.probe)
            formats.push_back(entry.format);
    // The first loader to accept a file wins, so sorting keeps the outcome independent of the
    // table's order.
    std::sort(formats.begin(), formats.end());
    return formats;
}
} // namespace

GImage::GImage(GImageLoaderPool& pool) : m_pool(pool) {}

// Defined here because the unique_ptr members need ExifTags and GImageLoader as complete types,
// and the header just forward-declares them.
GImage::~GImage() = default;

GImageFormat GImage::GetFormat() const
{
    return m_loader ? m_loader->GetFormat() : GImageFormat(ImageFormatNone);
}

void GImage::SetFormat(GImageFormat format)
{
    m_loader.reset();
    if (format != ImageFormatNone)
        m_loader.reset(m_pool.CreateLoader(format));
}

void GImage::SetExifTags(ExifTags* tags)
{
    // Without this check, passing the adopted tags back in would delete them and leave m_exifTags
    // dangling.
    if (tags == m_exifTags)
        return;
    m_ownedExifTags.reset();
    m_exifTags = tags;
}

void GImage::AdoptExifTags(std::unique_ptr<ExifTags> tags)
{
    // Read before the move below, which empties tags.
    m_exifTags = tags.get();
    m_ownedExifTags = std::move(tags);
}

std::unique_ptr<ExifTags> GImage::TakeExifTags()
{
    // Lent tags stay set, and the caller gets null.
    if (m_ownedExifTags)
        m_exifTags = nullptr;
    return std::move(m_ownedExifTags);
}

void GImage::ResetHeader()
{
    m_layerDescs.clear();
    m_pixelFormat = 0;
    m_hResolution = 0;
    m_vResolution = 0;
    SetLoaderState(nullptr);
}

unsigned char GImage::ReadHeaderWith(GImageLoader& loader, const GString& fileName, GPreviewRequest* request,
                                     bool* raised)
{
    unsigned char result;
    if (raised)
        *raised = false;
    try
    {
        if (loader.IsStreamLoader())
        {
            GFileStream stream(fileName, GFileStream::OpenExisting, GStream::AccessRead);
            result = loader.ReadHeader(stream, *this, request);
        }
        else
            result = loader.ReadHeader(fileName, *this, request);
    }
    catch (const GEx&)
    {
        result = LoaderStreamError;
        if (raised)
            *raised = true;
    }
    // A failed read leaves nothing behind for the caller or for the next loader to trip over,
    // but the size it had found, which tells why a picture was refused.
    if (result != LoaderOk)
    {
        // Has to run before ResetHeader, which empties the descriptions.
        m_refusedWidth = m_layerDescs.empty() ? 0 : m_layerDescs[0].width;
        m_refusedHeight = m_layerDescs.empty() ? 0 : m_layerDescs[0].height;
        ResetHeader();
    }
    return result;
}

unsigned char GImage::ReadHeader(const GString& fileName, GPreviewRequest* request)
{
    m_loader.reset();
    ResetHeader();
    m_refusedWidth = m_refusedHeight = 0;
    m_loader.reset(m_pool.CreateLoaderForFile(fileName));
    // A loader found by the extension has the last word: if it fails, no other format is probed.
    if (m_loader)
        return ReadHeaderWith(*m_loader, fileName, request, nullptr);
    for (GImageFormat format : ProbedFormats())
    {
        GImageLoader* registered = m_pool.GetLoader(format);
        if (!registered)
            continue;
        bool raised = false;
        unsigned char result = ReadHeaderWith(*registered, fileName, request, &raised);
        if (result == LoaderOk)
        {
            // The trial ran on the pool's registered loader. m_loader deletes what it holds, so it
            // gets an instance of its own; the descriptions and loader state are already in this
            // GImage.
            m_loader.reset(m_pool.CreateLoader(format));
            return LoaderOk;
        }
        // An exception means that reading failed, not that the format did not match, so the
        // remaining loaders are not tried.
        if (raised)
            return LoaderStreamError;
    }
    return LoaderNoLoader;
}

unsigned char GImage::ReadHeaderFromStream(GStream& stream, GImageFormat format, GPreviewRequest* request)
{
    if (!m_pool.GetLoader(format))
        return LoaderNoLoader;
    bool isStream = false;
    m_pool.IsStreamLoader(format, isStream);
    if (!isStream)
        return LoaderNeedsStream;
    // The checks above change nothing: an unknown or file-only format leaves the earlier loader
    // and header in place.
    m_loader.reset(m_pool.CreateLoader(format));
    ResetHeader();
    if (!m_loader)
        return LoaderNoLoader;
    unsigned char result;
    try
    {
        result = m_loader->ReadHeader(stream, *this, request);
    }
    catch (const GEx&)
    {
        result = LoaderStreamError;
    }
    if (result != LoaderOk)
        ResetHeader();
    return result;
}

// A given stream is used first; without one, fileName must not be null, and callers make sure that
// m_loader is set. After a failure FixAlpha runs even for a loader that writes opaque pixels, as
// it may have stopped before filling the rows.
unsigned char GImage::DecodeWith(GStream* stream, const GString* fileName)
{
    unsigned char result;
    try
    {
        if (stream)
            result = m_loader->Decode(*stream, *this);
        else if (m_loader->IsStreamLoader())
        {
            GFileStream file(*fileName, GFileStream::OpenExisting, GStream::AccessRead);
            result = m_loader->Decode(file, *this);
        }
        else
            result = m_loader->Decode(*fileName, *this);
    }
    catch (const GEx&)
    {
        result = LoaderStreamError;
    }
    // A loader that wrote opaque pixels itself spares the picture another pass.
    if (result != LoaderOk || !m_loader->DecodesOpaque())
        FixAlpha();
    // Reached after a failed decode or a caught GEx too, so the listener still learns of the end.
    if (m_listener)
        m_listener->progressEnd();
    return result;
}

unsigned char GImage::Decode(const GString& fileName)
{
    if (!m_loader)
        return LoaderNoLoader;
    return DecodeWith(nullptr, &fileName);
}

unsigned char GImage::DecodeFromStream(GStream& stream)
{
    if (!m_loader)
        return LoaderNoLoader;
    if (!m_loader->IsStreamLoader())
        return LoaderNeedsStream;
    return DecodeWith(&stream, nullptr);
}

unsigned char GImage::Encode(const GString& fileName)
{
    if (!m_loader)
        return LoaderNoLoader;
    unsigned char result;
    // A refused target, or a folder where no new file can be made, shows up as IsValid false.
    // After a later failure temp's destructor removes the new file.
    FileReplacement temp(fileName);
    if (!temp.IsValid())
        result = LoaderStreamError;
    else
    {
        // The loaders open the new file by its name.
        temp.CloseDescriptor();
        const GString name(temp.GetName().c_str());
        try
        {
            if (m_loader->IsStreamLoader())
            {
                GFileStream file(name, GFileStream::CreateAlways, GStream::AccessReadWrite);
                result = m_loader->Encode(file, *this);
                // Whatever the loader thinks, bytes that did not reach the disk are a failed save.
                if (result == LoaderOk && (!file.Flush() || file.HasError() || !file.Close()))
                    result = LoaderStreamError;
            }
            else
                result = m_loader->Encode(name, *this);
        }
        catch (const GEx&)
        {
            result = LoaderStreamError;
        }
        // The stream has gone out of scope by now, so its handle is closed before the rename. A
        // failed encode skips Commit, and the target keeps its old content.
        if (result == LoaderOk && !temp.Commit())
            result = LoaderStreamError;
    }
    if (m_listener)
        m_listener->progressEnd();
    return result;
}

GParamSet* GImage::GetDecodeOptions() const
{
    return m_loader && m_loader->HasDecodeOptions() ? &m_loader->GetDecodeOptions() : nullptr;
}

GParamSet* GImage::GetEncodeOptions() const
{
    return m_loader && m_loader->HasEncodeOptions() ? &m_loader->GetEncodeOptions() : nullptr;
}

void GImage::GetEncodingLimits(GEncodingLimits& limits)
{
    // Without a loader the caller's limits stay as they were.
    if (m_loader)
        m_loader->GetEncodingLimits(*this, limits);
}

void GImage::AddLayerDesc(const GLayerDesc& desc)
{
    m_layerDescs.push_back(desc);
}

void GImage::FixAlpha()
{
    if (!m_loader || m_loader->SupportsAlpha())
        return;
    for (const GLayerDesc& desc : m_layerDescs)
    {
        if (!desc.pixels)
            continue;
        // Widened before multiplying: 70000 x 70000 is 4900000000, more than 32 bits hold.
        size_t count = size_t(desc.width) * desc.height;
        // Pixels take four bytes with alpha last: pixel 2 has its alpha at byte 11.
        for (size_t i = 0; i < count; ++i)
            desc.pixels[i * 4 + 3] = 255;
    }
}

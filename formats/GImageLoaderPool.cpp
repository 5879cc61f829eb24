/*
 * Keeps one loader per format id and answers questions about formats through it. The constructor
 * fills the map from the format table. Lookups then go through GetLoader, which hides a format
 * that neither the import nor the export list admits, while GetImportLoader and GetExportLoader
 * narrow this to one direction. The registered loaders also hold the current options: ReadOptions
 * and WriteOptions exchange the encode options with the ini file, and CreateLoader passes the
 * options on to each new loader.
 */
#include "GImageLoaderPool.h"

#include "GImage.h"
#include "GImageFormatTable.h"
#include "GImageLoader.h"
#include "GIniFile.h"

#include <algorithm>

namespace
{
// An empty list admits every format, so a pool without lists restricts nothing.
bool Admitted(const ImageFormatVector& list, GImageFormat format)
{
    return list.empty() || std::find(list.begin(), list.end(), format) != list.end();
}
} // namespace

GImageLoaderPool::GImageLoaderPool()
{
    // In the table's (historic) order; a later loader of the same id replaces an earlier one.
    for (const GImageFormatEntry& entry : ImageFormatTable())
    {
        std::unique_ptr<GImageLoader> loader = entry.create();
        // The id must be read before the move below, which leaves loader null.
        const GImageFormat format = loader->GetFormat();
        m_loaders[format] = std::move(loader);
    }
}

GImageLoaderPool::~GImageLoaderPool() = default;

GImageLoader* GImageLoaderPool::CreateLoader(GImageFormat format) const
{
    GImageLoader* registered = GetLoader(format);
    if (!registered)
        return nullptr;
    const GImageFormatEntry* entry = FindImageFormat(format);
    if (!entry)
        return nullptr;
    std::unique_ptr<GImageLoader> loader = entry->create();
    // Options are carried over only for an admitted direction; the other set stays as the new
    // loader's constructor left it.
    if (IsImportFormat(format))
        loader->GetDecodeOptions() = registered->GetDecodeOptions();
    if (IsExportFormat(format))
        loader->GetEncodeOptions() = registered->GetEncodeOptions();
    // Ownership passes to the caller, unlike the pointers from GetLoader, which stay the pool's.
    return loader.release();
}

GString GImageLoaderPool::GetFileExtension(const GString& fileName)
{
    // The folder part is cut off first, so a dot in a folder name is not taken for an extension:
    // "a.b/c" gives an empty string, "a.b/Pic.PSD" gives "psd".
    int slash = fileName.FindLast("/");
    GString base = slash >= 0 ? fileName.Mid(slash + 1) : fileName;
    int dot = base.FindLast(".");
    if (dot < 0)
        return GString();
    return base.Mid(dot + 1).ToLower();
}

GImageLoader* GImageLoaderPool::CreateLoaderForFile(const GString& fileName) const
{
    GString extension = GetFileExtension(fileName);
    if (extension.IsEmpty())
        return nullptr;
    // The extension search does not consult the lists; CreateLoader applies them to the match.
    for (const auto& [format, loader] : m_loaders)
        if (loader && loader->HasExtension(extension))
            return CreateLoader(format);
    return nullptr;
}

GImage* GImageLoaderPool::NewImage()
{
    return new GImage(*this);
}

GImageLoader* GImageLoaderPool::GetLoader(GImageFormat format) const
{
    auto it = m_loaders.find(format);
    if (it == m_loaders.end() || !it->second)
        return nullptr;
    // Admission in one direction is enough. With import list {14} and an empty export list, a
    // registered format 3 is still found here, but GetImportLoader(3) returns null.
    return IsImportFormat(format) || IsExportFormat(format) ? it->second.get() : nullptr;
}

GImageLoader* GImageLoaderPool::GetImportLoader(GImageFormat format) const
{
    return IsImportFormat(format) ? GetLoader(format) : nullptr;
}

GImageLoader* GImageLoaderPool::GetExportLoader(GImageFormat format) const
{
    return IsExportFormat(format) ? GetLoader(format) : nullptr;
}

bool GImageLoaderPool::IsImportFormat(GImageFormat format) const
{
    return Admitted(m_importFormats, format);
}
bool GImageLoaderPool::IsExportFormat(GImageFormat format) const
{
    return Admitted(m_exportFormats, format);
}

ImageFormatVector GImageLoaderPool::GetFormats(bool forImport) const
{
    ImageFormatVector formats;
    for (const auto& entry : m_loaders)
        if (forImport ? GetImportLoader(entry.first) : GetExportLoader(entry.first))
            formats.push_back(entry.first);
    return formats;
}

// Points into the registered loader, so changes made through it reach loaders that CreateLoader
// makes later.
GParamSet* GImageLoaderPool::GetDecodeOptions(GImageFormat format) const
{
    GImageLoader* loader = GetImportLoader(format);
    return loader ? &loader->GetDecodeOptions() : nullptr;
}

GParamSet* GImageLoaderPool::GetEncodeOptions(GImageFormat format) const
{
    GImageLoader* loader = GetExportLoader(format);
    return loader ? &loader->GetEncodeOptions() : nullptr;
}

bool GImageLoaderPool::GetDescription(GImageFormat format, GString& text) const
{
    GImageLoader* loader = GetLoader(format);
    // The text is set even on failure, so callers can show it without checking the result.
    text = loader ? loader->GetDescription() : GString("Unknown");
    return loader != nullptr;
}

bool GImageLoaderPool::GetExtensions(GImageFormat format, GString& text) const
{
    GImageLoader* loader = GetLoader(format);
    text = loader ? loader->GetExtensions() : GString("Unknown");
    return loader != nullptr;
}

namespace
{
// The result tells whether a loader was found, and answer holds its reply. A loader that cannot
// save gives true with answer false; an excluded format gives false for both.
template <class Query> bool Ask(GImageLoader* loader, bool& answer, Query query)
{
    answer = loader ? (loader->*query)() : false;
    return loader != nullptr;
}
} // namespace

bool GImageLoaderPool::IsListedForOpen(GImageFormat format, bool& answer) const
{
    return Ask(GetImportLoader(format), answer, &GImageLoader::IsListedForOpen);
}

bool GImageLoaderPool::CanSave(GImageFormat format, bool& answer) const
{
    return Ask(GetExportLoader(format), answer, &GImageLoader::CanSave);
}

bool GImageLoaderPool::HasEncodeOptions(GImageFormat format, bool& answer) const
{
    return Ask(GetExportLoader(format), answer, &GImageLoader::HasEncodeOptions);
}

bool GImageLoaderPool::CanStoreLayers(GImageFormat format, bool& answer) const
{
    // Either direction will do here, whereas CanSave needs the export list to admit the format.
    return Ask(GetLoader(format), answer, &GImageLoader::CanStoreLayers);
}

bool GImageLoaderPool::IsStreamLoader(GImageFormat format, bool& answer) const
{
    return Ask(GetLoader(format), answer, &GImageLoader::IsStreamLoader);
}

bool GImageLoaderPool::ReadOptions(GIniFile& ini)
{
    // Goes over the map directly, so formats hidden by the lists get their options too.
    for (const auto& [format, loader] : m_loaders)
        if (loader)
            loader->GetEncodeOptions().ReadFromIni(ini, loader->GetFirstExtension());
    return true;
}

bool GImageLoaderPool::WriteOptions(GIniFile& ini) const
{
    // Uses the same first extension as ReadOptions; the two must agree for saved options to be
    // found again.
    for (const auto& [format, loader] : m_loaders)
        if (loader)
            loader->GetEncodeOptions().WriteToIni(ini, loader->GetFirstExtension());
    return true;
}

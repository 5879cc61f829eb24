// The registry of the picture formats: one loader of each format, keyed by id. It answers what a
// format is called and can do, makes fresh loaders (with copies of the current options) for each
// load or save, and keeps the save options, which persist in "ImportExport.ini".
#pragma once
#include "GImageFormat.h"
#include "GString.h"

#include <map>
#include <memory>

class GImage;
class GImageLoader;
class GIniFile;
class GParamSet;

class GImageLoaderPool
{
  public:
    GImageLoaderPool();
    GImageLoaderPool(const GImageLoaderPool&) = delete;
    GImageLoaderPool& operator=(const GImageLoaderPool&) = delete;
    virtual ~GImageLoaderPool();

    // A new loader of the format with copies of the registered loader's options; none for an
    // unknown id. The caller takes ownership.
    GImageLoader* CreateLoader(GImageFormat format) const;
    // A new loader of the first format (in id order) that lists the file's extension, or none.
    GImageLoader* CreateLoaderForFile(const GString& fileName) const;
    GImage* NewImage();

    // The registered loader (owned by the pool) when it exists and is admitted as asked.
    GImageLoader* GetLoader(GImageFormat format) const;
    GImageLoader* GetImportLoader(GImageFormat format) const;
    GImageLoader* GetExportLoader(GImageFormat format) const;
    bool IsImportFormat(GImageFormat format) const;
    bool IsExportFormat(GImageFormat format) const;
    ImageFormatVector GetFormats(bool forImport) const;

    // The live option sets of the registered loaders.
    GParamSet* GetDecodeOptions(GImageFormat format) const;
    GParamSet* GetEncodeOptions(GImageFormat format) const;

    // "Unknown" and false when there is no loader.
    bool GetDescription(GImageFormat format, GString& text) const;
    bool GetExtensions(GImageFormat format, GString& text) const;
    // True when a loader was found; the answer is false when none was.
    bool IsListedForOpen(GImageFormat format, bool& answer) const;
    bool CanSave(GImageFormat format, bool& answer) const;
    bool HasEncodeOptions(GImageFormat format, bool& answer) const;
    bool CanStoreLayers(GImageFormat format, bool& answer) const;
    bool IsStreamLoader(GImageFormat format, bool& answer) const;

    // The encode options of every loader, one section per main extension.
    bool ReadOptions(GIniFile& ini);
    bool WriteOptions(GIniFile& ini) const;

    // The lower-cased part after the last "." of the name's last path element; empty without one.
    static GString GetFileExtension(const GString& fileName);

  private:
    // Keyed by id, so every walk goes in ascending id whatever the registration order.
    std::map<GImageFormat, std::unique_ptr<GImageLoader>> m_loaders;
    ImageFormatVector m_importFormats;
    ImageFormatVector m_exportFormats;
};

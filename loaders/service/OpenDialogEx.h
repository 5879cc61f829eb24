// The open dialog: the system's open dialog with the program's child template, whose hook shows the
// picture under the cursor (size, colour depth, resolution and file size, and a preview) and whose
// Browser button leaves the dialog for the picture browser at the folder shown. One runs at a time.
#pragma once
#include "GFileName.h"
#include "GString.h"
#include "Thumbnail.h"
#include "dialogs/filedialog.h"

#include <cstdint>
#include <vector>

class LoaderSrv;

class OpenDialogEx
{
  public:
    // Ids of the child template's controls.
    enum : int
    {
        IdInfoGroup = 112,
        IdPreview = 114,
        IdSizeLine = 115,
        IdShowPreview = 116,
        IdDepthLine = 117,
        IdResolutionLine = 118,
        IdBrowser = 120,
    };
    // The preview pixels' box, and the preview control's size around it.
    static constexpr int kPreviewBox = 170;
    static constexpr int kPreviewArea = 174;

    OpenDialogEx(LoaderSrv& srv, bool severalFiles, bool withBrowserButton);
    OpenDialogEx(const OpenDialogEx&) = delete;
    OpenDialogEx& operator=(const OpenDialogEx&) = delete;
    ~OpenDialogEx();

    void SetFilter(const GString& filterText);
    // 1-based.
    void SetFilterIndex(int index);
    // Runs the dialog in the program's current folder; true when files were chosen. browserPressed
    // tells whether the dialog was left through the Browser button (then the result is false).
    bool Execute(bool& browserPressed);
    std::vector<GFileName> GetFileNames() const;
    // The folder of the first chosen file, with its closing separator; empty when none was chosen.
    GFileName GetFolder() const;
    GFileName GetBrowserFolder() const { return m_browserFolder; }

    // Reads the file's information and, with preview on, its preview into the pixels; false (and
    // "not available") when its header cannot be read.
    bool ReadPreview(const GFileName& path);
    const Thumbnail& GetThumbnail() const { return m_thumbnail; }
    const GString& GetSizeLine() const { return m_sizeLine; }
    const GString& GetDepthLine() const { return m_depthLine; }
    const GString& GetResolutionLine() const { return m_resolutionLine; }
    bool GetPreviewOn() const { return m_previewOn; }
    // The preview pixel at (x, y) of the box, 0xAARRGGBB.
    uint32_t PreviewPixel(int x, int y) const;

    const OPENFILENAMEA& GetRecord() const { return m_ofn; }

  private:
    static UINT_PTR CALLBACK Hook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PreviewProc(HWND control, UINT msg, WPARAM wParam, LPARAM lParam);
    void Init(HWND hook);
    void PlaceBrowser(HWND hook) const;
    void UpdatePreview(HWND hook);
    void PaintPreview(HWND control, HDC dc) const;

    LoaderSrv& m_srv;
    OPENFILENAMEA m_ofn{};
    std::vector<char> m_file;
    GString m_filterText;
    std::vector<char> m_convertedFilter;
    GString m_title;
    GFileName m_initialDir;
    bool m_previewOn = true;
    bool m_severalFiles;
    bool m_withBrowserButton;
    bool m_browserPressed = false;
    GFileName m_browserFolder;
    Thumbnail m_thumbnail;
    GString m_sizeLine;
    GString m_depthLine;
    GString m_resolutionLine;
    HBITMAP m_section = nullptr;
    uint32_t* m_pixels = nullptr; // top-down rows of kPreviewBox pixels
    WNDPROC m_previewProc = nullptr;
};

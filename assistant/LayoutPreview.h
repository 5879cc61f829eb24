// The preview of a print layout: the printed page drawn into the layout window's paint box at a
// size that fits the window times a zoom, from the layout's printer-pixel data, so that it shows
// what the print run puts on paper: the page and its shadow, the header and footer, each picture
// with its text (the texts broken and placed on the printer, drawn smaller), the raster points,
// the margin frame and the selected picture's marks. Also the hit tests of the mouse and the
// inverting rubber band of a drag. Paint-box coordinates are those of the layout's preview page.
#pragma once
#include "wintypes.h"

#include <memory>

class PictureView;
class PrintLayout;
struct LayoutTextStyle;
struct PrintImgDef;

class LayoutPreview
{
  public:
    // A drag's mode: a grip (0 to 3, as the layout counts them), a move, or nothing.
    enum Drag
    {
        DragNone = -1,
        DragMove = 4,
    };
    // The tiles file pictures are drawn through.
    static constexpr int kTile = 128;

    explicit LayoutPreview(PrintLayout& layout);
    ~LayoutPreview();
    LayoutPreview(const LayoutPreview&) = delete;
    LayoutPreview& operator=(const LayoutPreview&) = delete;

    // Percent of the size at which the page fits: 25, 50, 100, 200 or 400.
    int GetZoom() const { return m_zoom; }
    // Doubling while below 400, halving while above 25, and back to 100; true when it changed.
    bool ZoomIn();
    bool ZoomOut();
    bool ZoomPage();

    // Draws what lies in the clip rectangle (paint-box pixels) on the paint box's device context.
    void Paint(HDC dc, const RECT& clip);

    // The last item whose preview rectangle holds the point; none.
    PrintImgDef* ItemAt(int x, int y) const;
    // The grip of the selected item under the point, or DragNone.
    int GripAt(int x, int y) const;

    // The rubber band of a drag: the dotted frame drawn inverting, so drawing it twice erases it.
    static void DrawRubberBand(HDC dc, const RECT& r);

    // The parts of the painting, public for the tests.
    void DrawBackground(HDC dc) const;
    // The header and footer, then each picture with its text.
    void DrawContents(HDC dc, const RECT& clip);
    void DrawFileItemPreview(HDC dc, const PrintImgDef& item, const RECT& clip) const;
    void DrawOpenPicture(HDC dc, const PrintImgDef& item, const RECT& clip);
    void DrawRasterDots(HDC dc, const RECT& clip) const;
    void DrawMarginFrame(HDC dc) const;
    void DrawSelectionMarks(HDC dc) const;
    // The steps of the raster in preview pixels, each doubled until at least 4; 0 when a step is 0.
    void RasterSteps(double& stepX, double& stepY) const;

  private:
    // One text of a style in the preview: lines broken on the printer, drawn in twips.
    void DrawPreviewText(HDC dc, const LayoutTextStyle& style, const char* text, const RECT& printerBounds,
                         const RECT& previewRect, bool footer, int startY) const;

    PrintLayout& m_layout;
    int m_zoom = 100;
    HBITMAP m_tile = nullptr;
    uint32_t* m_tilePixels = nullptr;
    std::unique_ptr<PictureView> m_view;
};

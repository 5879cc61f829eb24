// The layout of a print layout window: one page of the printer, the pictures placed on it with
// their texts, the header and footer, the settings, and the preview page that shows it. Every
// position is a printer pixel of the window's printer device context; millimetres and inches
// are converted with the printer's own dots per inch and truncated, never rounded. Without a
// printer device context every conversion gives 0.
#pragma once
#include "GString.h"
#include "LayoutSettings.h"
#include "PrintImgDef.h"
#include "wintypes.h"

#include <memory>
#include <vector>

class EditorFileDesc;
class FileDescBase;
namespace BV
{
class Picture;
}

class PrintLayout
{
  public:
    // The nine placements of the selected item, in the order of their menu.
    enum Placement
    {
        TopLeft,
        Top,
        TopRight,
        Left,
        Center,
        Right,
        BottomLeft,
        Bottom,
        BottomRight,
    };
    // The grips of a selected item.
    enum Grip
    {
        GripTopLeft = 0,
        GripTopRight = 1,
        GripBottomRight = 2,
        GripBottomLeft = 3,
    };
    // Nothing placed, sized or entered becomes narrower or lower than this.
    static constexpr int kMinSize = 8;

    PrintLayout();
    ~PrintLayout();
    PrintLayout(const PrintLayout&) = delete;
    PrintLayout& operator=(const PrintLayout&) = delete;

    LayoutSettings& Settings() { return m_settings; }
    const LayoutSettings& Settings() const { return m_settings; }
    GString headerText;
    GString footerText;

    // ---- The printer

    // The device context the layout works on (not owned; none without a printer).
    void SetPrinterDC(HDC dc) { m_printer = dc; }
    HDC GetPrinterDC() const { return m_printer; }
    // Takes pageWidth and pageHeight from the printer's printable area.
    void ReadPageSize();
    int GetPageWidth() const { return m_pageWidth; }
    int GetPageHeight() const { return m_pageHeight; }
    int GetDpiX() const;
    int GetDpiY() const;

    // ---- Units (vertical: the printer's vertical dots per inch, else the horizontal ones)

    double MmToPixels(double value, bool vertical) const;
    double PixelsToMm(double pixels, bool vertical) const;
    double InchToPixels(double value, bool vertical) const;
    double PixelsToInch(double pixels, bool vertical) const;
    double UnitToPixels(double value, int unit, bool vertical) const;
    double PixelsToUnit(double pixels, int unit, bool vertical) const;
    // The value in printer pixels, truncated toward zero.
    int Px(double value, int unit, bool vertical) const;
    // A value of one unit in the other: mm to inches times 1 / 25.4, inches to mm times 25.4.
    static double ConvertUnit(double value, int from, int to);

    // ---- Geometry

    // The page inside the margins.
    RECT GetPrintableRect() const;
    // The printable rectangle less the header's and the footer's blocks (each at most a third).
    RECT GetPictureArea() const;
    // Cuts each margin to a third of the page; true when one changed.
    bool LimitMargins();
    // The heights of the header's and footer's blocks and of an item's text, at printer
    // resolution with their styles' fonts.
    int HeaderBlockHeight() const;
    int FooterBlockHeight() const;
    int ItemTextHeight(const PrintImgDef& item) const;
    // A text of the style measured over the bounds on the printer (4 without a printer).
    int MeasureStyled(const LayoutTextStyle& style, const GString& text, const RECT& bounds) const;

    // ---- Items

    const std::vector<std::unique_ptr<PrintImgDef>>& Items() const { return m_items; }
    int IndexOf(const PrintImgDef* item) const;
    PrintImgDef* GetSelected() const { return m_selected; }
    void SetSelected(PrintImgDef* item) { m_selected = item; }

    // Items of a file list's entries at a point of the preview, appended and selected when asked;
    // none when the file cannot be read into memory or there is no picture.
    PrintImgDef* AddFileItem(const FileDescBase& desc, POINT previewPoint, bool select);
    PrintImgDef* AddOpenPictureItem(const EditorFileDesc& desc, POINT previewPoint, bool select);
    // The item of single-picture mode, at the top-left corner of the picture area, selected. A
    // picture without a usable resolution gets 72 x 72 dpi.
    PrintImgDef* AddSinglePicture(BV::Picture* picture);
    // The item leaves the list and is freed (the selection first when it is the item).
    void DeleteItem(PrintImgDef* item);
    void DeleteAllItems();

    // The item's natural size at the point (preview or page pixels), cut to the picture area,
    // shortened to its aspect ratio when it keeps it.
    void PlaceNewItem(PrintImgDef& item, POINT previewPoint);
    void PlaceNewItemAt(PrintImgDef& item, POINT pagePoint);
    void FitItemIntoCell(PrintImgDef& item, const RECT& cell) const;
    // The cell of the automatic arrangement for the list index.
    RECT CellOf(int index) const;
    void ArrangeAll();
    void Place(PrintImgDef& item, Placement placement) const;
    void ToScreenSize(PrintImgDef& item) const;
    void ToggleKeepAspect(PrintImgDef& item) const;
    // The rectangle moved by the mouse's movement in preview pixels, snapped to the raster when
    // raster alignment is on.
    RECT SnapMovedRect(const PrintImgDef& item, int dx, int dy) const;
    // The rectangle with the grip's corner at the preview point.
    RECT ResizeByGrip(const PrintImgDef& item, int grip, int x, int y) const;

    // ---- The position edits

    struct Position
    {
        double x = 0, y = 0, w = 0, h = 0;
    };
    Position GetPosition(const PrintImgDef& item, int unit) const;
    void SetXEntry(PrintImgDef& item, double value, int unit) const;
    void SetYEntry(PrintImgDef& item, double value, int unit) const;
    void SetWidthEntry(PrintImgDef& item, double value, int unit) const;
    void SetHeightEntry(PrintImgDef& item, double value, int unit) const;

    // ---- Unit changes of the groups: the stored values are converted

    void ChangeRasterUnit(int unit);
    void ChangeBorderUnit(int unit);
    void ChangeOrderUnit(int unit);

    // ---- The preview page

    struct PreviewPage
    {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
    };
    struct Scroll
    {
        int horzRange = 0, horzPos = 0, vertRange = 0, vertPos = 0;
    };
    // The page fitted into the client rectangle at the zoom (percent); pageWidth and pageHeight
    // are read and the margins limited first. Also gives the scroll ranges.
    Scroll ComputePreviewPage(const RECT& client, int zoom);
    Scroll UpdatePreviewScroll(const RECT& client);
    const PreviewPage& GetPreviewPage() const { return m_preview; }
    void SetPreviewPage(const PreviewPage& page) { m_preview = page; }
    // Printer pixels to paint-box pixels, each axis with its own factor, and back with the
    // horizontal factor for both.
    RECT PrinterToPreview(const RECT& r) const;
    RECT PreviewToPrinter(const RECT& r) const;
    POINT PreviewPointToPrinter(POINT p) const;
    // Printer pixels per preview pixel across; 0 without a preview page.
    double PreviewFactor() const;

  private:
    // The rectangle of a new item of the natural size at the page point.
    void PlaceAt(PrintImgDef& item, POINT pagePoint, double naturalWidth, double naturalHeight);
    PrintImgDef* Append(std::unique_ptr<PrintImgDef> item, POINT previewPoint, bool select);

    LayoutSettings m_settings;
    HDC m_printer = nullptr;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    std::vector<std::unique_ptr<PrintImgDef>> m_items;
    PrintImgDef* m_selected = nullptr;
    PreviewPage m_preview;
};

// The print layout window: the file list with thumbnails on the left, the zoomable preview of the
// printed page in the middle, the tool bar on top and the tabs of settings below. Pictures come
// from the list by drag and drop or by the automatic arrangement; in the preview they are
// selected, moved, resized and placed with the mouse and a popup menu; "Print" prints the one
// page. The main window, the image browser and the "-p" request open it, each modally. The printer
// chosen in one layout window stays chosen for every later one in this run.
#pragma once
#include "GString.h"
#include "LayoutPreview.h"
#include "PrintLayout.h"
#include "ResizeSkinForm.h"

#include <functional>
#include <memory>
#include <vector>

class GcButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TFileListView;
class TFloatEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TMenuItem;
class TPageControl;
class TPaintBox;
class TPanel;
class TPopupMenu;
class TProgressDialog;
class TScrollBox;
class TSpeedButton;
class TTabSheet;
class TTrackBar;
namespace BV
{
class Picture;
}

class TLayoutPrint : public ResizeSkinForm
{
  public:
    // Builds the window, reads the settings and takes the printer's device context.
    explicit TLayoutPrint(TComponent* owner);
    // Writes the settings and frees the items and the printer's device context.
    ~TLayoutPrint() override;
    AnsiString ClassName() const override { return "TLayoutPrint"; }

    // ---- What the openers set before the window shows

    // Single-picture mode with the picture to print, made an item when the window shows.
    void SetSinglePicture(BV::Picture* picture);
    bool IsSinglePictureMode() const { return m_singlePicture; }
    // The pictures open in the program are listed when the window shows unless this is cleared.
    void SetAddOpenPictures(bool value) { m_addOpenPictures = value; }
    // Adds files to the list by path (one batch, sorted, then scrolled 16 pixels sideways).
    void AddFilesToList(const std::vector<GString>& paths);

    // ---- Operations of the window

    PrintLayout& Layout() { return m_layout; }
    LayoutPreview& Preview() { return *m_preview; }
    void SelectItem(PrintImgDef* item);
    void ArrangeSelected();
    void AddPicturesFromSelector();
    void ComputePreviewPage();
    void UpdatePreviewScroll();
    void UpdatePositionEdits();
    void UpdateRasterControls();
    void UpdateMarginControls();
    void UpdateOrderControls();
    // The print run of the layout on the window's printer.
    void OnPrintClick(GcButton* button = nullptr);
    void PrinterSetup(GcButton* button = nullptr);
    void OnCloseClick(GcButton* button = nullptr);
    void OnArrangeClick(GcButton* button = nullptr);
    void AddButtonClick(GcButton* button = nullptr);
    // "New arrangement" and the tool bar's arrange button: every item into the arrangement.
    void Order2ButtonClick(GcButton* button = nullptr);
    void ChooseSubFont(GcButton* button = nullptr);
    void ChooseHeaderFont(GcButton* button = nullptr);
    void ChooseFooterFont(GcButton* button = nullptr);
    void ShowPlaceholderMenu(GcButton* button = nullptr);
    // The preview's rectangle of an item moved or resized by the mouse, and the window updated.
    void MoveItem(PrintImgDef& item, int dx, int dy);
    void ResizeItem(PrintImgDef& item, int grip, int x, int y);

    // ---- Handlers

    void FormShow(TObject* sender);
    void FormClose(TObject* sender);
    void FormKeyDown(TObject* sender, WORD& key);
    void PreviewBoxPaint(TObject* sender);
    void PreviewBoxMouseDown(TObject* sender, int button, int x, int y);
    void PreviewBoxMouseMove(TObject* sender, bool leftDown, int x, int y);
    void PreviewBoxMouseUp(TObject* sender, int button, int x, int y);
    void PreviewBoxDragDrop(TObject* sender, TObject* source, int x, int y);
    void ZoomInButtonClick(TObject* sender);
    void ZoomOutButtonClick(TObject* sender);
    void PageSizeButtonClick(TObject* sender);
    void RemoveItemClick(TObject* sender);
    void CenterItemClick(TObject* sender);
    void PageSizeItemClick(TObject* sender);
    void KeepAspectItemClick(TObject* sender);
    void ImgNameItemClick(TObject* sender);
    void PopupMenuPopup(TObject* sender);

    // The chosen printer of this run (the print dialog's blocks), shared by every layout window.
    static HGLOBAL ChosenDevMode();
    static HGLOBAL ChosenDevNames();
    // Forgets the chosen printer (the tests start each from the default printer).
    static void ForgetChosenPrinter();
    // Whether the system knows any printer.
    static bool HasPrinter();
    // A warning shown to the user; a message box unless replaced (the tests record it).
    std::function<void(const GString& text)> Warn;
    // The font dialog of a style; the system's unless replaced. True on OK.
    std::function<bool(LOGFONTA& font, COLORREF& color)> ChooseFontOf;
    // The image selector; runs it modally unless replaced, giving the chosen paths and the folder.
    std::function<bool(const GString& folder, std::vector<GString>& paths, GString& newFolder)>
        SelectPictures;

    // ---- Controls, by the names the window's handlers use

    TPanel* ToolBar = nullptr;
    std::unique_ptr<GcButton> PrintButton;
    std::unique_ptr<GcButton> SetupButton;
    std::unique_ptr<GcButton> CloseButton;
    TSpeedButton* OrderButton = nullptr;
    TSpeedButton* AlignButton = nullptr;
    TSpeedButton* PageSizeButton = nullptr;
    TSpeedButton* ZoomInButton = nullptr;
    TSpeedButton* ZoomOutButton = nullptr;
    TPanel* LeftPanel = nullptr;
    TFileListView* ThumbView = nullptr;
    TPanel* LeftButtonPanel = nullptr;
    std::unique_ptr<GcButton> ArrangeButton;
    std::unique_ptr<GcButton> AddButton;
    TScrollBox* PreviewScrollBox = nullptr;
    TPaintBox* PreviewArea = nullptr;
    TPanel* BottomPanel = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* ImageSheet = nullptr;
    TTabSheet* TextSheet = nullptr;
    TTabSheet* SettingsSheet = nullptr;
    TTabSheet* OrderSheet = nullptr;
    TGroupBox* PositionGroup = nullptr;
    TLabel* PositionLabels[4] = {};
    TFloatEdit* XPosEdit = nullptr;
    TFloatEdit* YPosEdit = nullptr;
    TFloatEdit* WidthEdit = nullptr;
    TFloatEdit* HeightEdit = nullptr;
    TComboBox* UnitBox = nullptr;
    TGroupBox* ImgTextGroup = nullptr;
    TMemo* ImgTextEdit = nullptr;
    std::unique_ptr<GcButton> SubFontButton;
    std::unique_ptr<GcButton> TagButton;
    TSpeedButton* UAlign[3] = {};
    TGroupBox* HeaderFooterGroup = nullptr;
    TEdit* HeaderEdit = nullptr;
    TEdit* FooterEdit = nullptr;
    std::unique_ptr<GcButton> HeaderFontButton;
    std::unique_ptr<GcButton> FooterFontButton;
    TSpeedButton* HAlign[3] = {};
    TSpeedButton* FAlign[3] = {};
    TGroupBox* DefaultTextGroup = nullptr;
    TMemo* DefaultImgText = nullptr;
    TFloatEdit* RasterWidthEdit = nullptr;
    TFloatEdit* RasterHeightEdit = nullptr;
    TComboBox* RasterUnitBox = nullptr;
    TCheckBox* RasterAlignBox = nullptr;
    TCheckBox* RasterShowBox = nullptr;
    TFloatEdit* BorderEdits[4] = {}; // left, top, right, bottom
    TComboBox* BorderUnitBox = nullptr;
    TTrackBar* LineBar = nullptr;
    TTrackBar* ColumnBar = nullptr;
    TLabel* LineCount = nullptr;
    TLabel* ColumnCount = nullptr;
    TFloatEdit* OrderHorzEdit = nullptr;
    TFloatEdit* OrderVertEdit = nullptr;
    TComboBox* OrderUnitBox = nullptr;
    std::unique_ptr<GcButton> Order2Button;
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* RemoveItem = nullptr;
    TMenuItem* PlacementItem = nullptr;
    TMenuItem* PlacementItems[9] = {};
    TMenuItem* PageSizeItem = nullptr;
    TMenuItem* KeepAspectItem = nullptr;
    TPopupMenu* ThumbPopup = nullptr;
    TMenuItem* AddImgItem = nullptr;
    TPopupMenu* ImgPopupMenu = nullptr;

  private:
    void BuildToolBar();
    void BuildLeftPanel();
    void BuildPreview();
    void BuildBottomPanel();
    void BuildMenus();
    void ReadSettings();
    void WriteSettings();
    // The printer's device context: from the chosen printer, else the default one.
    HDC GetPrinterDC();
    void SetPrinterDC(HDC dc);
    void UpdateAlignButtons();
    void EnableItemControls();
    void InvalidatePreview();
    // The scroll ranges and positions of the preview, and the paint box as large as the range.
    void ApplyScroll(const PrintLayout::Scroll& scroll);
    // The scroll box's client rectangle, without its scroll bars.
    RECT PreviewClient() const;
    void SetRasterAlign(bool value);
    // The preview rectangle of an item, grown by 4 pixels, invalidated.
    void InvalidateItem(const PrintImgDef* item);
    bool ChooseStyleFont(LayoutTextStyle& style);

    PrintLayout m_layout;
    std::unique_ptr<LayoutPreview> m_preview;
    HDC m_printerDC = nullptr;
    bool m_singlePicture = false;
    bool m_addOpenPictures = true;
    BV::Picture* m_pendingPicture = nullptr;
    DWORD m_printDialogFlags = 0;
    // The drag in the preview: its mode, start point and the rubber band on the screen.
    int m_dragMode = LayoutPreview::DragNone;
    POINT m_dragStart{0, 0};
    bool m_bandShown = false;
    RECT m_band{0, 0, 0, 0};
    // Set while the window fills its controls, so their change events change nothing.
    bool m_updating = false;
    bool m_applyingScroll = false;
};

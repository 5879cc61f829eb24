/*
 * Builds the print layout window and connects its controls to a PrintLayout, which does the
 * geometry and owns the placed pictures. Control events change the layout or its settings and
 * mostly invalidate the preview, which a LayoutPreview paints. In the other direction the Update
 * methods fill the controls from the layout, with m_updating set so that the guarded handlers do
 * not write the values back. Showing the window and zooming recompute page, margins and scroll
 * ranges, which needs a printer device context. The settings are read in the constructor and
 * written in the destructor, while the placed pictures last only until the window closes.
 */
#include "TLayoutPrint.h"

#include "AddOpenPicturesToView.h"
#include "EditorFileDesc.h"
#include "FileDesc.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GIniFile.h"
#include "GSkin.h"
#include "GTmpWaitCursor.h"
#include "GcButton.h"
#include "LayoutText.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "SkinSrv.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TCustomEdit.h"
#include "TEdit.h"
#include "TFileListView.h"
#include "TFloatEdit.h"
#include "TGroupBox.h"
#include "TImageSelector.h"
#include "TLabel.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TMemo.h"
#include "TMenuItem.h"
#include "TPageControl.h"
#include "TPaintBox.h"
#include "TPanel.h"
#include "TPopupMenu.h"
#include "TProgressDialog.h"
#include "TScrollBox.h"
#include "TSpeedButton.h"
#include "TStrings.h"
#include "TTabSheet.h"
#include "TTrackBar.h"
#include "windows.h"

#include <algorithm>
#include <cmath>

namespace
{

// Texts of the window.
constexpr int kCaption = 51204;
constexpr int kPrint = 49401;
constexpr int kSetup = 51205;
constexpr int kClose = 49989;
constexpr int kAutoArrange = 51206;
constexpr int kAlignRaster = 51207;
constexpr int kPageSize = 51208;
constexpr int kZoomIn = 49230;
constexpr int kZoomOut = 49231;
constexpr int kArrange = 49227;
constexpr int kArrangeSelected = 51210;
constexpr int kAdd = 49572;
constexpr int kAddPictures = 51211;
constexpr int kCurrentImage = 51212;
constexpr int kText = 51213;
constexpr int kSettings = 49217;
constexpr int kArrangement = 51214;
constexpr int kPosition = 49908;
constexpr int kUnits = 51216;
constexpr int kFont = 49992;
constexpr int kInsertInfo = 51217;
constexpr int kHeaderFooter = 51218;
constexpr int kHeader = 51219;
constexpr int kFooter = 51220;
constexpr int kDefaultText = 51221;
constexpr int kRasterSize = 51222;
constexpr int kWidth = 49341;
constexpr int kHeight = 49579;
constexpr int kShowRaster = 51223;
constexpr int kMargins = 51224;
// In the order left, top, right, bottom, which the values arrays in BuildBottomPanel and
// UpdateMarginControls repeat. Changing the order in one place puts a margin under the wrong
// label.
constexpr int kMarginTexts[4] = {49688, 49813, 49942, 50116};
constexpr int kAutomatic = 51226;
constexpr int kLines = 51227;
constexpr int kColumns = 51228;
constexpr int kDistance = 49187;
constexpr int kHorizontal = 49582;
constexpr int kVertical = 50144;
constexpr int kNewArrangement = 51229;
constexpr int kRemove = 49464;
constexpr int kPlacement = 51243;
// Indexed by PrintLayout::Placement, from TopLeft to BottomRight. BuildMenus stores the index as
// the menu item's tag and CenterItemClick casts the tag back, so the order has to follow the
// enumeration.
constexpr int kPlacements[9] = {51234, 51235, 51236, 51237, 50214, 51238, 51239, 51240, 51241};
constexpr int kToScreenSize = 51242;
constexpr int kKeepAspect = 50011;
constexpr int kPlaceholderTexts[6] = {51230, 51231, 49318, 51232, 49242, 51233};
// Parallel to kPlaceholderTexts: the menu entry showing the text of index i has i as its tag, and
// ImgNameItemClick inserts the placeholder with that index.
const char* const kPlaceholders[6] = {"<name>",       "<path>",       "<size>",
                                      "<colordepth>", "<resolution>", "<description>"};
const char* const kRecentSection = "RecentFiles";
const char* const kPathKey = "PrintLayoutPath";

GString Str(int id)
{
    return LoadRStrGString(id);
}

// The T controls filled below mostly take AnsiString, whereas the layout and the GcButton captions
// work with GString. This function and the next convert between the two.
AnsiString A(const GString& text)
{
    return AnsiString(text.GetData());
}

GString G(const AnsiString& text)
{
    return GString(text.c_str());
}

// The size is the width of a panel docked left or right and the height of one docked at the top or
// bottom. With another alignment it is ignored.
TPanel* MakePanel(TComponent* owner, TWinControl* parent, TAlign align, int size)
{
    auto* panel = new TPanel(owner);
    panel->SetParent(parent);
    panel->SetBevelOuter(bvNone);
    panel->SetBevelInner(bvNone);
    panel->SetAlign(align);
    if (align == alLeft || align == alRight)
        panel->SetWidth(size);
    else if (align == alTop || align == alBottom)
        panel->SetHeight(size);
    return panel;
}

// These buttons get no owner component, so the returned unique_ptr is what keeps them alive. The
// picture is optional: a null snippet name gives a plain button, and so does a missing skin
// service, icon skin or snippet, without an error.
std::unique_ptr<GcButton> MakeButton(TWinControl* parent, int left, int top, int width, const GString& text,
                                     const char* snippet)
{
    auto button = std::make_unique<GcButton>(nullptr);
    button->SetParentWindow(parent);
    button->SetBounds(left, top, width, 25);
    button->SetCaption(text);
    if (snippet)
        if (SkinSrv* skins = SkinSrv::GetInstance())
            if (GSkin* icons = skins->GetIconsSkin())
                if (GBitmap* picture = icons->GetSnippet(snippet))
                    button->SetGlyph(picture);
    button->Show();
    return button;
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, int left, int top, const GString& text)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(A(text));
    return label;
}

TFloatEdit* MakeFloatEdit(TComponent* owner, TWinControl* parent, int left, int top, int width)
{
    auto* edit = new TFloatEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

// A single resource text holds all the unit names, with the line breaks escaped; once these are
// real line breaks, SetText makes one list entry of each line. The index of an entry is the unit
// number that goes to the layout and into the settings, so the order of the names in the resource
// matters.
TComboBox* MakeUnitBox(TComponent* owner, TWinControl* parent, int left, int top)
{
    auto* box = new TComboBox(owner);
    box->SetParent(parent);
    box->SetBounds(left, top, 89, 21);
    box->SetStyle(csDropDownList);
    GString units = Str(kUnits);
    units.UnescapeNewlines();
    box->GetItems()->SetText(A(units));
    box->SetItemIndex(0);
    return box;
}

TGroupBox* MakeGroup(TComponent* owner, TWinControl* parent, int left, int top, int width, int height,
                     const GString& text)
{
    auto* group = new TGroupBox(owner);
    group->SetParent(parent);
    group->SetBounds(left, top, width, height);
    group->SetCaption(A(text));
    return group;
}

// The little pictures of the speed buttons, drawn here: the commands' own shapes.
enum class Glyph
{
    Arrange,
    Raster,
    Page,
    ZoomIn,
    ZoomOut,
    AlignLeft,
    AlignCenter,
    AlignRight,
};

// Returns a new 16 x 16 bitmap that the caller has to delete; MakeSpeedButton does so through a
// unique_ptr.
TBitmap* MakeGlyph(Glyph kind)
{
    auto* bitmap = new TBitmap();
    bitmap->SetSize(16, 16);
    HDC dc = bitmap->GetCanvas()->GetHandle();
    const RECT all{0, 0, 16, 16};
    // The system colour brush and the stock pen and brush selected next are shared objects, so
    // none of them is deleted here. The pen and brush that were in the device context before are
    // selected again at the end, as the context belongs to the bitmap's canvas.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &all, face);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const auto line = [dc](int x0, int y0, int x1, int y1)
    {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    };
    switch (kind)
    {
    case Glyph::Arrange:
        // Rectangle leaves out its right and bottom edge, so a square from 1 to 7 covers the
        // pixels 1 to 6 and one from 9 to 15 the pixels 9 to 14, with a gap of two pixels between
        // them.
        for (int y : {1, 9})
            for (int x : {1, 9})
                Rectangle(dc, x, y, x + 6, y + 6);
        break;
    case Glyph::Raster:
        for (int y = 2; y < 16; y += 4)
            for (int x = 2; x < 16; x += 4)
                SetPixel(dc, x, y, RGB(0, 0, 0));
        Rectangle(dc, 5, 5, 12, 12);
        break;
    case Glyph::Page:
        Rectangle(dc, 3, 1, 13, 15);
        line(5, 4, 11, 4);
        line(5, 7, 11, 7);
        break;
    case Glyph::ZoomIn:
    case Glyph::ZoomOut:
        // Both zoom pictures share the lens, a handle of two lines and the horizontal bar. The
        // vertical bar added for ZoomIn turns the minus into a plus.
        Ellipse(dc, 1, 1, 11, 11);
        line(9, 9, 15, 15);
        line(10, 9, 15, 14);
        line(3, 6, 9, 6);
        if (kind == Glyph::ZoomIn)
            line(6, 3, 6, 9);
        break;
    case Glyph::AlignLeft:
    case Glyph::AlignCenter:
    case Glyph::AlignRight:
        for (int i = 0; i < 5; ++i)
        {
            // Five text lines at y 2, 5, 8, 11 and 14, alternately 13 and 8 pixels long. A short
            // line starts at x 1 when aligned left, at 15 - 8 = 7 when aligned right and at (16 -
            // 8) / 2 = 4 when centred.
            const int w = i % 2 ? 8 : 13;
            const int x = kind == Glyph::AlignLeft ? 1 : kind == Glyph::AlignRight ? 15 - w : (16 - w) / 2;
            line(x, 2 + i * 3, x + w, 2 + i * 3);
        }
        break;
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    return bitmap;
}

TSpeedButton* MakeSpeedButton(TComponent* owner, TWinControl* parent, int left, int top, Glyph glyph,
                              const GString& hint)
{
    auto* button = new TSpeedButton(owner);
    button->SetParent(parent);
    button->SetBounds(left, top, 25, 25);
    std::unique_ptr<TBitmap> picture(MakeGlyph(glyph));
    button->SetGlyph(picture.get());
    button->SetFlat(true);
    // The alignment buttons pass an empty hint and so show none.
    if (!hint.IsEmpty())
    {
        button->SetHint(A(hint));
        button->SetShowHint(true);
    }
    return button;
}

// The owner and the place in the menu are separate: the nine placement entries are owned by the
// popup menu but are added below PlacementItem, which makes them its submenu.
TMenuItem* MakeMenuItem(TComponent* owner, TMenuItem* parent, const GString& text)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(A(text));
    parent->Add(item);
    return item;
}

} // namespace

// ---- Construction

TLayoutPrint::TLayoutPrint(TComponent* owner) : ResizeSkinForm(owner)
{
    SetColor(clAppWorkSpace);
    HandleNeeded();
    SetCaption(Str(kCaption));
    SetClientWidth(713);
    SetClientHeight(567);
    GetConstraints()->SetMinWidth(640);
    GetConstraints()->SetMinHeight(480);
    SetKeyPreview(true);

    m_preview = std::make_unique<LayoutPreview>(m_layout);
    // BuildMenus has to come after BuildLeftPanel, because it gives ThumbView its popup menu.
    // BuildBottomPanel runs before BuildPreview, so handlers made there can run while there is no
    // paint box yet; InvalidatePreview tests for that.
    BuildToolBar();
    BuildBottomPanel();
    BuildLeftPanel();
    BuildPreview();
    BuildMenus();

    Warn = [](const GString& text) { ShowMessageBox(text, MsgButtonsOk, MsgIconWarning, false, GString()); };
    // Held as a function member, so the dialog can be replaced by another source of paths. Paths
    // are delivered only when the selector returns 1, but the folder is handed back in either
    // case, so the folder reached before cancelling is remembered too.
    SelectPictures = [this](const GString& folder, std::vector<GString>& paths, GString& newFolder)
    {
        TImageSelector selector(this, A(folder));
        const bool ok = selector.RunModal() == 1;
        if (ok)
            for (int i = 0; i < selector.ImageView->GetAlbum().GetCount(); ++i)
                paths.push_back(selector.ImageView->GetAlbum().GetPath(i));
        newFolder = G(selector.GetFolder());
        return ok;
    };

    // The settings have to be read before the Update calls, which copy them into the controls. The
    // header and footer texts are set to empty here instead: they are fields of the layout and are
    // not restored from the settings.
    ReadSettings();
    UpdateRasterControls();
    UpdateMarginControls();
    UpdateOrderControls();
    UpdateAlignButtons();
    HeaderEdit->SetText("");
    FooterEdit->SetText("");
    EnableItemControls();
    SetPrinterDC(GetPrinterDC());

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction&) { FormClose(sender); };
    OnKeyDown = [this](TObject* sender, WORD& key, TShiftState) { FormKeyDown(sender, key); };
}

TLayoutPrint::~TLayoutPrint()
{
    WriteSettings();
    m_layout.DeleteAllItems();
    // The layout does not own the device context. It lets go of the handle before DeleteDC
    // destroys it, so that it is not left holding a dead one.
    m_layout.SetPrinterDC(nullptr);
    if (m_printerDC)
        DeleteDC(m_printerDC);
    // The buttons have no owner component that would free them. They are released here, while the
    // panels they were placed on still exist.
    for (auto* b : {&PrintButton, &SetupButton, &CloseButton, &ArrangeButton, &AddButton, &SubFontButton,
                    &TagButton, &HeaderFontButton, &FooterFontButton, &Order2Button})
        b->reset();
}

void TLayoutPrint::BuildToolBar()
{
    ToolBar = MakePanel(this, this, alTop, 33);
    PrintButton = MakeButton(ToolBar, 4, 2, 117, Str(kPrint), "Printer");
    PrintButton->SetOnClick(new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::OnPrintClick));
    SetupButton = MakeButton(ToolBar, 124, 2, 117, Str(kSetup), "Tool");
    SetupButton->SetOnClick(new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::PrinterSetup));
    OrderButton = MakeSpeedButton(this, ToolBar, 250, 2, Glyph::Arrange, Str(kAutoArrange));
    // The same command as Order2Button on the arrangement page. Order2ButtonClick does not use its
    // argument, so a null pointer will do.
    OrderButton->OnClick = [this](TObject*) { Order2ButtonClick(nullptr); };
    AlignButton = MakeSpeedButton(this, ToolBar, 276, 2, Glyph::Raster, Str(kAlignRaster));
    // A speed button stays down only when it belongs to a group. It is the only one in group 1, so
    // it also needs AllowAllUp; otherwise a second click could not release it. SetRasterAlign
    // keeps it in step with RasterAlignBox.
    AlignButton->SetGroupIndex(1);
    AlignButton->SetAllowAllUp(true);
    AlignButton->OnClick = [this](TObject*) { SetRasterAlign(AlignButton->GetDown()); };
    PageSizeButton = MakeSpeedButton(this, ToolBar, 310, 2, Glyph::Page, Str(kPageSize));
    PageSizeButton->OnClick = [this](TObject* sender) { PageSizeButtonClick(sender); };
    ZoomInButton = MakeSpeedButton(this, ToolBar, 336, 2, Glyph::ZoomIn, Str(kZoomIn));
    ZoomInButton->OnClick = [this](TObject* sender) { ZoomInButtonClick(sender); };
    ZoomOutButton = MakeSpeedButton(this, ToolBar, 362, 2, Glyph::ZoomOut, Str(kZoomOut));
    ZoomOutButton->OnClick = [this](TObject* sender) { ZoomOutButtonClick(sender); };
    CloseButton = MakeButton(ToolBar, 410, 2, 81, Str(kClose), "Exit");
    CloseButton->SetOnClick(new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::OnCloseClick));
}

void TLayoutPrint::BuildLeftPanel()
{
    LeftPanel = MakePanel(this, this, alLeft, 137);
    LeftButtonPanel = MakePanel(this, LeftPanel, alBottom, 65);
    ArrangeButton = MakeButton(LeftButtonPanel, 8, 4, 113, Str(kArrange), "ArrowsRight");
    ArrangeButton->SetHint(Str(kArrangeSelected));
    ArrangeButton->SetOnClick(
        new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::OnArrangeClick));
    ArrangeButton->SetEnabled(false);
    AddButton = MakeButton(LeftButtonPanel, 8, 34, 113, Str(kAdd) + "...", "Picture");
    AddButton->SetHint(Str(kAddPictures));
    AddButton->SetOnClick(new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::AddButtonClick));

    ThumbView = new TFileListView(this);
    ThumbView->SetParent(LeftPanel);
    ThumbView->SetAlign(alClient);
    ThumbView->SetThumbWidth(76);
    ThumbView->SetThumbHeight(62);
    ThumbView->SetThumbBorder(4);
    ThumbView->SetTypeFilter(TFileListView::tfPictures | TFileListView::tfHidden);
    ThumbView->SetMultiSelect(true);
    ThumbView->SetHideSelection(false);
    ThumbView->SetReadOnly(true);
    // The list starts a drag by itself when an entry is pulled; the drop is handled by the
    // preview's PreviewBoxDragDrop.
    ThumbView->SetDragMode(dmAutomatic);
    ThumbView->SetSortCat(scrName);
    ThumbView->SetSortForward(false);
    ThumbView->SetItemArrangement(arDefault);
    // One width for each column kind, in the order of the enumeration. A kind added without a
    // width here would get 0.
    const int widths[TFileListView::kColumnKinds] = {160, 80, 120, 90, 120, 200};
    for (int kind = 0; kind < TFileListView::kColumnKinds; ++kind)
    {
        ThumbView->SetColumnWidthOf(TFileListView::ColumnKind(kind), widths[kind]);
        if (kind > 0)
            ThumbView->SetColumnVisible(TFileListView::ColumnKind(kind), true);
    }
    ThumbView->SetViewStyle(vsIcon);
    ThumbView->CreateDesc = NewFileDesc;
    ThumbView->InitColumns();
    ThumbView->SetUseAlbum(true);
    ThumbView->SetThumbnailView(true);
    ThumbView->OnChange = [this](TObject*, TListItem*, TItemChange)
    { ArrangeButton->SetEnabled(ThumbView->GetSelCount() > 0); };
    // The list refuses drops, its own entries included; PreviewArea is the target that accepts
    // them.
    ThumbView->OnDragOver = [](TObject*, TObject*, int, int, TDragState, bool& accept) { accept = false; };
}

void TLayoutPrint::BuildPreview()
{
    PreviewScrollBox = new TScrollBox(this);
    PreviewScrollBox->SetParent(this);
    PreviewScrollBox->SetAlign(alClient);
    // ApplyScroll sets the ranges that the layout has computed, so the box must not work out
    // ranges of its own from its child controls.
    PreviewScrollBox->SetAutoScroll(false);
    PreviewScrollBox->SetColor(clAppWorkSpace);
    PreviewScrollBox->OnResize = [this](TObject*) { UpdatePreviewScroll(); };
    PreviewArea = new TPaintBox(this);
    PreviewArea->SetParent(PreviewScrollBox);
    PreviewArea->SetBounds(0, 0, 100, 100);
    PreviewArea->OnPaint = [this](TObject* sender) { PreviewBoxPaint(sender); };
    PreviewArea->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState, int x, int y)
    { PreviewBoxMouseDown(sender, int(button), x, y); };
    PreviewArea->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y)
    { PreviewBoxMouseMove(sender, shift.Contains(ssLeft), x, y); };
    PreviewArea->OnMouseUp = [this](TObject* sender, TMouseButton button, TShiftState, int x, int y)
    { PreviewBoxMouseUp(sender, int(button), x, y); };
    // Only entries dragged from ThumbView are accepted. PreviewBoxDragDrop tests the source again
    // before it uses the list's selection.
    PreviewArea->OnDragOver = [this](TObject*, TObject* source, int, int, TDragState, bool& accept)
    { accept = source == ThumbView; };
    PreviewArea->OnDragDrop = [this](TObject* sender, TObject* source, int x, int y)
    { PreviewBoxDragDrop(sender, source, x, y); };
}

void TLayoutPrint::BuildBottomPanel()
{
    BottomPanel = MakePanel(this, this, alBottom, 107);
    PageControl1 = new TPageControl(this);
    PageControl1->SetParent(BottomPanel);
    PageControl1->SetAlign(alClient);
    const auto sheet = [this](int text)
    {
        auto* page = new TTabSheet(this);
        page->SetPageControl(PageControl1);
        page->SetCaption(LoadRStr(text));
        return page;
    };
    ImageSheet = sheet(kCurrentImage);
    TextSheet = sheet(kText);
    SettingsSheet = sheet(kSettings);
    OrderSheet = sheet(kArrangement);
    PageControl1->SetActivePage(ImageSheet);

    // "Current image": the position and size of the selected picture, and its text.
    PositionGroup = MakeGroup(this, ImageSheet, 4, 0, 262, 76, Str(kPosition));
    const char* const labels[4] = {"X:", "Y:", "W:", "H:"};
    // Pointers to the members, so that one loop can create all four edits.
    TFloatEdit** edits[4] = {&XPosEdit, &YPosEdit, &WidthEdit, &HeightEdit};
    for (int i = 0; i < 4; ++i)
    {
        // X and Y form the first column, W and H the second. For H, i = 3 gives column 1 and row
        // 1, so the label goes to 82, 46 and the edit to 100, 42. Positions may be negative, as a
        // picture can begin outside the page's origin; sizes start at 0.
        const int column = i < 2 ? 0 : 1;
        const int row = i % 2;
        PositionLabels[i] = MakeLabel(this, PositionGroup, 8 + column * 74, 20 + row * 26, labels[i]);
        *edits[i] = MakeFloatEdit(this, PositionGroup, 26 + column * 74, 16 + row * 26, 50);
        (*edits[i])->SetMin(i < 2 ? -9999.f : 0.f);
        (*edits[i])->SetMax(9999.f);
    }
    XPosEdit->OnChange = [this](TObject*)
    {
        if (PrintImgDef* item = m_layout.GetSelected())
        {
            m_layout.SetXEntry(*item, XPosEdit->GetPosition(), UnitBox->GetItemIndex());
            InvalidatePreview();
        }
    };
    YPosEdit->OnChange = [this](TObject*)
    {
        if (PrintImgDef* item = m_layout.GetSelected())
        {
            m_layout.SetYEntry(*item, YPosEdit->GetPosition(), UnitBox->GetItemIndex());
            InvalidatePreview();
        }
    };
    WidthEdit->OnChange = [this](TObject*)
    {
        if (PrintImgDef* item = m_layout.GetSelected())
        {
            // The layout can store a size other than the one typed, since nothing entered gets
            // smaller than kMinSize pixels. For that reason all four fields are read back
            // afterwards, which the X and Y handlers do not do.
            m_layout.SetWidthEntry(*item, WidthEdit->GetPosition(), UnitBox->GetItemIndex());
            UpdatePositionEdits();
            InvalidatePreview();
        }
    };
    HeightEdit->OnChange = [this](TObject*)
    {
        if (PrintImgDef* item = m_layout.GetSelected())
        {
            m_layout.SetHeightEntry(*item, HeightEdit->GetPosition(), UnitBox->GetItemIndex());
            UpdatePositionEdits();
            InvalidatePreview();
        }
    };
    UnitBox = MakeUnitBox(this, PositionGroup, 160, 16);
    UnitBox->SetWidth(94);
    // This unit concerns the display only: the item's rectangle stays in printer pixels and is
    // shown again in the chosen unit. The unit boxes of raster, margins and arrangement convert
    // stored values instead.
    UnitBox->OnChange = [this](TObject*) { UpdatePositionEdits(); };

    ImgTextGroup = MakeGroup(this, ImageSheet, 270, 0, 400, 76, Str(kText));
    ImgTextEdit = new TMemo(this);
    ImgTextEdit->SetParent(ImgTextGroup);
    ImgTextEdit->SetBounds(8, 16, 232, 52);
    ImgTextEdit->SetWordWrap(false);
    ImgTextEdit->OnChange = [this](TObject*)
    {
        // SelectItem fills this memo with m_updating set. Without the test, merely selecting a
        // picture would store its text again and expand it once more.
        if (m_updating)
            return;
        if (PrintImgDef* item = m_layout.GetSelected())
        {
            // The template with its placeholders is what gets stored. ExpandItemText receives
            // nothing but the item, so the new template has to be in it before the call.
            item->textTemplate = G(ImgTextEdit->GetText());
            ExpandItemText(*item);
            InvalidatePreview();
        }
    };
    SubFontButton = MakeButton(ImgTextGroup, 248, 16, 65, Str(kFont) + "...", nullptr);
    SubFontButton->SetOnClick(
        new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::ChooseSubFont));
    TagButton = MakeButton(ImgTextGroup, 248, 44, 57, "TAG >>", nullptr);
    TagButton->SetHint(Str(kInsertInfo));
    TagButton->SetOnClick(
        new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::ShowPlaceholderMenu));
    const Glyph aligns[3] = {Glyph::AlignLeft, Glyph::AlignCenter, Glyph::AlignRight};
    // Makes three buttons of which one is down at a time. The position of a button is also the
    // alignment value: 0 left, 1 centred, 2 right. The click handlers outlive this method, so they
    // capture the index and the pointer to the style member by value; the pointer selects the sub,
    // header or footer style.
    const auto alignGroup = [&](TWinControl* parent, int left, int top, TSpeedButton** buttons, int group,
                                LayoutTextStyle LayoutSettings::*style)
    {
        for (int i = 0; i < 3; ++i)
        {
            buttons[i] = MakeSpeedButton(this, parent, left + i * 26, top, aligns[i], GString());
            buttons[i]->SetGroupIndex(group);
            buttons[i]->OnClick = [this, i, style](TObject*)
            {
                LayoutTextStyle& s = m_layout.Settings().*style;
                // Clicking the button that is already down changes nothing and causes no repaint.
                if (s.alignment != i)
                {
                    s.alignment = i;
                    InvalidatePreview();
                }
            };
        }
    };
    alignGroup(ImgTextGroup, 318, 16, UAlign, 2, &LayoutSettings::sub);

    // "Text": header, footer and the default text of new pictures.
    HeaderFooterGroup = MakeGroup(this, TextSheet, 4, 0, 440, 76, Str(kHeaderFooter));
    MakeLabel(this, HeaderFooterGroup, 8, 20, Str(kHeader) + ":");
    MakeLabel(this, HeaderFooterGroup, 8, 48, Str(kFooter) + ":");
    HeaderEdit = new TEdit(this);
    HeaderEdit->SetParent(HeaderFooterGroup);
    HeaderEdit->SetBounds(70, 16, 204, 21);
    HeaderEdit->OnChange = [this](TObject*)
    {
        if (m_updating)
            return;
        m_layout.headerText = G(HeaderEdit->GetText());
        InvalidatePreview();
    };
    FooterEdit = new TEdit(this);
    FooterEdit->SetParent(HeaderFooterGroup);
    FooterEdit->SetBounds(70, 44, 204, 21);
    FooterEdit->OnChange = [this](TObject*)
    {
        if (m_updating)
            return;
        m_layout.footerText = G(FooterEdit->GetText());
        InvalidatePreview();
    };
    HeaderFontButton = MakeButton(HeaderFooterGroup, 280, 16, 65, Str(kFont) + "...", nullptr);
    HeaderFontButton->SetOnClick(
        new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::ChooseHeaderFont));
    FooterFontButton = MakeButton(HeaderFooterGroup, 280, 44, 65, Str(kFont) + "...", nullptr);
    FooterFontButton->SetOnClick(
        new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::ChooseFooterFont));
    // Header and footer buttons sit on the same parent and therefore need different group numbers;
    // with a common one, pressing a footer button would release the header's.
    alignGroup(HeaderFooterGroup, 352, 16, HAlign, 3, &LayoutSettings::header);
    alignGroup(HeaderFooterGroup, 352, 44, FAlign, 4, &LayoutSettings::footer);
    DefaultTextGroup = MakeGroup(this, TextSheet, 448, 0, 200, 76, Str(kDefaultText));
    DefaultImgText = new TMemo(this);
    DefaultImgText->SetParent(DefaultTextGroup);
    DefaultImgText->SetBounds(8, 16, 184, 52);
    DefaultImgText->SetWordWrap(false);
    DefaultImgText->OnChange = [this](TObject*)
    {
        if (!m_updating)
            m_layout.Settings().defaultText = G(DefaultImgText->GetText());
    };

    // "Settings": the raster and the margins.
    TGroupBox* raster = MakeGroup(this, SettingsSheet, 4, 0, 300, 76, Str(kRasterSize));
    MakeLabel(this, raster, 8, 20, Str(kWidth) + ":");
    MakeLabel(this, raster, 8, 48, Str(kHeight) + ":");
    RasterWidthEdit = MakeFloatEdit(this, raster, 60, 16, 56);
    RasterHeightEdit = MakeFloatEdit(this, raster, 60, 44, 56);
    RasterWidthEdit->OnChange = [this](TObject*)
    {
        m_layout.Settings().rasterWidth = RasterWidthEdit->GetPosition();
        InvalidatePreview();
    };
    RasterHeightEdit->OnChange = [this](TObject*)
    {
        m_layout.Settings().rasterHeight = RasterHeightEdit->GetPosition();
        InvalidatePreview();
    };
    RasterUnitBox = MakeUnitBox(this, raster, 122, 16);
    RasterUnitBox->OnChange = [this](TObject*)
    {
        if (m_updating)
            return;
        // The stored sizes are converted first and the controls filled from them afterwards: 25.4
        // mm turn into 1 inch, with the limits of the new unit. The test of m_updating above keeps
        // a unit set by UpdateRasterControls from being taken for a choice of the user.
        m_layout.ChangeRasterUnit(RasterUnitBox->GetItemIndex());
        UpdateRasterControls();
        InvalidatePreview();
    };
    RasterAlignBox = new TCheckBox(this);
    RasterAlignBox->SetParent(raster);
    RasterAlignBox->SetBounds(122, 38, 170, 17);
    RasterAlignBox->SetCaption(LoadRStr(kAlignRaster));
    RasterAlignBox->OnClick = [this](TObject*)
    {
        if (!m_updating)
            SetRasterAlign(RasterAlignBox->GetChecked());
    };
    RasterShowBox = new TCheckBox(this);
    RasterShowBox->SetParent(raster);
    RasterShowBox->SetBounds(122, 55, 170, 17);
    RasterShowBox->SetCaption(LoadRStr(kShowRaster));
    RasterShowBox->OnClick = [this](TObject*)
    {
        if (m_updating)
            return;
        m_layout.Settings().rasterShow = RasterShowBox->GetChecked();
        InvalidatePreview();
    };
    TGroupBox* margins = MakeGroup(this, SettingsSheet, 308, 0, 340, 76, Str(kMargins));
    for (int i = 0; i < 4; ++i)
    {
        const int column = i % 2;
        const int row = i / 2;
        MakeLabel(this, margins, 8 + column * 112, 20 + row * 28, Str(kMarginTexts[i]) + ":");
        BorderEdits[i] = MakeFloatEdit(this, margins, 54 + column * 112, 16 + row * 28, 56);
        BorderEdits[i]->OnChange = [this, i](TObject*)
        {
            LayoutSettings& s = m_layout.Settings();
            // The same order as kMarginTexts, so the captured index picks the setting that belongs
            // to this edit.
            double* values[4] = {&s.borderLeft, &s.borderTop, &s.borderRight, &s.borderBottom};
            *values[i] = BorderEdits[i]->GetPosition();
            // A margin may take at most a third of the page, for example 1000 of 3000 pixels. When
            // the layout has cut one, the edits are filled again so that they show the value in
            // force and not the one typed.
            if (m_layout.LimitMargins())
                UpdateMarginControls();
            InvalidatePreview();
        };
    }
    BorderUnitBox = MakeUnitBox(this, margins, 240, 16);
    BorderUnitBox->OnChange = [this](TObject*)
    {
        if (m_updating)
            return;
        m_layout.ChangeBorderUnit(BorderUnitBox->GetItemIndex());
        UpdateMarginControls();
    };

    // "Arrangement": rows, columns and distances of the automatic arrangement.
    TGroupBox* order = MakeGroup(this, OrderSheet, 4, 0, 540, 76, Str(kAutomatic));
    MakeLabel(this, order, 8, 18, Str(kLines));
    MakeLabel(this, order, 8, 46, Str(kColumns) + ":");
    // Makes one slider together with the label that shows its value; the label comes back through
    // the reference. The range from 1 to 8 means that a slider cannot ask for an arrangement
    // without lines or columns.
    const auto bar = [&](int top, TLabel*& count)
    {
        auto* b = new TTrackBar(this);
        b->SetParent(order);
        b->SetBounds(60, top, 120, 26);
        b->SetMin(1);
        b->SetMax(8);
        b->SetFrequency(1);
        count = MakeLabel(this, order, 184, top + 4, "1");
        return b;
    };
    LineBar = bar(12, LineCount);
    ColumnBar = bar(40, ColumnCount);
    LineBar->OnChange = [this](TObject*)
    {
        if (m_updating)
            return;
        // Only the setting changes here. Pictures already placed stay where they are until
        // Order2ButtonClick has the layout arrange them again.
        m_layout.Settings().orderLines = LineBar->GetPosition();
        LineCount->SetCaption(AnsiString(std::to_string(LineBar->GetPosition()).c_str()));
    };
    ColumnBar->OnChange = [this](TObject*)
    {
        if (m_updating)
            return;
        m_layout.Settings().orderColumns = ColumnBar->GetPosition();
        ColumnCount->SetCaption(AnsiString(std::to_string(ColumnBar->GetPosition()).c_str()));
    };
    MakeLabel(this, order, 206, 10, Str(kDistance));
    MakeLabel(this, order, 206, 28, Str(kHorizontal) + ":");
    MakeLabel(this, order, 206, 52, Str(kVertical) + ":");
    OrderHorzEdit = MakeFloatEdit(this, order, 270, 24, 56);
    OrderVertEdit = MakeFloatEdit(this, order, 270, 48, 56);
    OrderHorzEdit->OnChange = [this](TObject*)
    { m_layout.Settings().orderHorz = OrderHorzEdit->GetPosition(); };
    OrderVertEdit->OnChange = [this](TObject*)
    { m_layout.Settings().orderVert = OrderVertEdit->GetPosition(); };
    OrderUnitBox = MakeUnitBox(this, order, 330, 24);
    OrderUnitBox->SetWidth(80);
    OrderUnitBox->OnChange = [this](TObject*)
    {
        if (m_updating)
            return;
        m_layout.ChangeOrderUnit(OrderUnitBox->GetItemIndex());
        UpdateOrderControls();
    };
    Order2Button = MakeButton(order, 416, 18, 113, Str(kNewArrangement), nullptr);
    Order2Button->SetOnClick(
        new GFunctor1_void<TLayoutPrint, GcButton*>(this, &TLayoutPrint::Order2ButtonClick));
}

void TLayoutPrint::BuildMenus()
{
    PopupMenu = new TPopupMenu(this);
    RemoveItem = MakeMenuItem(PopupMenu, PopupMenu->GetItems(), Str(kRemove));
    RemoveItem->OnClick = [this](TObject* sender) { RemoveItemClick(sender); };
    // A caption of a single hyphen makes a separator line.
    MakeMenuItem(PopupMenu, PopupMenu->GetItems(), "-");
    PlacementItem = MakeMenuItem(PopupMenu, PopupMenu->GetItems(), Str(kPlacement));
    for (int i = 0; i < 9; ++i)
    {
        PlacementItems[i] = MakeMenuItem(PopupMenu, PlacementItem, Str(kPlacements[i]));
        PlacementItems[i]->SetTag(i);
        PlacementItems[i]->OnClick = [this](TObject* sender) { CenterItemClick(sender); };
    }
    PageSizeItem = MakeMenuItem(PopupMenu, PopupMenu->GetItems(), Str(kToScreenSize));
    PageSizeItem->OnClick = [this](TObject* sender) { PageSizeItemClick(sender); };
    KeepAspectItem = MakeMenuItem(PopupMenu, PopupMenu->GetItems(), Str(kKeepAspect));
    KeepAspectItem->OnClick = [this](TObject* sender) { KeepAspectItemClick(sender); };
    PopupMenu->OnPopup = [this](TObject* sender) { PopupMenuPopup(sender); };

    ThumbPopup = new TPopupMenu(this);
    AddImgItem = MakeMenuItem(ThumbPopup, ThumbPopup->GetItems(), Str(kAddPictures));
    AddImgItem->OnClick = [this](TObject*) { AddPicturesFromSelector(); };
    ThumbView->SetPopupMenu(ThumbPopup);

    ImgPopupMenu = new TPopupMenu(this);
    for (int i = 0; i < 6; ++i)
    {
        TMenuItem* item = MakeMenuItem(ImgPopupMenu, ImgPopupMenu->GetItems(), Str(kPlaceholderTexts[i]));
        item->SetTag(i);
        item->OnClick = [this](TObject* sender) { ImgNameItemClick(sender); };
    }
}

// ---- Settings

void TLayoutPrint::ReadSettings()
{
    // This method owns the returned object and closes it on leaving. When there is none, the
    // settings keep the values they have.
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (ini)
        m_layout.Settings().Read(*ini);
    // Keeps the memo's change handler from writing the text straight back into the settings it
    // came from.
    m_updating = true;
    DefaultImgText->SetText(A(m_layout.Settings().defaultText));
    m_updating = false;
}

// Called from the destructor, so changes reach the ini file when the window is destroyed, not when
// it is closed.
void TLayoutPrint::WriteSettings()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (ini)
        m_layout.Settings().Write(*ini);
}

void TLayoutPrint::UpdateRasterControls()
{
    const LayoutSettings& s = m_layout.Settings();
    m_updating = true;
    for (TFloatEdit* edit : {RasterWidthEdit, RasterHeightEdit})
    {
        // The limits depend on the unit and are set before the values, so that a value is not held
        // against the range of the previous unit.
        edit->SetMin(float(LayoutSettings::RasterMin(s.rasterUnit)));
        edit->SetMax(float(LayoutSettings::RasterMax(s.rasterUnit)));
    }
    RasterWidthEdit->SetPosition(float(s.rasterWidth));
    RasterHeightEdit->SetPosition(float(s.rasterHeight));
    RasterUnitBox->SetItemIndex(s.rasterUnit);
    RasterAlignBox->SetChecked(s.rasterAlign);
    AlignButton->SetDown(s.rasterAlign);
    RasterShowBox->SetChecked(s.rasterShow);
    m_updating = false;
}

// Also called after the layout has computed the page, because that can cut the margins and leave
// the edits showing old numbers.
void TLayoutPrint::UpdateMarginControls()
{
    const LayoutSettings& s = m_layout.Settings();
    m_updating = true;
    const double values[4] = {s.borderLeft, s.borderTop, s.borderRight, s.borderBottom};
    for (int i = 0; i < 4; ++i)
    {
        BorderEdits[i]->SetMin(0);
        BorderEdits[i]->SetMax(float(LayoutSettings::BorderMax(s.borderUnit)));
        BorderEdits[i]->SetPosition(float(values[i]));
    }
    BorderUnitBox->SetItemIndex(s.borderUnit);
    m_updating = false;
}

void TLayoutPrint::UpdateOrderControls()
{
    const LayoutSettings& s = m_layout.Settings();
    m_updating = true;
    for (TFloatEdit* edit : {OrderHorzEdit, OrderVertEdit})
    {
        edit->SetMin(0);
        edit->SetMax(float(LayoutSettings::OrderMax(s.orderUnit)));
    }
    OrderHorzEdit->SetPosition(float(s.orderHorz));
    OrderVertEdit->SetPosition(float(s.orderVert));
    OrderUnitBox->SetItemIndex(s.orderUnit);
    LineBar->SetPosition(s.orderLines);
    ColumnBar->SetPosition(s.orderColumns);
    // The sliders' handlers return early while m_updating is set, so their labels have to be
    // written here as well.
    LineCount->SetCaption(AnsiString(std::to_string(s.orderLines).c_str()));
    ColumnCount->SetCaption(AnsiString(std::to_string(s.orderColumns).c_str()));
    m_updating = false;
}

void TLayoutPrint::UpdateAlignButtons()
{
    const LayoutSettings& s = m_layout.Settings();
    for (int i = 0; i < 3; ++i)
    {
        UAlign[i]->SetDown(s.sub.alignment == i);
        HAlign[i]->SetDown(s.header.alignment == i);
        FAlign[i]->SetDown(s.footer.alignment == i);
    }
}

// Both the tool bar button and the check box end up here, and each has to follow the other.
// Setting the box from code can raise its click handler, which m_updating then stops from calling
// this method again. Nothing is repainted, since the setting affects later moves only.
void TLayoutPrint::SetRasterAlign(bool value)
{
    m_layout.Settings().rasterAlign = value;
    m_updating = true;
    RasterAlignBox->SetChecked(value);
    AlignButton->SetDown(value);
    m_updating = false;
}

// ---- The selected item

void TLayoutPrint::EnableItemControls()
{
    const bool any = m_layout.GetSelected() != nullptr;
    // The casts give the list one element type; edit, combo box and memo pointers side by side
    // would not compile.
    for (TControl* c : {static_cast<TControl*>(XPosEdit), static_cast<TControl*>(YPosEdit),
                        static_cast<TControl*>(WidthEdit), static_cast<TControl*>(HeightEdit),
                        static_cast<TControl*>(UnitBox), static_cast<TControl*>(ImgTextEdit)})
        c->SetEnabled(any);
    for (TLabel* label : PositionLabels)
        label->SetEnabled(any);
    // The alignment buttons are left out on purpose of this list: they change the style in the
    // settings, not the selected item, and so work without a selection.
    TagButton->SetEnabled(any);
}

// Shows the selected picture's rectangle in the unit of UnitBox. Without a selection the fields
// are emptied, since a 0 would read as a real position.
void TLayoutPrint::UpdatePositionEdits()
{
    m_updating = true;
    if (const PrintImgDef* item = m_layout.GetSelected())
    {
        const PrintLayout::Position p = m_layout.GetPosition(*item, UnitBox->GetItemIndex());
        XPosEdit->SetPosition(float(p.x));
        YPosEdit->SetPosition(float(p.y));
        WidthEdit->SetPosition(float(p.w));
        HeightEdit->SetPosition(float(p.h));
    }
    else
        for (TFloatEdit* edit : {XPosEdit, YPosEdit, WidthEdit, HeightEdit})
            edit->SetText("");
    m_updating = false;
    EnableItemControls();
}

void TLayoutPrint::InvalidateItem(const PrintImgDef* item)
{
    // Null is allowed, so SelectItem can pass the old and the new selection without testing them.
    if (!item)
        return;
    RECT r = m_layout.PrinterToPreview(item->rect);
    InflateRect(&r, 4, 4);
    // The paint box moves with the scrolling, so its coordinates are the preview's.
    PreviewArea->Invalidate();
}

void TLayoutPrint::SelectItem(PrintImgDef* item)
{
    // Selecting the same picture again leaves fields and memo alone, so a click on it does not
    // refill the text being edited.
    if (item == m_layout.GetSelected())
        return;
    // Reads the rectangle of the picture selected so far, which must therefore still exist.
    // Whoever frees a picture has to clear the selection first, as RemoveItemClick and FormClose
    // do.
    InvalidateItem(m_layout.GetSelected());
    m_layout.SetSelected(item);
    InvalidateItem(item);
    PreviewScrollBox->Update();
    UpdatePositionEdits();
    m_updating = true;
    // The memo shows the template with its placeholders, not the expanded text; without a
    // selection it becomes empty.
    ImgTextEdit->SetText(item ? A(item->textTemplate) : AnsiString());
    m_updating = false;
    EnableItemControls();
}

void TLayoutPrint::InvalidatePreview()
{
    if (PreviewArea)
        PreviewArea->Invalidate();
}

// ---- Preview page

void TLayoutPrint::ComputePreviewPage()
{
    // Without a printer there is no page to fit into the window, so the scroll ranges stay as they
    // are.
    if (!PreviewScrollBox || !m_layout.GetPrinterDC())
        return;
    // The layout reads the page size and limits the margins before it fits the page at the current
    // zoom. The margin edits are refreshed afterwards for that reason.
    ApplyScroll(m_layout.ComputePreviewPage(PreviewClient(), m_preview->GetZoom()));
    UpdateMarginControls();
}

void TLayoutPrint::UpdatePreviewScroll()
{
    // The last test ends the circle in which ApplyScroll changes the scroll bars, the box reports
    // a new size and OnResize leads back here.
    if (!PreviewScrollBox || !m_layout.GetPrinterDC() || m_applyingScroll)
        return;
    ApplyScroll(m_layout.UpdatePreviewScroll(PreviewClient()));
}

RECT TLayoutPrint::PreviewClient() const
{
    RECT client{0, 0, 0, 0};
    // Asking for the handle would create the window if there were none, so its existence is tested
    // first. Until then the client area counts as empty.
    if (PreviewScrollBox->HandleAllocated())
        ::GetClientRect(PreviewScrollBox->GetHandle(), &client);
    return client;
}

void TLayoutPrint::ApplyScroll(const PrintLayout::Scroll& s)
{
    // The scroll bars coming or going resize the box: that is no new size to follow here.
    m_applyingScroll = true;
    // Taken before the ranges change, so it is still the size from which the layout computed them.
    const RECT client = PreviewClient();
    const int clientWidth = client.right;
    const int clientHeight = client.bottom;
    PreviewScrollBox->GetHorzScrollBar()->SetRange(s.horzRange);
    PreviewScrollBox->GetVertScrollBar()->SetRange(s.vertRange);
    // The paint box spans the whole scrolled area.
    PreviewArea->SetBounds(PreviewArea->GetLeft(), PreviewArea->GetTop(), std::max(s.horzRange, clientWidth),
                           std::max(s.vertRange, clientHeight));
    // A position is limited by the range in force, so the positions follow the ranges. The other
    // way round, a position beyond the old range would be cut.
    PreviewScrollBox->GetHorzScrollBar()->SetPosition(s.horzPos);
    PreviewScrollBox->GetVertScrollBar()->SetPosition(s.vertPos);
    m_applyingScroll = false;
    InvalidatePreview();
}

void TLayoutPrint::ZoomInButtonClick(TObject*)
{
    m_preview->ZoomIn();
    ComputePreviewPage();
}

void TLayoutPrint::ZoomOutButtonClick(TObject*)
{
    m_preview->ZoomOut();
    ComputePreviewPage();
}

void TLayoutPrint::PageSizeButtonClick(TObject*)
{
    m_preview->ZoomPage();
    ComputePreviewPage();
}

void TLayoutPrint::PreviewBoxPaint(TObject*)
{
    TCanvas* canvas = PreviewArea->GetCanvas();
    HDC dc = canvas->GetHandle();
    RECT clip{};
    GetClipBox(dc, &clip);
    m_preview->Paint(dc, clip);
    // Painting has wiped out a rubber band that was on the screen. With the flag cleared, the next
    // mouse move starts again from the item's own frame; erasing a band that is gone would draw it
    // instead.
    m_bandShown = false;
}

// ---- Mouse in the preview

void TLayoutPrint::PreviewBoxMouseDown(TObject*, int button, int x, int y)
{
    // Takes the focus away from an edit, so that the Delete key applies to the picture again; see
    // FormKeyDown. The test comes first because focusing a control that cannot take the focus
    // raises an error.
    if (PreviewScrollBox->CanFocus())
        PreviewScrollBox->SetFocus();
    // A grip keeps the selection; anywhere else the item under the mouse (or none) is selected.
    const int grip = m_preview->GripAt(x, y);
    if (grip == LayoutPreview::DragNone)
        SelectItem(m_preview->ItemAt(x, y));
    if (button == mbLeft)
    {
        m_dragStart = POINT{x, y};
        m_bandShown = false;
        // The values 0 to 3 are the corners of PrintLayout::Grip and mean resizing. As the
        // selection has already been updated above, pressing on an unselected picture selects it
        // and starts moving it in one go; pressing on empty ground leaves no drag at all.
        m_dragMode = grip != LayoutPreview::DragNone ? grip
                     : m_layout.GetSelected()        ? int(LayoutPreview::DragMove)
                                                     : int(LayoutPreview::DragNone);
    }
    else if (button == mbRight && m_layout.GetSelected())
    {
        // The picture under the mouse has just been selected, so the menu commands, which work on
        // the selection, apply to it. The menu wants screen coordinates, the event gives those of
        // the paint box.
        const TPoint screen = PreviewArea->ClientToScreen(TPoint(x, y));
        PopupMenu->Popup(screen.x, screen.y);
    }
}

void TLayoutPrint::PreviewBoxMouseMove(TObject*, bool leftDown, int x, int y)
{
    // During a drag the cursor keeps the shape of the drag, even when the mouse runs off the grip.
    // Otherwise it shows what a press at this point would do.
    int shape = leftDown ? m_dragMode : m_preview->GripAt(x, y);
    if (!leftDown && shape == LayoutPreview::DragNone && m_preview->ItemAt(x, y))
        shape = LayoutPreview::DragMove;
    TCursor cursor = crArrow;
    // Opposite corners share a cursor: 0 and 2 are top left and bottom right, 1 and 3 top right
    // and bottom left.
    if (shape == 0 || shape == 2)
        cursor = crSizeNWSE;
    else if (shape == 1 || shape == 3)
        cursor = crSizeNESW;
    else if (shape == LayoutPreview::DragMove)
        cursor = crSizeAll;
    PreviewArea->SetCursor(cursor);

    PrintImgDef* item = m_layout.GetSelected();
    if (!leftDown || !item || m_dragMode == LayoutPreview::DragNone)
        return;
    // The item itself stays unchanged until the button is released, so a move is computed from its
    // original rectangle and the whole way since the press: pressed at x 100 and now at 130 means
    // 30 preview pixels. Small steps are not added up, and snapping to the raster cannot
    // accumulate errors.
    const RECT candidate = m_dragMode == LayoutPreview::DragMove
                               ? m_layout.SnapMovedRect(*item, x - m_dragStart.x, y - m_dragStart.y)
                               : m_layout.ResizeByGrip(*item, m_dragMode, x, y);
    HDC dc = PreviewArea->GetCanvas()->GetHandle();
    // The first time the item's own dotted frame is the band: drawing it again erases it.
    LayoutPreview::DrawRubberBand(dc, m_bandShown ? m_band : m_layout.PrinterToPreview(item->rect));
    // The candidate is in printer pixels; the band is kept in preview pixels, so that the next
    // move can erase exactly what was drawn here.
    m_band = m_layout.PrinterToPreview(candidate);
    LayoutPreview::DrawRubberBand(dc, m_band);
    m_bandShown = true;
}

void TLayoutPrint::PreviewBoxMouseUp(TObject*, int button, int x, int y)
{
    if (button != mbLeft)
        return;
    // The drag takes effect only now; until here it was just a band on the screen. The way is
    // measured from the same starting point as in PreviewBoxMouseMove, so the picture lands where
    // the last band showed it.
    PrintImgDef* item = m_layout.GetSelected();
    if (item && m_dragMode == LayoutPreview::DragMove)
        MoveItem(*item, x - m_dragStart.x, y - m_dragStart.y);
    else if (item && m_dragMode >= 0 && m_dragMode < 4)
        ResizeItem(*item, m_dragMode, x, y);
    m_dragMode = LayoutPreview::DragNone;
    m_bandShown = false;
}

void TLayoutPrint::MoveItem(PrintImgDef& item, int dx, int dy)
{
    const RECT before = m_layout.PrinterToPreview(item.rect);
    item.rect = m_layout.SnapMovedRect(item, dx, dy);
    const RECT after = m_layout.PrinterToPreview(item.rect);
    // Compared in preview pixels, so a plain click repaints nothing. If the picture snapped back
    // to its old place after a drag, there is still a band to remove, which the second branch does
    // by repainting.
    if (before.left != after.left || before.top != after.top)
    {
        InvalidatePreview();
        UpdatePositionEdits();
    }
    else if (m_bandShown)
        InvalidatePreview();
}

void TLayoutPrint::ResizeItem(PrintImgDef& item, int grip, int x, int y)
{
    item.rect = m_layout.ResizeByGrip(item, grip, x, y);
    InvalidatePreview();
    UpdatePositionEdits();
}

// ---- Drag and drop from the list

void TLayoutPrint::PreviewBoxDragDrop(TObject*, TObject* source, int x, int y)
{
    if (source != ThumbView)
        return;
    GTmpWaitCursor wait;
    // A single picture goes to the point where it was dropped. Several cannot share one point, so
    // they are put into cells of the automatic arrangement and the drop point is ignored.
    if (ThumbView->GetSelCount() == 1)
    {
        if (TListItem* entry = ThumbView->GetSelected())
        {
            PrintImgDef* item = nullptr;
            // The descriptions of open pictures are asked for first, because the general branch
            // below takes any description and would treat such a picture as a file to be loaded.
            if (const auto* open = dynamic_cast<const EditorFileDesc*>(TFileListView::DescOf(entry)))
                item = m_layout.AddOpenPictureItem(*open, POINT{x, y}, false);
            else if (const FileDescBase* desc = TFileListView::DescOf(entry))
                item = m_layout.AddFileItem(*desc, POINT{x, y}, false);
            // There is no item when the file could not be read or has no picture; the selection
            // then stays as it was.
            if (item)
                SelectItem(item);
        }
    }
    else if (ThumbView->GetSelCount() > 1)
        ArrangeSelected();
    InvalidatePreview();
}

void TLayoutPrint::ArrangeSelected()
{
    const int count = ThumbView->GetSelCount();
    if (count <= 0)
        return;
    std::unique_ptr<TProgressDialog> progress = std::make_unique<TProgressDialog>(this, false);
    progress->SetCaption("");
    // One step for each selected entry. The loop goes over the whole list but steps only for
    // selected ones, including those that yield no item, so the bar reaches its end.
    progress->SetMax(count);
    progress->Show();
    PrintImgDef* last = nullptr;
    TListItems* items = ThumbView->GetItems();
    for (int i = 0; i < items->GetCount(); ++i)
    {
        TListItem* entry = items->GetItem(i);
        if (!entry->GetSelected())
            continue;
        PrintImgDef* item = nullptr;
        if (const auto* open = dynamic_cast<const EditorFileDesc*>(TFileListView::DescOf(entry)))
            item = m_layout.AddOpenPictureItem(*open, POINT{0, 0}, false);
        else if (const FileDescBase* desc = TFileListView::DescOf(entry))
            item = m_layout.AddFileItem(*desc, POINT{0, 0}, false);
        if (item)
        {
            // The item is already in the layout's list, so its index continues after the pictures
            // placed before: with three on the page, the first new one gets the cell of index 3.
            // The point 0, 0 given on adding is provisional and is replaced by the cell.
            m_layout.FitItemIntoCell(*item, m_layout.CellOf(m_layout.IndexOf(item)));
            last = item;
            InvalidatePreview();
        }
        progress->StepBy(1);
    }
    // Selecting once after the loop refreshes the fields and the memo a single time and leaves the
    // last picture added selected.
    if (last)
        SelectItem(last);
}

void TLayoutPrint::AddButtonClick(GcButton*)
{
    AddPicturesFromSelector();
}

void TLayoutPrint::Order2ButtonClick(GcButton*)
{
    m_layout.ArrangeAll();
    InvalidatePreview();
    // The arrangement can move and resize the selected picture as well, so its fields are read
    // again.
    UpdatePositionEdits();
}

void TLayoutPrint::OnArrangeClick(GcButton*)
{
    GTmpWaitCursor wait;
    ArrangeSelected();
}

void TLayoutPrint::AddFilesToList(const std::vector<GString>& paths)
{
    ThumbView->BeginUpdate();
    for (const GString& path : paths)
        ThumbView->AddFile(A(path));
    ThumbView->EndUpdate(true);
    ThumbView->Scroll(16, 0);
}

void TLayoutPrint::AddPicturesFromSelector()
{
    GString folder;
    {
        // This ini object is released at the end of the block, before the selector opens, and is
        // not held while the user browses. A second one stores the folder afterwards.
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        if (ini)
            folder = ini->ReadString(kRecentSection, kPathKey, "");
    }
    std::vector<GString> paths;
    GString newFolder;
    if (SelectPictures && SelectPictures(folder, paths, newFolder))
        AddFilesToList(paths);
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (ini)
        ini->WriteString(kRecentSection, kPathKey, newFolder);
}

// ---- Showing and closing

void TLayoutPrint::SetSinglePicture(BV::Picture* picture)
{
    // The picture is only noted here, because the page it is to be placed on is not computed
    // before FormShow. The call therefore has to come before the window is shown, and the picture
    // has to exist until then.
    m_singlePicture = true;
    m_pendingPicture = picture;
}

void TLayoutPrint::FormShow(TObject*)
{
    if (m_singlePicture)
    {
        // With a single picture there is nothing to choose or arrange, so the file list, the
        // default text, the menu's remove entry and the arrangement controls are hidden, and the
        // open pictures are not listed.
        m_addOpenPictures = false;
        LeftPanel->Hide();
        DefaultTextGroup->Hide();
        RemoveItem->SetVisible(false);
        OrderSheet->SetTabVisible(false);
        OrderButton->Hide();
    }
    m_dragMode = LayoutPreview::DragNone;
    SelectItem(nullptr);
    if (m_addOpenPictures)
        AddOpenPicturesToView(ThumbView);
    if (TCustomForm* main = Application ? Application->GetMainForm() : nullptr; main && main != this)
    {
        // The window opens over the main window in the same place and size. The window state is
        // taken over too, except when the main window is minimized, as this one would then open
        // minimized.
        TControl::SetBoundsRect(main->GetBoundsRect());
        if (auto* skinned = dynamic_cast<SkinForm*>(main); skinned && !skinned->IsMinimized())
            SetSkinWindowState(skinned->GetSkinWindowState());
    }
    // Has to follow the change of bounds, since the page is fitted to the final client area, and
    // to precede AddSinglePicture, which places the picture in an area derived from the page size.
    ComputePreviewPage();
    if (m_pendingPicture)
    {
        SelectItem(m_layout.AddSinglePicture(m_pendingPicture));
        // Cleared so that showing the window again does not add the picture a second time.
        m_pendingPicture = nullptr;
    }
    ArrangeButton->SetEnabled(ThumbView->GetSelCount() > 0);
}

void TLayoutPrint::FormClose(TObject*)
{
    // The selection goes first, because clearing it still reads the item's rectangle; after the
    // next call that item no longer exists.
    SelectItem(nullptr);
    m_layout.DeleteAllItems();
}

void TLayoutPrint::FormKeyDown(TObject* sender, WORD& key)
{
    // The Delete key removes the picture, unless an edit has the focus.
    if (key == VK_DELETE && m_layout.GetSelected() && !dynamic_cast<TCustomEdit*>(GetActiveControl()))
    {
        RemoveItemClick(sender);
        // Key preview lets the form see the key before the focused control. The zero marks it as
        // used, so the control does not receive it as well.
        key = 0;
    }
}

void TLayoutPrint::OnCloseClick(GcButton*)
{
    CloseWindow();
}

// ---- Popup menus

void TLayoutPrint::RemoveItemClick(TObject*)
{
    PrintImgDef* item = m_layout.GetSelected();
    if (!item)
        return;
    // Clears the selection while the item is still alive. The local pointer keeps the item for the
    // deletion that follows.
    SelectItem(nullptr);
    m_layout.DeleteItem(item);
    InvalidatePreview();
}

void TLayoutPrint::CenterItemClick(TObject* sender)
{
    auto* menuItem = dynamic_cast<TMenuItem*>(sender);
    PrintImgDef* item = m_layout.GetSelected();
    if (!menuItem || !item)
        return;
    // The tag is the index from BuildMenus; the clamp keeps the cast within the nine values of the
    // enumeration.
    m_layout.Place(*item, PrintLayout::Placement(std::clamp<int>(int(menuItem->GetTag()), 0, 8)));
    UpdatePositionEdits();
    InvalidatePreview();
}

void TLayoutPrint::PageSizeItemClick(TObject*)
{
    if (PrintImgDef* item = m_layout.GetSelected())
    {
        m_layout.ToScreenSize(*item);
        UpdatePositionEdits();
        InvalidatePreview();
    }
}

void TLayoutPrint::KeepAspectItemClick(TObject*)
{
    if (PrintImgDef* item = m_layout.GetSelected())
    {
        m_layout.ToggleKeepAspect(*item);
        UpdatePositionEdits();
        InvalidatePreview();
    }
}

void TLayoutPrint::PopupMenuPopup(TObject*)
{
    // The check mark is set each time the menu opens, since the setting belongs to the picture and
    // another one may be selected by now.
    if (const PrintImgDef* item = m_layout.GetSelected())
        KeepAspectItem->SetChecked(item->keepAspect);
}

void TLayoutPrint::ShowPlaceholderMenu(GcButton*)
{
    // Placeholders go into the text of the selected picture, so without one there is no menu.
    if (!m_layout.GetSelected())
        return;
    POINT at{};
    GetCursorPos(&at);
    ImgPopupMenu->Popup(at.x, at.y);
}

void TLayoutPrint::ImgNameItemClick(TObject* sender)
{
    auto* menuItem = dynamic_cast<TMenuItem*>(sender);
    if (!menuItem || !m_layout.GetSelected())
        return;
    // Replaces the selected text or inserts at the caret. m_updating is left unset on purpose: the
    // memo's change handler has to run, as it stores the new template and expands it.
    ImgTextEdit->SetSelText(kPlaceholders[std::clamp<int>(int(menuItem->GetTag()), 0, 5)]);
    // Returns the focus to the memo, so that typing goes on behind the inserted placeholder.
    if (ImgTextEdit->CanFocus())
        ImgTextEdit->SetFocus();
}

/*
 * Lets the user join pictures in a row and adjust each joint while a preview shows the result. The
 * pictures stand in one file-wide list in joining order, and an element carries the overlap,
 * vertical offset and fading of its joint with the element before it. A change of a control goes
 * through StoreJoint into the list, then ClampScroll and Redraw make the preview ask
 * MergePreviewRow for its rows again. The list outlives OK but not the dialog, so it has to be
 * read before the dialog is destroyed. While a stitching run is on, m_running turns the other
 * actions away.
 */
#include "TMergeImagesDialog.h"

#include "AddOpenPicturesToView.h"
#include "BrowserHost.h"
#include "ColorVCL.h"
#include "Core.h"
#include "EditorFileDesc.h"
#include "FileDesc.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GIniFile.h"
#include "GSkin.h"
#include "GStreamReader.h"
#include "GTmpFileStream.h"
#include "GTmpWaitCursor.h"
#include "GcButton.h"
#include "GcMessageDlg.h"
#include "JPX.h"
#include "LoaderSrv.h"
#include "MergeElem.h"
#include "MergeTempFiles.h"
#include "MergedPicture.h"
#include "MonitorGammaTable.h"
#include "Panorama.h"
#include "PanoramaLibrary.h"
#include "Picture.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TCallbackPreview.h"
#include "TCheckBox.h"
#include "TComboBox.h"
#include "TFileListView.h"
#include "TGroupBox.h"
#include "TImageSelector.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TMenuItem.h"
#include "TPanel.h"
#include "TPopupMenu.h"
#include "TSpeedButton.h"
#include "TTrackBar.h"
#include "TUpDown.h"
#include "globalmem.h"
#include "shell.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

// Texts of the dialog.
constexpr int kCaption = 49880;
constexpr int kPreview = 50169;
constexpr int kZoomIn = 49230;
constexpr int kZoomOut = 49231;
constexpr int kEditOverlap = 50760;
constexpr int kCurrentOverlap = 50761;
constexpr int kHorizontal = 49582;
constexpr int kVertical = 50144;
constexpr int kWidthFading = 50762;
constexpr int kLocationFading = 50763;
constexpr int kAvailable = 50764;
constexpr int kCrop = 49925;
constexpr int kAddImage = 50765;
constexpr int kDeleteImage = 50766;
constexpr int kAdd = 49572;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
constexpr int kAuto = 50767;
constexpr int kAutoHint = 50768;
constexpr int kStartProgram = 50769;
constexpr int kMoreOptions = 50770;
// This text and the next one go through FillNumbers: this one takes the number of one picture, the
// next the numbers of the two pictures that a link joins.
constexpr int kImageItem = 50771;
constexpr int kLinkItem = 50772;
constexpr int kMoreInformation = 50773;
constexpr int kInvitation = 50464;
constexpr int kPanoramaName = 50345;

// The dialog's least size and the size it has without a remembered one.
constexpr int kMinWidth = 800;
constexpr int kMinHeight = 600;
// Both defaults lie below the least size, so without a remembered size the constructor raises 656
// by 522 to 800 by 600.
constexpr int kDefaultWidth = 656;
constexpr int kDefaultHeight = 522;
// The lower part's height; the preview takes what the form leaves above it.
constexpr int kPanelHeight = 355;
// The message box's least width.
constexpr int kMessageWidth = 600;

// Owns its elements through plain pointers: whoever takes one out must free it. The order is the
// joining order, and the index also serves as the menu items' tag and as the link number.
MergeElemVector s_elements;
// The dialog made last. PictureClosing reaches the dialog through it, so it must go back to null
// when that dialog is destroyed.
TMergeImagesDialog* s_dialog = nullptr;

// Puts the numbers in for the "%d"s of a text, in order; nothing else of the text is read.
GString FillNumbers(const GString& text, int first, int second)
{
    const std::string source = text.GetData();
    const int numbers[2] = {first, second};
    int used = 0;
    std::string out;
    for (size_t i = 0; i < source.size(); ++i)
    {
        // A "%" at the very end has no character after it and is copied as plain text.
        if (source[i] == '%' && i + 1 < source.size() && source[i + 1] == 'd')
        {
            // With 2 and 3, "%d + %d" becomes "2 + 3". A third "%d" would vanish from the text,
            // because there are only two numbers to put in.
            if (used < 2)
                out += std::to_string(numbers[used++]);
            ++i;
        }
        else
            out += source[i];
    }
    return GString(out.c_str());
}

// An open picture is asked for its size on each call, so a change of its size shows at the next
// update; a file's element has the fixed size of its decoded pixels.
GPoint SizeOfElem(const MergeElem& e)
{
    if (e.isPicture)
        return e.picture ? GPoint(e.picture->GetWidth(), e.picture->GetHeight()) : GPoint(0, 0);
    return GPoint(e.width, e.height);
}

// With a width above 0 the left argument is ignored: width 80 starts at 121 and width 190 at 11,
// so both end at 201, just before the bars at 208. With width 0 the label stands at left and sizes
// itself.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, int left, int top, const GString& text, int width)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    if (width > 0)
    {
        // Right-aligned, ending at 201; no wider than its text needs, so that it covers nothing
        // left of it on its row.
        label->SetAutoSize(false);
        label->SetAlignment(taRightJustify);
        label->SetBounds(201 - width, top, width, 13);
    }
    else
    {
        label->SetLeft(left);
        label->SetTop(top);
    }
    label->SetCaption(text.GetData());
    return label;
}

TTrackBar* MakeBar(TComponent* owner, TWinControl* parent, int left, int top, int frequency)
{
    auto* bar = new TTrackBar(owner);
    bar->SetParent(parent);
    bar->SetBounds(left, top, 225, 25);
    bar->SetFrequency(frequency);
    return bar;
}

TIntEdit* MakeEdit(TComponent* owner, TWinControl* parent, int left, int top, int width, int tabOrder)
{
    auto* edit = new TIntEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(left, top, width, 21);
    // This is the final range for the two fading edits, which work in 0 to 100. The edits for
    // overlap and offset get theirs from UpdateControls, because it depends on the sizes of the
    // joined pictures.
    edit->SetMax(100);
    edit->SetTabOrder(tabOrder);
    return edit;
}

// The edit must exist already, since the arrows are tied to it here. The range set here is only a
// start: UpdateControls sets the limits that fit the chosen joint.
TUpDown* MakeUpDown(TComponent* owner, TWinControl* parent, int left, int top, TIntEdit* associate)
{
    auto* upDown = new TUpDown(owner);
    upDown->SetParent(parent);
    upDown->SetBounds(left, top, 10, 21);
    upDown->SetMin(0);
    upDown->SetWrap(false);
    upDown->SetAssociate(associate);
    return upDown;
}

std::unique_ptr<GcButton> MakeButton(TWinControl* parent, int left, int top, int width, const GString& text,
                                     const char* snippet)
{
    // The button gets no owner component, so the returned pointer alone decides when it is
    // deleted.
    auto button = std::make_unique<GcButton>(nullptr);
    button->SetParentWindow(parent);
    button->SetBounds(left, top, width, 25);
    button->SetCaption(text);
    if (snippet)
    {
        // The picture on the button is optional: without the skin service, the icon skin or the
        // named snippet the button shows its text only.
        SkinSrv* skins = SkinSrv::GetInstance();
        if (GSkin* icons = skins ? skins->GetIconsSkin() : nullptr)
            if (GBitmap* glyph = icons->GetSnippet(snippet))
                button->SetGlyph(glyph);
    }
    button->Show();
    return button;
}

// A track bar's tick frequency for its range.
int FrequencyFor(int range)
{
    // Keeps the ticks readable for any picture size: a range of 29 has a tick at each step, 100
    // has one every 10, and both 1000 (every 20) and 5000 (every 100) come to about 50 ticks.
    if (range < 30)
        return 1;
    if (range <= 100)
        return 10;
    if (range <= 1000)
        return 20;
    return 100;
}

// Frees the element but leaves the list alone; the caller must erase or clear the pointer right
// after, before anything walks the list again.
void FreeElem(MergeElem* element)
{
    delete element;
}

} // namespace

// Hands out the list itself, not a copy. Its elements are freed when the dialog is destroyed or
// shown again, so pointers taken from it must not be kept beyond that.
MergeElemVector& TMergeImagesDialog::GetMergeElems()
{
    return s_elements;
}

// Null before the first dialog is made and after the one made last is destroyed.
TMergeImagesDialog* TMergeImagesDialog::GetCurrent()
{
    return s_dialog;
}

// Makes the controls, wires their events, then sets the zoom and scroll state, and only then sizes
// and lays out the form, because the layout reads that state once a preview bitmap exists. The
// pictures come later, in FormShow.
TMergeImagesDialog::TMergeImagesDialog(TComponent* owner) : ResizeSkinForm(owner)
{
    s_dialog = this;
    SetColor(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    m_eraseBackground = true;
    HandleNeeded();
    GetConstraints()->SetMinWidth(kMinWidth);
    GetConstraints()->SetMinHeight(kMinHeight);
    SetCaption(LoadRStrGString(kCaption));

    Preview = new TGroupBox(this);
    Preview->SetParent(this);
    Preview->SetBounds(4, 3, 785, 213);
    Preview->SetCaption(LoadRStr(kPreview));
    CallbackPreview = new TCallbackPreview(this);
    CallbackPreview->SetParent(Preview);
    CallbackPreview->SetBounds(4, 15, 773, 190);
    CallbackPreview->SetCursor(crHandPoint);
    // The preview does not hold a finished merged picture: it asks for the visible rows one at a
    // time whenever it is redrawn.
    CallbackPreview->SetCallback([this](int row, uint32_t* pixels) { MergePreviewRow(row, pixels); });
    CallbackPreview->OnDragOver = [this](TObject*, TObject* source, int, int, TDragState, bool& accept)
    { accept = source == ThumbView && !m_running; };
    // A drop does the same as a double click in the list: it adds the selected item at the end of
    // the row, wherever on the preview it was dropped.
    CallbackPreview->OnDragDrop = [this](TObject*, TObject*, int, int) { ThumbViewDblClick(nullptr); };
    CallbackPreview->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y)
    { CallbackPreviewMouseMove(sender, x, y, shift.Contains(ssLeft)); };
    CallbackPreview->OnMouseUp = [this](TObject* sender, TMouseButton, TShiftState, int, int)
    { CallbackPreviewMouseUp(sender); };

    Panel1 = new TPanel(this);
    Panel1->SetParent(this);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetBevelInner(bvNone);
    Panel1->SetParentColor(true);
    Panel1->SetBounds(10, 209, 777, kPanelHeight);

    ZoomInButton = new TSpeedButton(this);
    ZoomInButton->SetParent(Panel1);
    ZoomInButton->SetBounds(72, 24, 21, 21);
    ZoomInButton->SetFlat(true);
    ZoomInButton->SetCaption("+");
    ZoomInButton->SetHint(LoadRStr(kZoomIn));
    ZoomInButton->SetShowHint(true);
    ZoomInButton->OnClick = [this](TObject* sender) { ZoomInButtonClick(sender); };
    ZoomOutButton = new TSpeedButton(this);
    ZoomOutButton->SetParent(Panel1);
    ZoomOutButton->SetBounds(100, 24, 21, 21);
    ZoomOutButton->SetFlat(true);
    ZoomOutButton->SetCaption("-");
    ZoomOutButton->SetHint(LoadRStr(kZoomOut));
    ZoomOutButton->SetShowHint(true);
    ZoomOutButton->OnClick = [this](TObject* sender) { ZoomOutButtonClick(sender); };

    OverlappingBox = new TGroupBox(this);
    OverlappingBox->SetParent(Panel1);
    OverlappingBox->SetBounds(278, 19, 497, 137);
    OverlappingBox->SetCaption(LoadRStr(kEditOverlap));
    OverlappingBox->SetParentColor(true);
    Label1 = MakeLabel(this, OverlappingBox, 8, 20, LoadRStrGString(kCurrentOverlap) + ":", 0);
    Label2 = MakeLabel(this, OverlappingBox, 0, 20, LoadRStrGString(kHorizontal) + ":", 80);
    Label3 = MakeLabel(this, OverlappingBox, 0, 48, LoadRStrGString(kVertical) + ":", 80);
    Label4 = MakeLabel(this, OverlappingBox, 0, 84, LoadRStrGString(kWidthFading), 190);
    Label5 = MakeLabel(this, OverlappingBox, 0, 112, LoadRStrGString(kLocationFading), 190);
    LinkBox = new TComboBox(this);
    LinkBox->SetParent(OverlappingBox);
    LinkBox->SetStyle(csDropDownList);
    LinkBox->SetBounds(32, 44, 81, 21);
    LinkBox->OnChange = [this](TObject* sender) { LinkBoxChange(sender); };

    HorzBar = MakeBar(this, OverlappingBox, 208, 16, 10);
    VertBar = MakeBar(this, OverlappingBox, 208, 44, 10);
    GradientWBar = MakeBar(this, OverlappingBox, 208, 80, 5);
    GradientPosBar = MakeBar(this, OverlappingBox, 208, 108, 5);
    GradientWBar->SetMax(100);
    GradientPosBar->SetMax(100);
    HorzBar->OnChange = [this](TObject* sender) { HorzBarChange(sender); };
    VertBar->OnChange = [this](TObject* sender) { VertBarChange(sender); };
    GradientWBar->OnChange = [this](TObject* sender) { GradientWBarChange(sender); };
    GradientPosBar->OnChange = [this](TObject* sender) { GradientPosBarChange(sender); };

    HorzEdit = MakeEdit(this, OverlappingBox, 432, 16, 41, 2);
    HorzEdit->OnChange = [this](TObject* sender) { HorzEditChange(sender); };
    VertEdit = MakeEdit(this, OverlappingBox, 432, 44, 41, 5);
    VertEdit->OnChange = [this](TObject* sender) { VertEditChange(sender); };
    GradientWEdit = MakeEdit(this, OverlappingBox, 432, 80, 33, 8);
    GradientWEdit->OnChange = [this](TObject* sender) { GradientWEditChange(sender); };
    GradientPosEdit = MakeEdit(this, OverlappingBox, 432, 108, 33, 10);
    GradientPosEdit->OnChange = [this](TObject* sender) { GradientPosEditChange(sender); };
    HorzEditA = MakeUpDown(this, OverlappingBox, 473, 16, HorzEdit);
    HorzEditA->OnClick = [this](TObject* sender, TUDBtnType) { HorzEditAClick(sender); };
    VertEditA = MakeUpDown(this, OverlappingBox, 473, 44, VertEdit);
    VertEditA->OnClick = [this](TObject* sender, TUDBtnType) { VertEditAClick(sender); };

    ImgBox = new TGroupBox(this);
    ImgBox->SetParent(Panel1);
    ImgBox->SetBounds(0, 160, 776, 162);
    ImgBox->SetCaption(LoadRStr(kAvailable));
    ThumbView = new TFileListView(this);
    ThumbView->SetParent(ImgBox);
    ThumbView->SetBounds(8, 14, 760, 115);
    const int widths[TFileListView::kColumnKinds] = {160, 80, 120, 90, 120, 200};
    for (int kind = 0; kind < TFileListView::kColumnKinds; ++kind)
    {
        ThumbView->SetColumnWidthOf(TFileListView::ColumnKind(kind), widths[kind]);
        ThumbView->SetColumnVisible(TFileListView::ColumnKind(kind), true);
    }
    ThumbView->SetColor(clAppWorkSpace);
    // Dragging starts by itself from the list; the preview's OnDragOver above accepts it as the
    // source.
    ThumbView->SetDragMode(dmAutomatic);
    ThumbView->SetHideSelection(false);
    ThumbView->SetShowHint(true);
    ThumbView->SetTabOrder(0);
    ThumbView->SetViewStyle(vsIcon);
    ThumbView->SetUseAlbum(true);
    ThumbView->SetThumbnailView(true);
    ThumbView->SetItemArrangement(arDefault);
    ThumbView->SetThumbWidth(84);
    ThumbView->SetThumbHeight(68);
    ThumbView->SetThumbBorder(4);
    ThumbView->SetTypeFilter(TFileListView::tfAll);
    ThumbView->SetSortForward(true);
    ThumbView->CreateDesc = NewFileDesc;
    ThumbView->OnChange = [this](TObject*, TListItem*, TItemChange) { ThumbViewChange(); };
    ThumbView->OnDblClick = [this](TObject* sender) { ThumbViewDblClick(sender); };
    ThumbView->InitColumns();

    CropBox = new TCheckBox(this);
    CropBox->SetParent(Panel1);
    CropBox->SetBounds(1, 334, 252, 17);
    CropBox->SetCaption(LoadRStr(kCrop));
    CropBox->SetChecked(true);

    RemoveMenu = new TPopupMenu(this);

    AddImageButton = MakeButton(Panel1, 35, 64, 144, LoadRStrGString(kAddImage), "ArrowsUp");
    AddImageButton->SetOnClick(new GFunctor1_void<TMergeImagesDialog, GcButton*>(
        this, &TMergeImagesDialog::ThumbViewDblClickButton));
    // Nothing is selected yet; ThumbViewChange enables the button with the first selection.
    AddImageButton->SetEnabled(false);
    DeleteImageButton = MakeButton(Panel1, 35, 96, 144, LoadRStrGString(kDeleteImage), "TrashCan");
    DeleteImageButton->SetOnClick(
        new GFunctor1_void<TMergeImagesDialog, GcButton*>(this, &TMergeImagesDialog::DeleteImageClick));
    AddFilesButton = MakeButton(ImgBox, 10, 132, 117, LoadRStrGString(kAdd) + "...", "Picture");
    AddFilesButton->SetOnClick(
        new GFunctor1_void<TMergeImagesDialog, GcButton*>(this, &TMergeImagesDialog::AddFilesClick));
    OkButton = MakeButton(Panel1, 610, 330, 73, LoadRStrGString(kOk), nullptr);
    OkButton->SetOnClick(
        new GFunctor1_void<TMergeImagesDialog, GcButton*>(this, &TMergeImagesDialog::OkClick));
    OkButton->SetDefault(true);
    CancelButton = MakeButton(Panel1, 697, 330, 73, LoadRStrGString(kCancel), nullptr);
    CancelButton->SetOnClick(
        new GFunctor1_void<TMergeImagesDialog, GcButton*>(this, &TMergeImagesDialog::CancelClick));
    CancelButton->SetCancel(true);
    AutoButton = MakeButton(Panel1, 205, 330, 220, LoadRStrGString(kAuto), nullptr);
    AutoButton->SetHint(LoadRStrGString(kAutoHint));
    AutoButton->SetOnClick(
        new GFunctor1_void<TMergeImagesDialog, GcButton*>(this, &TMergeImagesDialog::AutoStitchClick));
    AutoButton->SetEnabled(false);

    // Looked up before the button is made, since its caption here and its action in
    // StartPanoramaProgram both depend on whether the program was found.
    FindPanoramaProgram(m_programPath, m_programFound);
    ProgramButton = MakeButton(Panel1, 435, 330, 150,
                               LoadRStrGString(m_programFound ? kStartProgram : kMoreOptions), nullptr);
    ProgramButton->SetOnClick(
        new GFunctor1_void<TMergeImagesDialog, GcButton*>(this, &TMergeImagesDialog::StartPanoramaProgram));

    // Files handed to the stand-alone program last time are not needed any more.
    DeleteTempFiles(kMergeTempPrefix, "bmp");

    // MergePreviewRow puts a row buffer in here before each rendering, when the preview's width is
    // known.
    m_context.scratchRow = nullptr;
    m_context.xOrigin = 0;
    m_context.yOrigin = 0;
    m_context.zoom = kStartZoom;
    // Links count from 1, and 0 means none is chosen. Link k joins elements k - 1 and k, so the
    // number is also the index of the element that stores the joint.
    m_currentLink = 0;

    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction&) { FormClose(sender); };
    OnResize = [this](TObject*) { LayOut(); };
    // The host may offer no size; the size it gives is still raised to the least one, in case a
    // smaller one was stored.
    const GPoint size = g_browserHost.getMergeDialogSize ? g_browserHost.getMergeDialogSize()
                                                         : GPoint(kDefaultWidth, kDefaultHeight);
    SetSize(std::max(kMinWidth, size.x), std::max(kMinHeight, size.y));
    LayOut();
    SetCentered(true);
    UpdateControls();
}

TMergeImagesDialog::~TMergeImagesDialog()
{
    // The preview lets go of its bitmap before the elements are freed, because the row callback
    // reads their pixels.
    if (CallbackPreview)
        CallbackPreview->ClearBitmap();
    if (g_browserHost.setMergeDialogSize)
        g_browserHost.setMergeDialogSize(GPoint(GetWidth(), GetHeight()));
    for (MergeElem* element : s_elements)
        FreeElem(element);
    s_elements.clear();
    AddImageButton.reset();
    DeleteImageButton.reset();
    AddFilesButton.reset();
    OkButton.reset();
    CancelButton.reset();
    AutoButton.reset();
    ProgramButton.reset();
    // If another dialog has been made since, it stays the current one.
    if (s_dialog == this)
        s_dialog = nullptr;
}

// The lower panel keeps its height and sticks to the bottom; the preview gets the rest. A client
// area of 800 by 600 puts the panel at 241, makes the group box 792 by 242 and the preview inside
// it 780 by 219. The lower limits keep the sizes positive in a very small window.
void TMergeImagesDialog::LayOut()
{
    if (!Preview || !Panel1)
        return;
    const int cw = GetClientWidth();
    const int ch = GetClientHeight();
    const int panelTop = std::max(0, ch - kPanelHeight - 4);
    Panel1->SetBounds(10, panelTop, 777, kPanelHeight);
    const int pw = std::max(24, cw - 8);
    const int ph = std::max(40, panelTop + 4 - 3);
    Preview->SetBounds(4, 3, pw, ph);
    CallbackPreview->SetBounds(4, 15, std::max(1, pw - 12), std::max(1, ph - 23));
    // A larger preview can reach past the end of the merged picture at the old scroll position, so
    // the position is corrected before drawing.
    if (CallbackPreview->IsBitmapLive())
    {
        ClampScroll();
        Redraw();
    }
}

// For use inside another window. The four hidden buttons are those that can end the dialog;
// SetResultOk and SetResultCancel give the host the same outcomes. Later updates change only
// whether buttons are enabled, not whether they show.
void TMergeImagesDialog::SetEmbedded()
{
    SetFrameless(true);
    OkButton->SetVisible(false);
    CancelButton->SetVisible(false);
    AutoButton->Hide();
    ProgramButton->Hide();
}

void TMergeImagesDialog::SetResultOk()
{
    SetModalResult(mrOk);
}

void TMergeImagesDialog::SetResultCancel()
{
    SetModalResult(mrCancel);
}

bool TMergeImagesDialog::GetCrop() const
{
    return CropBox->GetChecked();
}

// Each showing starts with an empty row of pictures: what an earlier showing left is freed first.
// The preview bitmap is made last, when the list and the controls agree again.
void TMergeImagesDialog::FormShow(TObject*)
{
    for (MergeElem* element : s_elements)
        FreeElem(element);
    s_elements.clear();
    AddOpenPicturesToView(ThumbView);
    UpdateControls();
    RebuildRemoveMenu();
    CallbackPreview->RecreateBitmap();
}

// Gives back only the bitmap. The elements stay, because the caller reads them after OK.
void TMergeImagesDialog::FormClose(TObject*)
{
    CallbackPreview->ClearBitmap();
}

// Does nothing while there is no bitmap, that is before the dialog is shown, after it is closed,
// and while RemoveElem is changing the list.
void TMergeImagesDialog::Redraw()
{
    if (CallbackPreview->IsBitmapLive())
        CallbackPreview->Redraw();
}

void TMergeImagesDialog::ThumbViewDblClickButton(GcButton*)
{
    ThumbViewDblClick(nullptr);
}

// The common way in for a double click, a drop on the preview and the add button. It adds one item
// per call, even when several are selected.
void TMergeImagesDialog::ThumbViewDblClick(TObject*)
{
    // Needed besides the disabled controls, since this is also reached without a click on one of
    // them.
    if (m_running)
        return;
    TListItem* item = ThumbView->GetSelected();
    FileDescBase* desc = item ? TFileListView::DescOf(item) : nullptr;
    if (!desc)
        return;
    GTmpWaitCursor wait;
    if (auto* editor = dynamic_cast<EditorFileDesc*>(desc))
    {
        // An open picture is used as it stands in its editor, not read from disk. An item whose
        // picture is gone adds nothing, and the file is not tried instead.
        if (editor->GetPicture())
            AddOpenPictureElem(editor->GetPicture());
        return;
    }
    char path[MAX_PATH * 2] = {};
    // Items that have no path in the file system, such as virtual shell folders, are passed over.
    if (!desc->GetFullIdList() || !SHGetPathFromIDListA(desc->GetFullIdList(), path))
        return;
    AddFileElem(path);
}

// Reads the header for the size, checks it, decodes into a block of that size and copies the
// result into a new element. If a step fails other than the decoding itself, the function returns
// without adding anything and without a message.
void TMergeImagesDialog::AddFileElem(const GString& path)
{
    const GFileName file(path);
    auto* loader = dynamic_cast<LoaderSrv*>(Core::GetLoaderSrv());
    if (!loader || !file.FileExists())
        return;
    Thumbnail header;
    // The first call gets no buffer and serves only to learn the size, which the second call needs
    // for the block.
    if (!loader->ReadImageInfo(file, header, false, GPoint(0, 0), nullptr) || header.width <= 0 ||
        header.height <= 0)
        return;
    // The header's size is the file's word: checked in 64 bits against the program's picture
    // limit before anything is allocated.
    if (!IsSanePictureSize(header.width, header.height))
        return;
    GPoint size(header.width, header.height);
    const size_t count = size_t(size.x) * size_t(size.y);
    // Four bytes a pixel: 4000 by 3000 takes 48,000,000 bytes. GPTR fills the block with zeros,
    // which is why a file that cannot be decoded comes in black.
    auto* block = static_cast<unsigned char*>(GlobalAlloc(GPTR, count * 4));
    if (!block)
        return;
    Thumbnail decoded;
    // A file whose pixels cannot be decoded still comes in, black.
    loader->ReadImageInfo(file, decoded, true, size, block);
    // The step is on unless the user settings turn it off, and also when the settings cannot be
    // opened.
    bool jpx = true;
    if (std::unique_ptr<GIniFile> ini{OpenUserIni()})
        jpx = ini->ReadBool("Dialogs", "JPX", true);
    if (jpx)
    {
        const JPX info(file, *loader);
        // From here on size and block count as they stand after the call, so both are checked
        // again before the copy relies on them. The block can be null here, hence the test before
        // it is freed.
        if (!info.ApplyToBuffer(size, block) || !block || !IsSanePictureSize(size.x, size.y))
        {
            if (block)
                GlobalFree(block);
            return;
        }
    }
    auto element = std::make_unique<MergeElem>();
    // The element keeps its pixels in a new[] array, while the block came from GlobalAlloc. Memory
    // of one kind must not be freed by the other's call, so the pixels are copied instead of
    // handed over.
    element->pixels = new (std::nothrow) uint32_t[size_t(size.x) * size_t(size.y)];
    if (!element->pixels)
    {
        GlobalFree(block);
        return;
    }
    std::memcpy(element->pixels, block, size_t(size.x) * size_t(size.y) * 4);
    GlobalFree(block);
    element->width = size.x;
    element->height = size.y;
    element->fileName = file;
    // Until this point the unique_ptr frees the element on an early return; from here the list
    // owns it.
    s_elements.push_back(element.release());
    AfterAppend();
}

// The element only points at the open picture and copies no pixels. That makes adding cheap, but
// PictureClosing must be called before the picture is destroyed.
void TMergeImagesDialog::AddOpenPictureElem(BV::Picture* picture)
{
    if (!picture)
        return;
    auto element = std::make_unique<MergeElem>();
    element->picture = picture;
    element->isPicture = true;
    element->fileName = GFileName(picture->GetName());
    s_elements.push_back(element.release());
    AfterAppend();
}

// Both ways of adding end here. The second picture makes the first joint, so the controls are
// updated each time, and the menu must be rebuilt because its items carry list indexes.
void TMergeImagesDialog::AfterAppend()
{
    GetMergedPictureSize(s_elements);
    UpdateControls();
    Redraw();
    RebuildRemoveMenu();
}

void TMergeImagesDialog::ThumbViewChange()
{
    AddImageButton->SetEnabled(!m_running && ThumbView->GetSelCount() > 0);
}

void TMergeImagesDialog::AddFilesClick(GcButton*)
{
    if (m_running)
        return;
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    const GString folder = ini ? ini->ReadString("RecentFiles", "PanoramaAddPicPath", "") : GString();
    auto selector = std::make_unique<TImageSelector>(this, folder.GetData());
    if (selector->ShowModal() == mrOk)
    {
        // The paths are read while the selector still exists. They only go into the list of
        // available pictures; the user still has to add them to the row.
        Album& album = selector->ImageView->GetAlbum();
        ThumbView->BeginUpdate();
        for (int i = 0; i < album.GetCount(); ++i)
            ThumbView->AddFile(album.GetPath(i).GetData());
        ThumbView->EndUpdate(false);
        ThumbView->Scroll(16, 0);
    }
    // The folder is remembered after Cancel too, so the next search starts where the user last
    // looked.
    if (ini)
        ini->WriteString("RecentFiles", "PanoramaAddPicPath", selector->GetFolder().c_str());
}

void TMergeImagesDialog::DeleteImageClick(GcButton*)
{
    if (m_running)
        return;
    // The menu opens at the mouse pointer, even if the button was pressed from the keyboard. Its
    // items are already up to date, since each change of the row rebuilds them.
    POINT p{};
    GetCursorPos(&p);
    RemoveMenu->Popup(p.x, p.y);
}

// Must run after each change of the list: a stale tag would remove the wrong picture. It also
// decides on the automatic button, whose state depends on the same count.
void TMergeImagesDialog::RebuildRemoveMenu()
{
    RemoveMenu->GetItems()->Clear();
    const GString text = LoadRStrGString(kImageItem);
    for (size_t i = 0; i < s_elements.size(); ++i)
    {
        auto* item = new TMenuItem(RemoveMenu);
        // The user counts from 1 and the tag from 0: the item shown as 3 removes s_elements[2].
        item->SetCaption(FillNumbers(text, int(i) + 1, 0).GetData());
        item->SetTag(int(i));
        item->OnClick = [this](TObject* sender) { RemoveMenuItemClick(sender); };
        RemoveMenu->GetItems()->Add(item);
    }
    const size_t n = s_elements.size();
    AutoButton->SetEnabled(!m_running && n >= 1 && n <= size_t(kMaxAutoInputs) &&
                           PanoramaLibrary::IsAvailable());
}

void TMergeImagesDialog::RemoveMenuItemClick(TObject* sender)
{
    auto* item = dynamic_cast<TMenuItem*>(sender);
    // The tag is checked against the list as it is now, because RemoveElem indexes without a check
    // of its own.
    if (!item || m_running || item->GetTag() < 0 || size_t(item->GetTag()) >= s_elements.size())
        return;
    RemoveElem(size_t(item->GetTag()));
}

// Needs a valid index. The preview bitmap is cleared before the element is freed and made anew
// once the list, the controls and the scroll position are consistent, so no row is drawn from a
// freed element.
void TMergeImagesDialog::RemoveElem(size_t index)
{
    CallbackPreview->ClearBitmap();
    FreeElem(s_elements[index]);
    s_elements.erase(s_elements.begin() + index);
    // The following element's joint described its fit to the picture just removed, so it starts
    // again without overlap and with full fading width. If element 1 of four goes, old element 2
    // moves to 1 and is reset, while old element 3 keeps its joint with it.
    if (index < s_elements.size())
    {
        MergeElem* next = s_elements[index];
        next->overlap = 0;
        next->verticalOffset = 0;
        next->blendPosition = 0;
        next->blendWidth = 100;
    }
    GetMergedPictureSize(s_elements);
    RebuildRemoveMenu();
    UpdateControls();
    ClampScroll();
    CallbackPreview->RecreateBitmap();
}

// To be called while the picture still exists, since both the row and the list of available
// pictures point at it. Without a dialog there is nothing to drop.
void TMergeImagesDialog::PictureClosing(BV::Picture* picture)
{
    TMergeImagesDialog* dialog = s_dialog;
    if (!picture || !dialog)
        return;
    // The list's items of the picture go too: a later double click must not reach it.
    for (int i = dialog->ThumbView->GetItems()->GetCount() - 1; i >= 0; --i)
    {
        TListItem* item = dialog->ThumbView->GetItems()->GetItem(i);
        auto* editor = dynamic_cast<EditorFileDesc*>(TFileListView::DescOf(item));
        if (editor && editor->GetPicture() == picture)
            dialog->ThumbView->DeleteItem(item);
    }
    bool removed = false;
    // The same picture can stand in the row several times; the loop removes each of them, again
    // from the end so that the remaining indexes stay right.
    for (size_t i = s_elements.size(); i-- > 0;)
        if (s_elements[i]->isPicture && s_elements[i]->picture == picture)
        {
            dialog->RemoveElem(i);
            removed = true;
        }
    if (!removed)
        return;
    dialog->ThumbViewChange();
}

// Brings the controls in line with the list and the chosen joint. Setting ranges and positions can
// fire the controls' change events; m_updating makes the handlers ignore them, or half-set values
// would be written back into the joint.
void TMergeImagesDialog::UpdateControls()
{
    m_updating = true;
    const int n = int(s_elements.size());
    if (n >= 2)
    {
        TStrings* items = LinkBox->GetItems();
        // The entries depend only on the count, so they are rebuilt only when it changes and the
        // user's choice otherwise stays. Three pictures give two entries, for 1 and 2 and for 2
        // and 3.
        if (items->GetCount() != n - 1)
        {
            items->Clear();
            const GString format = LoadRStrGString(kLinkItem);
            for (int i = 1; i <= n - 1; ++i)
                items->Add(FillNumbers(format, i, i + 1).GetData());
        }
        // Happens after a removal: with four pictures and link 3 chosen, removing one leaves two
        // entries, so entry 1 is selected and the link becomes 2.
        if (items->GetCount() < m_currentLink)
        {
            LinkBox->SetItemIndex(items->GetCount() - 1);
            m_currentLink = LinkBox->GetItemIndex() + 1;
        }
        if (LinkBox->GetItemIndex() < 0)
        {
            LinkBox->SetItemIndex(0);
            m_currentLink = 1;
        }
        for (TWinControl* control :
             std::initializer_list<TWinControl*>{LinkBox, HorzBar, HorzEdit, HorzEditA, VertBar, VertEdit,
                                                 VertEditA, GradientWBar, GradientWEdit})
            control->SetEnabled(true);
        // Entry k joins elements k and k + 1, and the values shown belong to the right-hand one.
        const int k = LinkBox->GetItemIndex();
        if (k + 1 < n)
        {
            const MergeElem& left = *s_elements[k];
            const MergeElem& right = *s_elements[k + 1];
            const GPoint l = SizeOfElem(left);
            const GPoint r = SizeOfElem(right);
            // The values are read before the ranges change, so that no clamping reaches them.
            const int overlap = right.overlap;
            const int offset = right.verticalOffset;
            const int blendWidth = right.blendWidth;
            const int blendPosition = right.blendPosition;
            // The limits follow from both heights: a left picture 600 high and a right one 400
            // high give -400 to 600. The bar, the edit and its arrows need the same limits, since
            // they pass values to each other.
            VertBar->SetMin(-r.y);
            VertBar->SetMax(l.y);
            VertEdit->SetMin(-r.y);
            VertEdit->SetMax(l.y);
            VertEditA->SetMin(-r.y);
            VertEditA->SetMax(l.y);
            VertBar->SetPosition(offset);
            // The overlap cannot exceed the narrower picture: widths of 800 and 500 allow up to
            // 500.
            const int horzMax = std::min(r.x, l.x);
            HorzBar->SetMax(horzMax);
            HorzEdit->SetMax(horzMax);
            HorzEditA->SetMax(horzMax);
            HorzBar->SetPosition(overlap);
            VertBar->SetFrequency(FrequencyFor(VertBar->GetMax() - VertBar->GetMin()));
            HorzBar->SetFrequency(FrequencyFor(HorzBar->GetMax() - HorzBar->GetMin()));
            VertEdit->SetPosition(offset);
            VertEditA->SetPosition(offset);
            HorzEdit->SetPosition(overlap);
            HorzEditA->SetPosition(overlap);
            GradientWBar->SetPosition(blendWidth);
            GradientWEdit->SetPosition(blendWidth);
            GradientPosEdit->SetPosition(blendPosition);
            GradientPosBar->SetPosition(blendPosition);
        }
        UpdatePositionControls(GradientWBar->GetPosition());
    }
    else
    {
        // With fewer than two pictures there is no joint to edit. m_currentLink may keep its old
        // number here; StoreJoint compares it with the list's size before using it.
        LinkBox->GetItems()->Clear();
        LinkBox->SetEnabled(false);
        VertBar->SetMin(0);
        VertBar->SetMax(100);
        VertBar->SetPosition(0);
        HorzBar->SetMax(100);
        HorzBar->SetPosition(0);
        HorzEdit->SetMax(100);
        HorzEditA->SetMax(100);
        HorzEdit->SetPosition(0);
        VertEdit->SetMin(0);
        VertEdit->SetMax(100);
        VertEditA->SetMin(0);
        VertEditA->SetMax(100);
        VertEdit->SetPosition(0);
        GradientWBar->SetPosition(0);
        GradientWEdit->SetPosition(0);
        GradientPosEdit->SetPosition(0);
        GradientPosBar->SetPosition(0);
        for (TWinControl* control : std::initializer_list<TWinControl*>{
                 HorzBar, HorzEdit, HorzEditA, VertBar, VertEdit, VertEditA, GradientWBar, GradientWEdit,
                 GradientPosEdit, GradientPosBar})
            control->SetEnabled(false);
    }
    DeleteImageButton->SetEnabled(!m_running && n >= 1);
    m_updating = false;
}

// At 100, the full width, the fading's position cannot be edited; a smaller width unlocks it.
void TMergeImagesDialog::UpdatePositionControls(int blendWidth)
{
    GradientPosEdit->SetEnabled(blendWidth != 100);
    GradientPosBar->SetEnabled(blendWidth != 100);
}

void TMergeImagesDialog::LinkBoxChange(TObject*)
{
    m_currentLink = LinkBox->GetItemIndex() + 1;
    UpdateControls();
    ClampScroll();
    Redraw();
}

// Writes one value of the chosen joint: 0 is the overlap, 1 the vertical offset, 2 the fading
// width and anything else its position. Link 2 writes to element 2, the right-hand picture of the
// pair; a link without such an element is ignored.
void TMergeImagesDialog::StoreJoint(int which, int value)
{
    if (m_updating || m_currentLink <= 0 || m_currentLink >= int(s_elements.size()))
        return;
    MergeElem& e = *s_elements[m_currentLink];
    switch (which)
    {
    case 0:
        // Pictures can touch or overlap but have no gap between them; the vertical offset below
        // may be negative.
        e.overlap = std::max(0, value);
        break;
    case 1:
        e.verticalOffset = value;
        break;
    case 2:
        e.blendWidth = value;
        break;
    default:
        e.blendPosition = value;
        break;
    }
    GetMergedPictureSize(s_elements);
}

// A larger overlap shortens the merged picture, which can leave the scroll position beyond its
// end, hence the correction before the redraw.
void TMergeImagesDialog::AfterJointChange()
{
    if (m_updating)
        return;
    ClampScroll();
    Redraw();
}

// The bar is the hub of its group: typing and the arrows only set the bar, and this handler passes
// the value to the other two controls, stores it and redraws. Setting the edit here does not come
// back as a change, since its event answers typing only. The value is stored first because the
// scroll correction needs the new size.
void TMergeImagesDialog::HorzBarChange(TObject*)
{
    if (m_updating)
        return;
    HorzEdit->SetPosition(HorzBar->GetPosition());
    HorzEditA->SetPosition(HorzBar->GetPosition());
    StoreJoint(0, HorzBar->GetPosition());
    AfterJointChange();
}

void TMergeImagesDialog::VertBarChange(TObject*)
{
    if (m_updating)
        return;
    VertEdit->SetPosition(VertBar->GetPosition());
    VertEditA->SetPosition(VertBar->GetPosition());
    StoreJoint(1, VertBar->GetPosition());
    AfterJointChange();
}

void TMergeImagesDialog::GradientWBarChange(TObject*)
{
    if (m_updating)
        return;
    GradientWEdit->SetPosition(GradientWBar->GetPosition());
    StoreJoint(2, GradientWBar->GetPosition());
    // Reaching or leaving 100 locks or unlocks the position controls at once, without a full
    // update.
    UpdatePositionControls(GradientWBar->GetPosition());
    AfterJointChange();
}

void TMergeImagesDialog::GradientPosBarChange(TObject*)
{
    if (m_updating)
        return;
    GradientPosEdit->SetPosition(GradientPosBar->GetPosition());
    StoreJoint(3, GradientPosBar->GetPosition());
    AfterJointChange();
}

// The edits' change events come only from what the user typed.
void TMergeImagesDialog::HorzEditChange(TObject*)
{
    if (m_updating)
        return;
    // The bar's own change handler does the storing and redrawing, so it must not be repeated
    // here.
    HorzBar->SetPosition(HorzEdit->GetPosition());
}

void TMergeImagesDialog::VertEditChange(TObject*)
{
    if (m_updating)
        return;
    VertBar->SetPosition(VertEdit->GetPosition());
}

void TMergeImagesDialog::GradientWEditChange(TObject*)
{
    if (m_updating)
        return;
    GradientWBar->SetPosition(GradientWEdit->GetPosition());
}

void TMergeImagesDialog::GradientPosEditChange(TObject*)
{
    if (m_updating)
        return;
    GradientPosBar->SetPosition(GradientPosEdit->GetPosition());
}

void TMergeImagesDialog::HorzEditAClick(TObject*)
{
    if (m_updating)
        return;
    // The edit takes the arrows' value first and the bar then takes it from the edit, so both end
    // on the same number.
    HorzEdit->SetPosition(HorzEditA->GetPosition());
    HorzBar->SetPosition(HorzEdit->GetPosition());
}

void TMergeImagesDialog::VertEditAClick(TObject*)
{
    if (m_updating)
        return;
    VertEdit->SetPosition(VertEditA->GetPosition());
    VertBar->SetPosition(VertEdit->GetPosition());
}

// Keeps the visible part inside the merged picture. The origin is in preview pixels at the current
// zoom. With a picture 1000 wide, a preview of 400 and an origin of 700, only 300 pixels would be
// left, so the origin goes back by 100 to 600.
void TMergeImagesDialog::ClampScroll()
{
    m_context.xOrigin = std::max(0, m_context.xOrigin);
    m_context.yOrigin = std::max(0, m_context.yOrigin);
    const GPoint size = GetMergedPictureSize(s_elements);
    const int w = PictureToViewCoord(size.x, m_context.zoom);
    const int h = PictureToViewCoord(size.y, m_context.zoom);
    const int pw = CallbackPreview->GetWidth();
    const int ph = CallbackPreview->GetHeight();
    if (w - m_context.xOrigin < pw)
        m_context.xOrigin -= pw - (w - m_context.xOrigin);
    if (h - m_context.yOrigin < ph)
        m_context.yOrigin -= ph - (h - m_context.yOrigin);
    // For a picture smaller than the preview the step above goes below zero: 300 in a preview of
    // 400 gives -100. This brings it back to 0, so the picture sits at the top left.
    m_context.xOrigin = std::max(0, m_context.xOrigin);
    m_context.yOrigin = std::max(0, m_context.yOrigin);
}

void TMergeImagesDialog::ZoomInButtonClick(TObject*)
{
    if (m_context.zoom >= kMaxZoom)
        return;
    ++m_context.zoom;
    // One zoom step doubles the scale, so the origin doubles too and the same spot stays at the
    // top left: 120 becomes 240. ClampScroll moves it only if the edge is near.
    m_context.xOrigin *= 2;
    m_context.yOrigin *= 2;
    ClampScroll();
    Redraw();
}

void TMergeImagesDialog::ZoomOutButtonClick(TObject*)
{
    if (m_context.zoom <= kMinZoom)
        return;
    --m_context.zoom;
    // The reverse of zooming in; an odd origin loses its half pixel, so 241 becomes 120.
    m_context.xOrigin /= 2;
    m_context.yOrigin /= 2;
    ClampScroll();
    Redraw();
}

void TMergeImagesDialog::CallbackPreviewMouseMove(TObject*, int x, int y, bool leftDown)
{
    if (!leftDown)
        return;
    // The first move with the button down only records the place. After that the origin moves
    // against the mouse: going from 100 to 130 takes 30 off it, and the picture follows the
    // pointer.
    if (m_haveLast)
    {
        m_context.xOrigin -= x - m_lastX;
        m_context.yOrigin -= y - m_lastY;
        ClampScroll();
    }
    m_haveLast = true;
    m_lastX = x;
    m_lastY = y;
    Redraw();
}

void TMergeImagesDialog::CallbackPreviewMouseUp(TObject*)
{
    // Without this the next drag would measure from where the last one ended, and the picture
    // would jump.
    m_haveLast = false;
}

// Fills one row of the preview: renders the merged pictures at the current zoom and scroll
// position, then corrects the colours for the monitor. Only the preview gets this correction; the
// elements' pixels stay as they are.
void TMergeImagesDialog::MergePreviewRow(int row, uint32_t* pixels)
{
    TBitmap* bitmap = CallbackPreview->GetPicture()->GetBitmap();
    const int length = bitmap ? bitmap->GetWidth() : 0;
    if (length <= 0)
        return;
    // The row is as long as the preview is wide, however wide that is.
    if (m_scratch.size() < size_t(length))
        m_scratch.assign(size_t(length), 0);
    // Set on each call, because the buffer may have moved when it grew. It grows with the preview
    // and does not shrink.
    m_context.scratchRow = m_scratch.data();
    RenderMergedRow(s_elements, row, m_context, pixels, length);
    const unsigned char* table = MonitorGammaTable.data();
    for (int i = 0; i < length; ++i)
    {
        // The table holds three runs of 256 entries, one for each colour byte. For 0x102030 the
        // low byte 0x30 reads entry 560, the middle 0x20 entry 288 and the high 0x10 entry 16. The
        // top byte of the result is 0.
        const uint32_t p = pixels[i];
        pixels[i] = uint32_t(table[512 + (p & 0xFF)]) | uint32_t(table[256 + (p >> 8 & 0xFF)]) << 8 |
                    uint32_t(table[p >> 16 & 0xFF]) << 16;
    }
}

void TMergeImagesDialog::OkClick(GcButton*)
{
    if (!m_running)
        SetResultOk();
}

void TMergeImagesDialog::CancelClick(GcButton*)
{
    if (!m_running)
        SetResultCancel();
}

// The flag is set before anything else, because the updates at the end read it to decide which
// buttons may be used.
void TMergeImagesDialog::SetBusy(bool busy)
{
    m_running = busy;
    // Every other action of the dialog waits while a run lets messages through: a second run
    // would replace the current stitcher.
    for (GcButton* button : {AddImageButton.get(), DeleteImageButton.get(), AddFilesButton.get(),
                             OkButton.get(), CancelButton.get(), AutoButton.get(), ProgramButton.get()})
        button->SetEnabled(!busy);
    for (TControl* control : std::initializer_list<TControl*>{ThumbView, OverlappingBox, ZoomInButton,
                                                              ZoomOutButton, CropBox, CallbackPreview})
        control->SetEnabled(!busy);
    // Everything has just been enabled without regard to the selection or the count. These three
    // calls switch off again what does not apply, such as the add button without a selection.
    if (!busy)
    {
        ThumbViewChange();
        UpdateControls();
        RebuildRemoveMenu();
    }
}

void TMergeImagesDialog::AutoStitchClick(GcButton*)
{
    // The same limits as for the button's state in RebuildRemoveMenu, checked again at the moment
    // of the run.
    if (m_running || s_elements.empty() || s_elements.size() > size_t(kMaxAutoInputs))
        return;
    std::vector<GString> files;
    WriteMergeTempFiles(s_elements, files, false);
    bool cancelled = false;
    if (!files.empty())
    {
        // The dialog is blocked for as long as the stitcher exists, and the inner block makes sure
        // that it is gone before the controls come back.
        SetBusy(true);
        {
            Panorama panorama;
            BV::Picture* picture = panorama.Stitch(files, cancelled);
            if (picture)
            {
                // The result exists in no file yet, so it is marked as changed and gets a numbered
                // name before its window opens.
                picture->SetModified(true);
                picture->SetFileName(LoadRStrGString(kPanoramaName) +
                                     GString(g_browserHost.NextUntitledNumber()));
                g_browserHost.OpenPictureWindow(picture);
            }
        }
        SetBusy(false);
    }
    // The files go after any outcome, and only once the stitcher that reads them is destroyed.
    DeleteMergeTempFiles(files);
    // The result, if there is one, already has its own window, so the dialog ends with Cancel to
    // keep the caller from merging the row as well. If the user stopped the run, the dialog stays
    // open with the row as it was.
    if (!cancelled)
        SetResultCancel();
}

void TMergeImagesDialog::StartPanoramaProgram(GcButton*)
{
    if (m_running)
        return;
    if (m_programFound)
    {
        std::vector<GString> files;
        // These files must outlive the dialog because the other program reads them in its own
        // time; the constructor of the next dialog clears them away.
        WriteMergeTempFiles(s_elements, files, true);
        // Each name one argument, whatever it holds; the files stay for the program to read.
        std::vector<std::string> arguments;
        for (const GString& file : files)
            arguments.emplace_back(file.GetData());
        win32::StartProgram(m_programPath.GetData(), arguments);
        // The other program takes over the joining, so for the caller this counts as Cancel.
        SetResultCancel();
        return;
    }
    // Without the program the button only offers information about it, and the dialog stays open
    // whatever the answer.
    const GcMessageDlg::ButtonVector buttons = {{GcMessageDlg::Yes, LoadRStrGString(kMoreInformation)},
                                                {GcMessageDlg::Cancel, LoadRStrGString(kCancel)}};
    GString text = LoadRStrGString(kInvitation);
    text.UnescapeNewlines();
    auto box = std::make_unique<GcMessageDlg>(this, kMessageWidth, buttons, 1, 0, text);
    // The host opens the page and knows it by this name; if it offers no such function, the answer
    // has no effect.
    if (box->Execute() == GcMessageDlg::Yes && g_browserHost.openWebLink)
        g_browserHost.openWebLink("PanoramaUpdLink");
}

/*
 * Builds a dialog of captions and values in code, then fills it from a picture each time it is
 * shown. The constructor creates two sheets with their groups, rows and list, and sets FormShow as
 * the OnShow handler; no picture data is read before that. FormShow turns the picture's size,
 * name, format, resolution and state into text and lists the EXIF entries on the second sheet.
 * Picture and loader are kept as plain pointers, so both must stay alive while the dialog can be
 * shown. The helpers at the top cut long names by UTF-8 characters instead of bytes.
 */
#include "TPicInfoDialog.h"

#include "DialogControls.h"
#include "ExifTags.h"
#include "GFileName.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "RStr.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListColumn.h"
#include "TListColumns.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TListView.h"
#include "TPageControl.h"
#include "TTabSheet.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace
{

constexpr int kTitle = 49321;
constexpr int kGeneral = 49216;
constexpr int kExifData = 49470;
constexpr int kFile = 49356;
constexpr int kFileName = 49362;
constexpr int kFileType = 49364;
constexpr int kImage = 49297;
constexpr int kSize = 49543;
constexpr int kResolution = 49242;
constexpr int kState = 50054;
constexpr int kSaved = 49535;
constexpr int kMask = 49722;
constexpr int kObjects = 49850;
constexpr int kYes = 49614;
constexpr int kNo = 49788;
constexpr int kUnknown = 50372;
constexpr int kDpiX = 49389;
constexpr int kDpiY = 49391;
constexpr int kOk = 49860;
constexpr size_t kMaxNameChars = 30;

TGroupBox* MakeGroup(TWinControl* parent, TComponent* owner, int left, int top, int width, int height,
                     int textId)
{
    auto* group = new TGroupBox(owner);
    group->SetParent(parent);
    group->SetBounds(left, top, width, height);
    group->SetCaption(LoadRStrGString(textId).GetData());
    return group;
}

// A caption at (8, top) and its value at (valueLeft, top), which is returned. The value moves
// left up to just after its caption, so that long values keep room in the group.
TLabel* MakeRow(TWinControl* parent, TComponent* owner, int top, int valueLeft, const GString& caption)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(8);
    label->SetTop(top);
    label->SetCaption(caption.GetData());
    auto* value = new TLabel(owner);
    value->SetParent(parent);
    value->SetLeft(valueLeft);
    value->SetTop(top);
    return value;
}

// The values of a group start together, 8 pixels after the widest caption, at most at valueLeft.
void AlignValues(std::initializer_list<TLabel*> values, int valueLeft)
{
    // A caption is recognised only by its place: a label in the same parent, 8 pixels from the
    // left, with the top of the value. Rows must therefore keep the layout of MakeRow. Captions 40
    // and 60 pixels wide give 8 + 60 + 8 = 76; one 120 wide gives 136, which the second loop cuts
    // to valueLeft.
    int left = 0;
    for (TLabel* value : values)
        if (TWinControl* parent = value->GetParent())
            for (int i = 0; i < parent->GetControlCount(); ++i)
                if (auto* caption = dynamic_cast<TLabel*>(parent->GetControl(i));
                    caption && caption->GetLeft() == 8 && caption->GetTop() == value->GetTop())
                    left = std::max(left, 8 + caption->GetWidth() + 8);
    // A second pass, because the widest caption is known only after all rows were measured.
    for (TLabel* value : values)
        value->SetLeft(std::min(valueLeft, left));
}

// The byte offsets at which the UTF-8 characters of the text start; a stray continuation byte
// counts as a character of its own, so nothing is lost.
std::vector<size_t> CharStarts(const std::string& text)
{
    // A byte of the form 10xxxxxx continues a character, any other byte starts one. The bytes 61
    // C3 A4 give the starts 0 and 1. A run of continuation bytes gets a new start after four
    // bytes, the longest UTF-8 sequence. The test for an empty vector must come before back() is
    // used.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 || starts.empty() || i - starts.back() >= 4)
            starts.push_back(i);
    return starts;
}

std::string FirstChars(const std::string& text, size_t count)
{
    // The start of character number count is the byte where the cut falls. The comparison keeps
    // that index in range and returns a shorter text, or an empty one, unchanged.
    const std::vector<size_t> starts = CharStarts(text);
    return count >= starts.size() ? text : text.substr(0, starts[count]);
}

std::string LastChars(const std::string& text, size_t count)
{
    // Counts back from the end: with 5 characters and a count of 2 the text is cut at starts[3].
    // The count must be at least 1; the callers pass 27 and 24.
    const std::vector<size_t> starts = CharStarts(text);
    return count >= starts.size() ? text : text.substr(starts[starts.size() - count]);
}

std::string Str(const GString& text)
{
    // A std::string must not be built from a null pointer, so null data becomes an empty text.
    return text.GetData() ? text.GetData() : "";
}

} // namespace

std::string TPicInfoDialog::ShortenFileName(const std::string& path)
{
    // Without a slash the whole path counts as the name.
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Taken from 28 characters on: three dots and the last 27 make exactly 30.
    if (CharStarts(name).size() + 3 > kMaxNameChars)
        return "..." + LastChars(name, kMaxNameChars - 3);
    // Here the name has at most 27 characters, so the folders make the path long. A path of 40
    // characters keeps its first 3 and last 24, with three dots between them: 30 again.
    if (CharStarts(path).size() > kMaxNameChars)
        return FirstChars(path, 3) + "..." + LastChars(path, kMaxNameChars - 6);
    return path;
}

TPicInfoDialog::TPicInfoDialog(TComponent* owner, BV::Picture* picture, const LoaderSrv* loader)
    : DialogSkinForm(owner), m_picture(picture), m_loader(loader)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(404);
    SetClientHeight(216);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTitle));

    PageControl = new TPageControl(this);
    PageControl->SetParent(this);
    PageControl->SetBounds(0, 0, 401, 185);
    TabSheet1 = new TTabSheet(this);
    TabSheet1->SetPageControl(PageControl);
    TabSheet1->SetCaption(LoadRStrGString(kGeneral).GetData());
    TabSheet2 = new TTabSheet(this);
    TabSheet2->SetPageControl(PageControl);
    TabSheet2->SetCaption(LoadRStrGString(kExifData).GetData());
    PageControl->SetActivePage(TabSheet1);

    TGroupBox* fileBox = MakeGroup(TabSheet1, this, 0, 4, 393, 53, kFile);
    FileName = MakeRow(fileBox, this, 16, 112, Colon(kFileName));
    // Automatic sizing goes off first, so that the label keeps the fixed bounds set below whatever
    // its text.
    FileName->SetAutoSize(false);
    // An ampersand in a file name is shown as it is, not taken as the mark of a shortcut letter.
    FileName->SetShowAccelChar(false);
    FileName->SetBounds(112, 15, 273, 18);
    DataType = MakeRow(fileBox, this, 32, 112, Colon(kFileType));
    TGroupBox* picBox = MakeGroup(TabSheet1, this, 0, 64, 217, 89, kImage);
    Size = MakeRow(picBox, this, 16, 104, Colon(kSize));
    Resolution = MakeRow(picBox, this, 32, 104, Colon(kResolution));
    // Needs the captions in place, since it measures their widths; MakeRow has set them by now.
    AlignValues({Size, Resolution}, 104);
    TGroupBox* statusBox = MakeGroup(TabSheet1, this, 224, 64, 169, 89, kState);
    Saved = MakeRow(statusBox, this, 16, 96, LoadRStrGString(kSaved));
    Mask = MakeRow(statusBox, this, 32, 96, Colon(kMask));
    Objects = MakeRow(statusBox, this, 48, 96, Colon(kObjects));

    ExifGrid = new TListView(this);
    ExifGrid->SetParent(TabSheet2);
    ExifGrid->SetAlign(alClient);
    ExifGrid->SetViewStyle(vsReport);
    ExifGrid->SetShowColumnHeaders(false);
    ExifGrid->SetRowSelect(true);
    ExifGrid->SetReadOnly(true);
    ExifGrid->GetColumns()->Add()->SetWidth(136);
    ExifGrid->GetColumns()->Add()->SetWidth(136);

    // Created without an owner: the unique_ptr alone deletes the button, while the controls above
    // are owned by the form.
    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(172, 190, 73, 25);
    OkButton->SetCaption(LoadRStrGString(kOk));
    OkButton->SetOnClick(new GFunctor1_void<TPicInfoDialog, GcButton*>(this, &TPicInfoDialog::OkClick));
    OkButton->Show();

    OnShow = [this](TObject* sender) { FormShow(sender); };
}

TPicInfoDialog::~TPicInfoDialog()
{
    // The skinned components go before the windows they lie on.
    OkButton.reset();
}

void TPicInfoDialog::FormShow(TObject*)
{
    // Leaves before any field is touched, as everything below reads the picture.
    if (!m_picture)
    {
        SetModalResult(mrCancel);
        return;
    }
    const BV::Picture& picture = *m_picture;
    Size->SetCaption(
        (std::to_string(picture.GetWidth()) + " x " + std::to_string(picture.GetHeight())).c_str());
    FileName->SetCaption(ShortenFileName(Str(picture.GetFileName())).c_str());
    // A format number of 0 also shows as unknown, even with a loader.
    const GString type = picture.GetFormatId() != 0 && m_loader
                             ? m_loader->GetFormatDescription(picture.GetFormatId())
                             : LoadRStrGString(kUnknown);
    DataType->SetCaption(Str(type).c_str());
    // One label holds both resolutions as two lines; 72 in both directions gives "72.00" twice,
    // each followed by its unit text. The buffer is used again for the second value, so the first
    // must be copied into text before.
    char resolution[64];
    std::snprintf(resolution, sizeof resolution, "%.2f", picture.GetResolutionX());
    std::string text = std::string(resolution) + " " + Str(LoadRStrGString(kDpiX)) + "\n";
    std::snprintf(resolution, sizeof resolution, "%.2f", picture.GetResolutionY());
    text += std::string(resolution) + " " + Str(LoadRStrGString(kDpiY));
    Resolution->SetCaption(text.c_str());
    const GString yes = LoadRStrGString(kYes);
    const GString no = LoadRStrGString(kNo);
    // The answer is turned round: a modified picture shows no.
    Saved->SetCaption(Str(picture.IsModified() ? no : yes).c_str());
    Mask->SetCaption(Str(picture.HasSelection() ? yes : no).c_str());
    // One layer is left out of the count, so a picture with a single layer shows 0.
    Objects->SetCaption(std::to_string(picture.GetLayerCount() - 1).c_str());

    const ExifTags* exif = picture.GetExifTags();
    // Set on each showing, in both directions, so the tab follows the picture's present state. The
    // list is emptied before the early return, or entries of an earlier showing would remain.
    TabSheet2->SetTabVisible(exif && !exif->IsEmpty());
    ExifGrid->GetItems()->Clear();
    if (!exif || exif->IsEmpty())
        return;
    // Widths are in pixels. The start value of 10 keeps the second column at least 26 wide; a
    // widest value of 200 gives 216.
    int widest = 10;
    for (const auto& [number, tag] : exif->GetMainMap())
    {
        if (!tag)
            continue;
        TListItem* row = ExifGrid->GetItems()->Add();
        row->SetCaption(Str(tag->GetName()).c_str());
        row->GetSubItems()->Add(Str(tag->GetValue()).c_str());
        widest = std::max(widest, GetCanvas()->TextWidth(Str(tag->GetValue()).c_str()));
    }
    ExifGrid->GetColumns()->GetItem(1)->SetWidth(widest + 16);
}

void TPicInfoDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

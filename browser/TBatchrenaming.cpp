/*
 * Lets the user set a name template and a start number and shows the resulting names beside the
 * old ones. FormShow fills the list from Files, and each change to the template or number leads to
 * UpdatePreview, which has MakeName work out the new name of every row. Typed templates pass
 * through FilterTemplate first. The buttons only set the modal result; no file is renamed here.
 */
#include "TBatchrenaming.h"

#include "FileDescBase.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "RStr.h"
#include "TEdit.h"
#include "TFileListView.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TListColumn.h"
#include "TListColumns.h"
#include "TListItem.h"
#include "TListItems.h"
#include "TListView.h"
#include "TUpDown.h"

#include <algorithm>
#include <string>

namespace
{

constexpr int kCaption = 51000;      // "Rename sequence"
constexpr int kEditTemplate = 51001; // "edit template"
constexpr int kTemplateText = 51002; // "Template:"
constexpr int kStartAt = 51003;      // "Start at:"
constexpr int kHint = 51004;         // "Add # to insert numbering"
constexpr int kOriginalName = 51005; // "Original filename"
constexpr int kNewName = 51006;      // "New filename:"
constexpr int kRename = 51007;       // "Rename"
constexpr int kCancel = 49185;       // "Cancel"

TLabel* RightLabel(TWinControl* parent, TComponent* owner, int right, int top, const AnsiString& text)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetCaption(text);
    label->SetTop(top);
    // The width is known only once the caption is set, so the left edge comes last. With right 90
    // and a text 50 wide the label starts at 40; a text wider than 90 starts at 0 and runs past
    // the right edge.
    label->SetLeft(std::max(0, right - label->GetWidth()));
    return label;
}

} // namespace

TBatchrenaming::TBatchrenaming(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    HandleNeeded();
    // The group box and the list end at 4 + 265 = 269; 4 more pixels repeat the left margin.
    SetClientWidth(269 + 4);
    SetClientHeight(325);
    SetCaption(LoadRStrGString(kCaption));

    GroupBox = new TGroupBox(this);
    GroupBox->SetParent(this);
    GroupBox->SetBounds(4, 0, 265, 113);
    GroupBox->SetCaption(LoadRStr(kEditTemplate));
    TemplateLabel = RightLabel(GroupBox, this, 90, 28, LoadRStr(kTemplateText));
    TemplateEdit = new TEdit(this);
    TemplateEdit->SetParent(GroupBox);
    TemplateEdit->SetBounds(96, 24, 129, 21);
    TemplateEdit->SetMaxLength(kMaxTemplate);
    TemplateEdit->SetText("Name#");
    // Attached after the initial text is set, so that setting it cannot reach UpdatePreview before
    // the list below exists.
    TemplateEdit->OnChange = [this](TObject* sender) { TemplateEditChange(sender); };
    StartLabel = RightLabel(GroupBox, this, 90, 56, LoadRStr(kStartAt));
    StartEdit = new TIntEdit(this);
    StartEdit->SetParent(GroupBox);
    StartEdit->SetBounds(96, 52, 41, 21);
    StartEdit->SetMin(0);
    StartEdit->SetMax(kMaxStart);
    StartEdit->SetPosition(0);
    StartEdit->OnChange = [this](TObject* sender) { StartEditChange(sender); };
    StartEditA = new TUpDown(this);
    StartEditA->SetParent(GroupBox);
    StartEditA->SetBounds(137, 52, 10, 21);
    StartEditA->SetMin(0);
    // The same range as the edit, so a position copied over by StartEditAClick is valid there.
    StartEditA->SetMax(kMaxStart);
    StartEditA->SetWrap(false);
    StartEditA->SetThousands(false);
    StartEditA->SetAssociate(StartEdit);
    StartEditA->OnClick = [this](TObject* sender, TUDBtnType) { StartEditAClick(sender); };
    HintLabel = new TLabel(this);
    HintLabel->SetParent(GroupBox);
    // A fixed box: the text wraps inside it instead of the label taking the text's size.
    HintLabel->SetAutoSize(false);
    HintLabel->SetWordWrap(true);
    HintLabel->SetCaption(LoadRStr(kHint));
    HintLabel->SetBounds(16, 80, 218, 26);

    NamePreview = new TListView(this);
    NamePreview->SetParent(this);
    NamePreview->SetBounds(4, 120, 265, 169);
    NamePreview->SetViewStyle(vsReport);
    NamePreview->SetReadOnly(true);
    NamePreview->SetRowSelect(true);
    NamePreview->SetColumnClick(false);
    TListColumn* oldColumn = NamePreview->GetColumns()->Add();
    oldColumn->SetCaption(LoadRStr(kOriginalName));
    oldColumn->SetWidth(128);
    TListColumn* newColumn = NamePreview->GetColumns()->Add();
    newColumn->SetCaption(LoadRStr(kNewName));
    // Gives 133, so both columns together take 261 of the 265 pixels and leave 4 spare.
    newColumn->SetWidth(265 - 128 - 4);

    RenameButton = std::make_unique<GcButton>(nullptr);
    RenameButton->SetParentWindow(this);
    RenameButton->SetBounds(8, 296, 81, 25);
    RenameButton->SetCaption(LoadRStrGString(kRename));
    RenameButton->SetOnClick(
        new GFunctor1_void<TBatchrenaming, GcButton*>(this, &TBatchrenaming::RenameClick));
    RenameButton->Show();
    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(96, 296, 73, 25);
    CancelButton->SetCaption(LoadRStrGString(kCancel));
    CancelButton->SetOnClick(
        new GFunctor1_void<TBatchrenaming, GcButton*>(this, &TBatchrenaming::CancelClick));
    CancelButton->Show();
    RenameButton->SetDefault(true);
    CancelButton->SetCancel(true);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    PlaceOverMainWindow();
}

TBatchrenaming::~TBatchrenaming()
{
    Files.clear();
    RenameButton.reset();
    CancelButton.reset();
}

// Only the extension of the old name survives; the rest comes from the template. Each run of #
// becomes the number, padded with zeros to the length of the run: "Img###" with 7 turns "a.jpg"
// into "Img007.jpg".
GString TBatchrenaming::MakeName(const GString& oldName, const GString& templ, int number)
{
    const std::string old = oldName.GetData();
    std::string extension;
    const size_t dot = old.rfind('.');
    const size_t sep = old.find_last_of("/\\:");
    // A dot counts only after the last separator, so a dot in a folder name is not taken for an
    // extension. A leading dot does count: ".profile" is all extension.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        extension = old.substr(dot);

    std::string text = templ.GetData();
    const std::string digits = std::to_string(number);
    bool hadRun = false;
    size_t at = 0;
    while ((at = text.find('#', at)) != std::string::npos)
    {
        size_t end = at;
        while (end < text.size() && text[end] == '#')
            ++end;
        const size_t n = end - at;
        // Padding comes in two parts: one zero for each # beyond nine, then the number filled up
        // to at most nine digits. Eleven # with 42 give 2 zeros, 7 zeros and "42", 11 digits in
        // all. A number longer than its run is not cut: "#" with 123 gives "123".
        std::string numberText = n > 9 ? std::string(n - 9, '0') : std::string();
        const size_t width = std::min<size_t>(n, 9);
        if (digits.size() < width)
            numberText += std::string(width - digits.size(), '0');
        numberText += digits;
        text.replace(at, n, numberText);
        // Continues behind the inserted digits, so a template may hold several runs and each gets
        // the same number.
        at += numberText.size();
        hadRun = true;
    }
    // Without any # the number goes at the end, so the names still differ from row to row: "Name"
    // with 5 gives "Name5".
    if (!hadRun)
        text += digits;
    return GString((text + extension).c_str());
}

// Replaces character for character, so the length stays the same, which TemplateEditChange relies
// on for the caret. As both slashes become "_", a typed template cannot lead into another folder.
GString TBatchrenaming::FilterTemplate(const GString& text)
{
    std::string s = text.GetData();
    for (size_t i = s.size(); i-- > 0;)
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || (c >= 1 && c <= 31))
            s[i] = '_';
    }
    return GString(s.c_str());
}

GString TBatchrenaming::GetTemplate() const
{
    return GString(TemplateEdit->GetText().c_str());
}

int TBatchrenaming::GetStartNumber() const
{
    // Keeps the result within 0 to kMaxStart whatever position the edit reports.
    return std::clamp(StartEdit->GetPosition(), 0, kMaxStart);
}

void TBatchrenaming::FormShow(TObject*)
{
    // Emptied first, so showing the window again does not double the rows.
    NamePreview->GetItems()->Clear();
    for (TListItem* file : Files)
    {
        // Items without a description get no row, and so take up no number in the preview.
        const FileDescBase* desc = TFileListView::DescOf(file);
        if (!desc)
            continue;
        TListItem* row = NamePreview->GetItems()->Add();
        row->SetCaption(desc->GetName().GetData());
        // An empty cell for the new name, which UpdatePreview fills in.
        row->GetSubItems()->Add("");
    }
    UpdatePreview();
}

void TBatchrenaming::UpdatePreview()
{
    const GString templ = GetTemplate();
    const int start = GetStartNumber();
    TListItems* rows = NamePreview->GetItems();
    for (int k = 0; k < rows->GetCount(); ++k)
    {
        TListItem* row = rows->GetItem(k);
        // The old name is read back from the first column, which stays untouched, so repeated
        // updates do not build on earlier results. Numbers follow the row order: with start 5 the
        // third row gets 7.
        const GString name = MakeName(GString(row->GetCaption().c_str()), templ, start + k);
        if (row->GetSubItems()->GetCount() == 0)
            row->GetSubItems()->Add(name.GetData());
        else
            row->GetSubItems()->SetStrings(0, name.GetData());
        row->SubItemsChanged();
    }
}

void TBatchrenaming::TemplateEditChange(TObject*)
{
    // Skips the nested call that SetText below can cause, and changes that the edit does not mark
    // as modified.
    if (m_filtering || !TemplateEdit->GetModified())
        return;
    const AnsiString text = TemplateEdit->GetText();
    const GString filtered = FilterTemplate(GString(text.c_str()));
    if (filtered != GString(text.c_str()))
    {
        // Setting the text can move the caret, so its position is kept and put back; it still fits
        // because filtering does not change the length.
        const int caret = TemplateEdit->GetSelStart();
        m_filtering = true;
        TemplateEdit->SetText(filtered.GetData());
        TemplateEdit->SetSelStart(caret);
        m_filtering = false;
    }
    UpdatePreview();
}

void TBatchrenaming::StartEditChange(TObject*)
{
    UpdatePreview();
}

void TBatchrenaming::StartEditAClick(TObject*)
{
    // The arrows keep their own position, so it is copied into the edit, which is where
    // GetStartNumber reads it.
    StartEdit->SetPosition(StartEditA->GetPosition());
    UpdatePreview();
}

void TBatchrenaming::RenameClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TBatchrenaming::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

/*
 * Builds the panel for a 5 x 5 convolution and keeps the effect, the edits and the saved filters
 * in step. A typed change goes through TakeNumber, which limits it and corrects the text, then
 * into the effect, and ParamsChanged drops the list selection. The other way, UpdateControls
 * writes the effect's values through ShowNumber, whose m_showing flag keeps the resulting change
 * events from coming back as input. The filters in m_filters stand in the order of the list box
 * rows, so a row index picks its filter; saving or deleting one rewrites the file and refills the
 * list.
 */
#include "TFxConvolutionDlg.h"

#include "FxConvolution.h"
#include "RStr.h"
#include "TButton.h"
#include "TColor.h"
#include "TEdit.h"
#include "TEditDlg.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
const int kMatrixId = 49739;
const int kDivisorId = 49387;
const int kBiasId = 49255;
const int kSavedId = 50255;
const int kDeleteId = 49700;
const int kSaveId = 50032;
const int kSaveFilterId = 49500;
const int kNameId = 49781;
const int kModalOk = 1;

TEdit* MakeEdit(TWinControl* parent, TComponent* owner, int left, int top, int width)
{
    TEdit* edit = new TEdit(owner);
    edit->SetParent(parent);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

} // namespace

TFxConvolutionDlg::TFxConvolutionDlg(FxConvolution* effect)
    : InternEffectPanel(nullptr, effect), m_effect(effect), m_file(effect->GetUserFolder())
{
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetSize(8);
    SetBounds(0, 0, 210, 354);
    SetCaption(effect->GetDisplayName().GetData());

    MatrixGroupBox = AddGroupBox(4, 2, 202, 144, kMatrixId);
    for (int i = 0; i < FxConvolution::kTaps; ++i)
    {
        // Five edits to a row: i = 7 is column 2 of row 1, so left is 8 + 72 = 80 and top is 18 +
        // 24 = 42.
        TEdit* edit = MakeEdit(MatrixGroupBox, this, 8 + 36 * (i % 5), 18 + 24 * (i / 5), 33);
        // EditChange reads the tag back as the index into the effect's kernel.
        edit->SetTag(i);
        edit->OnChange = [this, edit](TObject*) { EditChange(edit); };
        MatrixEdits[i] = edit;
    }
    // The centre weight stands out in the colour of tool tips.
    MatrixEdits[12]->SetColor(clInfoBk);

    DivisorLabel = AddLabel(12, 156, Caption(kDivisorId));
    DivisorEdit = MakeEdit(this, this, 100, 152, 45);
    BiasLabel = AddLabel(12, 182, Caption(kBiasId));
    BiasEdit = MakeEdit(this, this, 100, 178, 45);
    DivisorEdit->OnChange = [this](TObject*) { DivisorEditChange(); };
    BiasEdit->OnChange = [this](TObject*) { BiasEditChange(); };

    PresetsBox = AddGroupBox(4, 206, 202, 144, kSavedId);
    PresetListBox = new TListBox(this);
    PresetListBox->SetParent(PresetsBox);
    PresetListBox->SetBounds(8, 18, 186, 88);
    PresetListBox->OnClick = [this](TObject*) { OnPresetClick(); };
    DeletePresetButton = new TButton(this);
    DeletePresetButton->SetParent(PresetsBox);
    DeletePresetButton->SetBounds(8, 112, 75, 25);
    DeletePresetButton->SetCaption(LoadRStr(kDeleteId));
    DeletePresetButton->OnClick = [this](TObject*) { DeletePresetClick(); };
    SavePresetButton = new TButton(this);
    SavePresetButton->SetParent(PresetsBox);
    SavePresetButton->SetBounds(119, 112, 75, 25);
    SavePresetButton->SetCaption(LoadRStr(kSaveId));
    SavePresetButton->OnClick = [this](TObject*) { SavePresetClick(); };

    // A damaged file gives what could be read of it; nothing to show the user.
    m_readResult = m_file.Read(m_filters);
    // The list and the edits are filled last, once the controls exist and the filters have been
    // read.
    FillList();
    UpdateControls();
}

void TFxConvolutionDlg::UpdateControls()
{
    for (int i = 0; i < FxConvolution::kTaps; ++i)
        ShowNumber(MatrixEdits[i], m_effect->Kernel[i]);
    ShowNumber(DivisorEdit, m_effect->Divisor);
    ShowNumber(BiasEdit, m_effect->Bias);
}

void TFxConvolutionDlg::ParamsChanged()
{
    PresetListBox->SetItemIndex(-1);
    InternEffectPanel::ParamsChanged();
}

void TFxConvolutionDlg::ShowNumber(TEdit* edit, int value)
{
    // The edit reports a text set here as a change of its own, still flagged as modified.
    const bool wasShowing = m_showing;
    m_showing = true;
    edit->SetText(std::to_string(value).c_str());
    // Restored rather than cleared, so a nested call does not end the outer one's cover.
    m_showing = wasShowing;
}

bool TFxConvolutionDlg::TakeNumber(TEdit* edit, int minimum, int maximum, int fallback, int& value)
{
    if (m_showing)
        return false;
    // Read first: putting a corrected text in the edit clears the flag.
    const bool typed = edit->GetModified();
    const std::string text = edit->GetText().c_str();
    // What typing a negative number passes through counts as 0 and stays as typed.
    if (text.empty() || text == "-" || text == "-0")
    {
        // For a weight or the bias this is 0 and the text is left alone. The divisor's range
        // starts at 1, so emptying its edit gives 1 and shows it.
        value = std::clamp(0, minimum, maximum);
        if (value != 0)
            ShowNumber(edit, value);
        return typed;
    }
    // An overflow is told apart only by errno, which strtoll does not reset on success.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be the number: "12a" stops at the letter and takes the fallback. A
    // leading space or plus sign, which strtoll itself would accept, is refused as well.
    const bool isNumber = end != text.c_str() && *end == '\0' && text[0] != ' ' && text[0] != '+';
    long long taken = fallback;
    // On overflow strtoll returns its own extreme value, so only the sign is used to pick the
    // limit. Otherwise the number is clamped: -5 typed as divisor becomes 1.
    if (isNumber)
        taken = errno == ERANGE ? (number < 0 ? minimum : maximum)
                                : std::clamp<long long>(number, minimum, maximum);
    value = int(taken);
    // The text is replaced only when it does not stand for the value taken, so "007" stays as
    // typed and counts as 7.
    if (!isNumber || taken != number || errno == ERANGE)
        ShowNumber(edit, value);
    return typed;
}

void TFxConvolutionDlg::EditChange(TEdit* edit)
{
    const int index = int(edit->GetTag());
    if (index < 0 || index >= FxConvolution::kTaps)
        return;
    int value = 0;
    if (TakeNumber(edit, -FxConvolution::kWeightLimit, FxConvolution::kWeightLimit, 0, value))
    {
        m_effect->Kernel[index] = value;
        ParamsChanged();
    }
}

void TFxConvolutionDlg::DivisorEditChange()
{
    int value = 1;
    // The range starts at 1, so no typed text gives a divisor of 0.
    if (TakeNumber(DivisorEdit, 1, FxConvolution::kDivisorMax, 1, value))
    {
        m_effect->Divisor = value;
        ParamsChanged();
    }
}

void TFxConvolutionDlg::BiasEditChange()
{
    int value = 0;
    if (TakeNumber(BiasEdit, -FxConvolution::kBiasLimit, FxConvolution::kBiasLimit, 0, value))
    {
        m_effect->Bias = value;
        ParamsChanged();
    }
}

void TFxConvolutionDlg::OnPresetClick()
{
    const int index = PresetListBox->GetItemIndex();
    if (index < 0 || size_t(index) >= m_filters.size())
        return;
    // The effect has to be loaded first, because UpdateControls reads the numbers back from it.
    m_effect->LoadParamsFromSet(*m_filters[size_t(index)]);
    UpdateControls();
    // The base's: the selection stays.
    InternEffectPanel::ParamsChanged();
}

void TFxConvolutionDlg::SavePresetClick()
{
    TEditDlg dialog(this, LoadRStrGString(kNameId) + GString(":"), LoadRStrGString(kSaveFilterId));
    dialog.SetText(GString(""));
    if (dialog.ShowModal() == kModalOk)
        SaveFilter(dialog.GetText());
}

void TFxConvolutionDlg::SaveFilter(const GString& name)
{
    auto filter = std::make_unique<GParamSet>();
    m_effect->SaveParamsToSet(*filter);
    filter->name = name;
    // From here m_filters holds the set as a raw pointer, which DeletePresetClick frees. Names are
    // not compared, so saving under a name already in the list adds a second entry.
    m_filters.push_back(filter.release());
    WriteFile();
    FillList();
}

void TFxConvolutionDlg::DeletePresetClick()
{
    const int index = PresetListBox->GetItemIndex();
    if (index < 0 || size_t(index) >= m_filters.size())
        return;
    delete m_filters[size_t(index)];
    // Later filters move down by one, so the list box must be refilled before its row indexes are
    // used again.
    m_filters.erase(m_filters.begin() + index);
    WriteFile();
    FillList();
}

void TFxConvolutionDlg::WriteFile()
{
    // A file that cannot be written loses the change; the list keeps it while the panel lives.
    m_file.Write(m_filters);
}

void TFxConvolutionDlg::FillList()
{
    PresetListBox->Clear();
    for (const GParamSet* filter : m_filters)
        PresetListBox->GetItems()->Add(filter->name.GetData());
}

/*
 * Carries the quality, progressive and EXIF values between the option set, the member fields and
 * the controls. The base's ShowModal sets the order: ReadOptions fills the fields, BuildForm makes
 * the controls, ShowInControls loads them, and on OK TakeFromControls and WriteOptions take the
 * way back. Bar and edit each have a change handler that copies its position to the other.
 */
#include "TLoaderJPGEncOptsDlg.h"

#include "GParamSet.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TLoaderOptionsForm.h"
#include "TTrackBar.h"

#include <algorithm>

namespace
{
void AddLabel(TWinControl* parent, TComponent* owner, int left, int top, int textId)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(LoadRStrGString(textId).GetData());
}

TCheckBox* AddCheckBox(TWinControl* parent, TComponent* owner, int left, int top, int width, int textId)
{
    auto* box = new TCheckBox(owner);
    box->SetParent(parent);
    box->SetBounds(left, top, width, 17);
    box->SetCaption(LoadRStrGString(textId).GetData());
    return box;
}
} // namespace

TLoaderJPGEncOptsDlg::TLoaderJPGEncOptsDlg(GParamSet& options) : TLoaderOptionsDlg(options) {}

void TLoaderJPGEncOptsDlg::SetQuality(int quality)
{
    // Keeps the field inside the range of the bar and the edit: 0 becomes 1 and 250 becomes 100.
    m_quality = std::clamp(quality, 1, 100);
}

void TLoaderJPGEncOptsDlg::ReadOptions()
{
    // Read into a local first, so that a stored value out of range goes through the clamp before
    // it reaches the field.
    int quality = m_quality;
    m_options.GetInt("Quality", quality);
    SetQuality(quality);
    m_options.GetBool("Progressive", m_progressive);
    m_options.GetBool("HoldExif", m_holdExif);
}

void TLoaderJPGEncOptsDlg::WriteOptions()
{
    m_options.SetInt("Quality", m_quality);
    m_options.SetBool("Progressive", m_progressive);
    m_options.SetBool("HoldExif", m_holdExif);
}

std::unique_ptr<TLoaderOptionsForm> TLoaderJPGEncOptsDlg::BuildForm()
{
    auto form = std::make_unique<TLoaderOptionsForm>(380, 182, LoadRStrGString(49453), 108, 152, 196, 152);
    TLoaderOptionsForm* f = form.get();
    auto* group = new TGroupBox(f);
    group->SetParent(f);
    group->SetBounds(4, 4, 373, 109);
    group->SetCaption(LoadRStrGString(49917).GetData());
    AddLabel(group, f, 16, 16, 49171);
    AddLabel(group, f, 16, 56, 50246);
    AddLabel(group, f, 160, 16, 50247);
    AddLabel(group, f, 160, 56, 50248);
    ProgressiveBox = AddCheckBox(group, f, 8, 76, 145, 49916);

    m_qualityEdit = new TIntEdit(f);
    m_qualityEdit->SetParent(group);
    m_qualityEdit->SetBounds(274, 34, 25, 21);
    m_qualityEdit->SetMin(1);
    m_qualityEdit->SetMax(100);
    m_qualityEdit->SetTabOrder(2);
    // The handler captures this, so the dialog must outlive the form it is attached to.
    m_qualityEdit->OnChange = [this](TObject* sender) { QualityEditChange(sender); };

    QualityBar = new TTrackBar(f);
    // The bar's parent is the form while the edit's is the group, so their bounds count from
    // different origins.
    QualityBar->SetParent(f);
    QualityBar->SetBounds(32, 34, 241, 25);
    QualityBar->SetMin(1);
    QualityBar->SetMax(100);
    QualityBar->SetFrequency(5);
    QualityBar->SetTickMarks(tmBottomRight);
    QualityBar->OnChange = [this](TObject* sender) { QualityBarChange(sender); };

    ExifBox = AddCheckBox(f, f, 8, 123, 305, 50167);
    return form;
}

void TLoaderJPGEncOptsDlg::ShowInControls()
{
    QualityBar->SetPosition(m_quality);
    // Taken from the bar and not from m_quality, so the edit starts with what the bar really
    // holds.
    m_qualityEdit->SetPosition(QualityBar->GetPosition());
    ProgressiveBox->SetChecked(m_progressive);
    ExifBox->SetChecked(m_holdExif);
}

void TLoaderJPGEncOptsDlg::TakeFromControls()
{
    // Only the bar is read on OK; a number typed into the edit counts because QualityEditChange
    // has already moved the bar.
    SetQuality(QualityBar->GetPosition());
    m_progressive = ProgressiveBox->GetChecked();
    m_holdExif = ExifBox->GetChecked();
}

void TLoaderJPGEncOptsDlg::ForgetControls()
{
    QualityBar = nullptr;
    m_qualityEdit = nullptr;
    ProgressiveBox = nullptr;
    ExifBox = nullptr;
}

void TLoaderJPGEncOptsDlg::QualityBarChange(TObject*)
{
    // The edit gets its handler before the bar exists, and ForgetControls clears both pointers, so
    // a change at such a time must find nothing to do.
    if (QualityBar && m_qualityEdit)
        m_qualityEdit->SetPosition(QualityBar->GetPosition());
}

void TLoaderJPGEncOptsDlg::QualityEditChange(TObject*)
{
    if (QualityBar && m_qualityEdit)
        QualityBar->SetPosition(m_qualityEdit->GetPosition());
}

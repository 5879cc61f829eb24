/*
 * Maps an integer option onto a single check box through the m_rle flag, which is filled before
 * the form is built and written back after OK.
 */
#include "TLoaderTGAEncOptsDlg.h"

#include "GParamSet.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TLoaderOptionsForm.h"

TLoaderTGAEncOptsDlg::TLoaderTGAEncOptsDlg(GParamSet& options) : TLoaderOptionsDlg(options) {}

void TLoaderTGAEncOptsDlg::ReadOptions()
{
    int value = 0;
    m_options.GetInt("Compression", value);
    // Any value but 1 reads as unchecked: a stored 2 shows an empty box, and OK then writes 0.
    m_rle = value == 1;
}

void TLoaderTGAEncOptsDlg::WriteOptions()
{
    m_options.SetInt("Compression", m_rle ? 1 : 0);
}

std::unique_ptr<TLoaderOptionsForm> TLoaderTGAEncOptsDlg::BuildForm()
{
    auto form = std::make_unique<TLoaderOptionsForm>(192, 69, LoadRStrGString(49453), 24, 40, 104, 40);
    // The form owns the box; RleBox only points to it until ForgetControls.
    RleBox = new TCheckBox(form.get());
    RleBox->SetParent(form.get());
    RleBox->SetBounds(24, 12, 113, 17);
    RleBox->SetCaption(LoadRStrGString(49959).GetData());
    return form;
}

void TLoaderTGAEncOptsDlg::ShowInControls()
{
    RleBox->SetChecked(m_rle);
}

void TLoaderTGAEncOptsDlg::TakeFromControls()
{
    m_rle = RleBox->GetChecked();
}

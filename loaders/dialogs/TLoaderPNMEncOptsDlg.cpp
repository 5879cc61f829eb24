/*
 * Offers two encodings as a radio group but stores the choice as a bool, not as an index. It
 * derives from the plain option dialog and borrows only the static MakeForm of the radio group
 * dialog.
 */
#include "TLoaderPNMEncOptsDlg.h"

#include "GParamSet.h"
#include "TLoaderOptionsForm.h"
#include "TLoaderRadioGroupDlg.h"
#include "TRadioGroup.h"

TLoaderPNMEncOptsDlg::TLoaderPNMEncOptsDlg(GParamSet& options, Mode mode)
    : TLoaderOptionsDlg(options), m_mode(mode)
{
}

void TLoaderPNMEncOptsDlg::ReadOptions()
{
    bool binary = false;
    m_options.GetBool("BinaryEncoding", binary);
    m_itemIndex = binary ? 1 : 0;
}

void TLoaderPNMEncOptsDlg::WriteOptions()
{
    m_options.SetBool("BinaryEncoding", m_itemIndex == 1);
}

std::unique_ptr<TLoaderOptionsForm> TLoaderPNMEncOptsDlg::BuildForm()
{
    // Only these two captions are fixed texts.
    const bool pixmap = m_mode == Pixmap;
    // The caption id is 0 because MakeForm takes the caption as text and does not read that field.
    const RadioGroupLayout layout = {169, 121, 0,  8, 8, 153, 65, 49640, pixmap ? 49238 : 49237,
                                     8,   88,  88, 88};
    return TLoaderRadioGroupDlg::MakeForm(pixmap ? "Portable Pixmap" : "Portable Greymap", layout, m_group);
}

void TLoaderPNMEncOptsDlg::ShowInControls()
{
    m_group->SetItemIndex(m_itemIndex);
}

void TLoaderPNMEncOptsDlg::TakeFromControls()
{
    // SetItemIndex maps everything but 1 to 0, so a group without a selection counts as ASCII.
    SetItemIndex(m_group->GetItemIndex());
}

/*
 * Lets the user pick one of five numbered resolutions, with 0 standing for none. ReadOptions also
 * takes the limit, and through IsButtonEnabled that limit decides which numbers can be read,
 * checked, enabled and written. A click on a button runs its own handler, which passes the number
 * to ResClick to uncheck the others.
 */
#include "TLoaderPCDDecOptsDlg.h"

#include "GParamSet.h"
#include "RStr.h"
#include "TGroupBox.h"
#include "TLoaderOptionsForm.h"
#include "TRadioButton.h"

#include <string>

namespace
{
// In button order: entry 0 is the caption of Res1.
constexpr int kTexts[5] = {49269, 49270, 49271, 49172, 49173};
}

TLoaderPCDDecOptsDlg::TLoaderPCDDecOptsDlg(GParamSet& options) : TLoaderOptionsDlg(options) {}

void TLoaderPCDDecOptsDlg::CheckButton(int number)
{
    // A disabled or unknown number leaves the earlier choice in place: with the limit set,
    // CheckButton(4) changes nothing.
    if (IsButtonEnabled(number))
        m_checked = number;
}

TRadioButton* TLoaderPCDDecOptsDlg::GetButton(int number) const
{
    // Buttons count from 1 and the array from 0, so 1 gives m_buttons[0], while 0 and 6 give null.
    return number >= 1 && number <= 5 ? m_buttons[size_t(number - 1)] : nullptr;
}

void TLoaderPCDDecOptsDlg::ReadOptions()
{
    // The limit has to be known before the resolution is judged: a stored 4 stays 4 without it and
    // becomes 0 with it.
    m_limited = false;
    m_options.GetBool("LimitResolution", m_limited);
    int resolution = 0;
    m_options.GetInt("Resolution", resolution);
    // A value outside the buttons, or on a disabled one, checks none.
    m_checked = IsButtonEnabled(resolution) ? resolution : 0;
}

// With no button checked this stores 3 when the limit is set and 5 when it is not.
void TLoaderPCDDecOptsDlg::WriteOptions()
{
    // Only a checked button the decoder may use counts; without one, the largest it may use.
    m_options.SetInt("Resolution", IsButtonEnabled(m_checked) ? m_checked : LargestEnabled());
}

std::unique_ptr<TLoaderOptionsForm> TLoaderPCDDecOptsDlg::BuildForm()
{
    // 40 pixels wider than the form was designed: the resolution texts ("Base/16 ( 192 x 128 pixels )")
    // need that room in the faces we draw with.
    auto form = std::make_unique<TLoaderOptionsForm>(223, 176, LoadRStrGString(49306), 35, 148, 115, 148);
    auto* group = new TGroupBox(form.get());
    group->SetParent(form.get());
    group->SetBounds(4, 4, 217, 137);
    group->SetCaption(LoadRStrGString(49242).GetData());
    // Indexed like kTexts and m_buttons: entry i serves button i + 1.
    void (TLoaderPCDDecOptsDlg::*handlers[5])(TObject*) = {
        &TLoaderPCDDecOptsDlg::Res1Click, &TLoaderPCDDecOptsDlg::Res2Click, &TLoaderPCDDecOptsDlg::Res3Click,
        &TLoaderPCDDecOptsDlg::Res4Click, &TLoaderPCDDecOptsDlg::Res5Click};
    for (int i = 0; i < 5; ++i)
    {
        auto* button = new TRadioButton(form.get());
        button->SetName(("Res" + std::to_string(i + 1)).c_str());
        button->SetParent(group);
        button->SetBounds(8, 16 + 24 * i, 201, 17);
        button->SetCaption(LoadRStrGString(kTexts[i]).GetData());
        // Captured by value, since the table of handlers is gone once BuildForm returns.
        auto handler = handlers[i];
        button->OnClick = [this, handler](TObject* sender) { (this->*handler)(sender); };
        m_buttons[size_t(i)] = button;
    }
    return form;
}

void TLoaderPCDDecOptsDlg::ShowInControls()
{
    for (int number = 1; number <= 5; ++number)
    {
        // Relies on BuildForm having filled all five entries.
        TRadioButton* button = GetButton(number);
        button->SetEnabled(IsButtonEnabled(number));
        button->SetChecked(number == m_checked);
    }
}

void TLoaderPCDDecOptsDlg::TakeFromControls()
{
    // Starting from 0 lets "none checked" come through as such; if several were checked, the
    // highest number would win.
    m_checked = 0;
    for (int number = 1; number <= 5; ++number)
        if (GetButton(number)->GetChecked())
            m_checked = number;
}

void TLoaderPCDDecOptsDlg::ResClick(int number)
{
    // The null test lets the click handlers be called while no window is up.
    for (int other = 1; other <= 5; ++other)
        if (other != number && GetButton(other))
            GetButton(other)->SetChecked(false);
}

void TLoaderPCDDecOptsDlg::Res1Click(TObject*)
{
    ResClick(1);
}

void TLoaderPCDDecOptsDlg::Res2Click(TObject*)
{
    ResClick(2);
}

void TLoaderPCDDecOptsDlg::Res3Click(TObject*)
{
    ResClick(3);
}

void TLoaderPCDDecOptsDlg::Res4Click(TObject*)
{
    ResClick(4);
}

void TLoaderPCDDecOptsDlg::Res5Click(TObject*)
{
    ResClick(5);
}

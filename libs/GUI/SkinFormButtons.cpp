// The skinned form's non-client buttons: hot tracking, press, release and the repeat of a held
// scroll arrow.
#include "GTimer.h"
#include "NcGcButton.h"
#include "SkinForm.h"
#include "TCanvas.h"

void SkinForm::PaintButton(NcButton* button)
{
    if (!BeginWindowPaint())
        return;
    button->Paint(m_windowCanvas.get(), DrawnActive(), GPoint(0, 0));
    EndWindowPaint();
}

void SkinForm::SetButtonState(NcButton* button, uint8_t state)
{
    if (!button || button->state == state)
        return;
    button->state = state;
    PaintButton(button);
}

void SkinForm::HotTrack(const GPoint& window)
{
    m_hotButton = nullptr;
    for (NcButton* button : m_ncButtons)
    {
        if (ButtonContains(button, window))
        {
            m_hotButton = button;
            if (button->state == NcButton::StateNormal && (!m_pressedButton || m_pressedButton == button))
                SetButtonState(button, NcButton::StateMouseOver);
        }
        else
            SetButtonState(button, NcButton::StateNormal);
    }
}

void SkinForm::PressButton()
{
    m_dragMode = DragButton;
    m_pressedButton = m_hotButton;
    SetButtonState(m_pressedButton, NcButton::StatePressed);
    NcButton* button = m_pressedButton;
    if (m_scrollBars->IsArrow(button))
    {
        m_scrollBars->ScrollStep(button);
        m_arrowRepeatTimer->SetInterval(300);
        m_arrowRepeatTimer->Start();
        return;
    }
    if (button->pressHandler)
    {
        button->pressHandler(button);
        m_dragMode = DragNone;
        POINT s{};
        GetCursorPos(&s);
        HotTrack(ScreenToWindow(GPoint(s.x, s.y)));
    }
}

void SkinForm::ReleaseButton()
{
    m_dragMode = DragNone;
    NcButton* button = m_pressedButton;
    m_pressedButton = nullptr;
    if (button && button == m_hotButton && button->clickHandler)
    {
        const bool arrow = m_scrollBars->IsArrow(button);
        // The handler may close or reskin the form; the button is not touched afterwards.
        button->clickHandler(button);
        if (!arrow && !m_destroying && HandleAllocated())
        {
            POINT s{};
            GetCursorPos(&s);
            HotTrack(ScreenToWindow(GPoint(s.x, s.y)));
        }
    }
}

void SkinForm::ArrowRepeat(GTimer* timer)
{
    timer->Stop();
    // The arrow under the pointer sets the direction, which need not be the pressed one.
    NcButton* hot = m_hotButton;
    if (m_pressedButton && m_scrollBars->IsArrow(hot))
    {
        m_scrollBars->ScrollStep(hot);
        timer->SetInterval(50);
        timer->Start();
    }
}

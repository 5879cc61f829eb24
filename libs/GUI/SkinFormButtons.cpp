/*
 * Builds the non-client buttons of a skinned form, places them and turns pointer events into hot,
 * pressed and clicked states. The button list owns the objects; the hot, pressed and named
 * pointers are plain references that must be cleared before a button goes. HotTrack finds the
 * button under the pointer, PressButton takes it as the pressed one, TrackPress follows it while
 * held, and ReleaseButton clicks it if the pointer is still there. A held scroll arrow repeats
 * through a timer that ArrowRepeat restarts after each step.
 */
#include "SkinFormButtons.h"

#include "GBitmap.h"
#include "GButtonPhases.h"
#include "GFormSkin.h"
#include "GTimer.h"
#include "NcGcButton.h"
#include "SkinForm.h"
#include "TCanvas.h"

SkinFormButtons::SkinFormButtons(SkinForm& form)
    : m_form(form),
      m_arrowRepeatTimer(std::make_unique<GTimer>(
          new GFunctor1_void<SkinFormButtons, GTimer*>(this, &SkinFormButtons::ArrowRepeat), 50))
{
}

// Defaulted here because GTimer is complete in this file; the header only declares it, and
// unique_ptr needs the full type to delete the timer.
SkinFormButtons::~SkinFormButtons() = default;

void SkinFormButtons::Create()
{
    // A second skin makes every button anew: no reference to the old ones may survive.
    m_hotButton = m_pressedButton = nullptr;
    m_iconButton = m_minimizeButton = m_maximizeButton = m_closeButton = nullptr;
    m_childMinimizeButton = m_childRestoreButton = m_childCloseButton = nullptr;
    m_ncButtons.Clear();

    SkinForm& form = m_form;
    const GFormSkin* skin = form.m_formSkin;
    // The list takes ownership and the caller gets a plain pointer, which stays valid as the list
    // grows because the button itself lives on the heap.
    auto make = [this](GButtonPhases* phases, bool visible)
    {
        auto button = std::make_unique<NcGcButton>(phases);
        button->visible = visible;
        NcGcButton* raw = button.get();
        m_ncButtons.push_back(std::move(button));
        return raw;
    };
    // The arrows start hidden and get no clickHandler here: PressButton scrolls through ScrollStep
    // instead.
    NcGcButton* left = make(skin->GetHorzScrollButton(GFormSkin::ScrollArrowLeft), false);
    NcGcButton* right = make(skin->GetHorzScrollButton(GFormSkin::ScrollArrowRight), false);
    NcGcButton* up = make(skin->GetVertScrollButton(GFormSkin::ScrollArrowLeft), false);
    NcGcButton* down = make(skin->GetVertScrollButton(GFormSkin::ScrollArrowRight), false);
    form.m_scrollBars->SetArrows(left, right, up, down);

    if (form.m_showIconButton)
        m_iconButton = make(skin->GetCaptionButton(GFormSkin::ButtonIcon), true);
    if (form.m_showMinimizeButton)
    {
        m_minimizeButton = make(skin->GetCaptionButton(GFormSkin::ButtonMinimize), true);
        m_minimizeButton->clickHandler = [&form](NcButton*)
        { form.SetSkinWindowState(SkinForm::StateMinimized); };
    }
    if (form.m_showMaximizeButton)
    {
        m_maximizeButton = make(skin->GetCaptionButton(GFormSkin::ButtonMaximize), true);
        m_maximizeButton->clickHandler = [&form](NcButton*) { form.ToggleMaximize(); };
        // A new skin can arrive while the window is maximized, so the phases are matched to the
        // window state at once.
        UpdateMaximizePhases();
    }
    if (form.m_showCloseButton)
    {
        m_closeButton = make(skin->GetCaptionButton(GFormSkin::ButtonClose), true);
        m_closeButton->clickHandler = [&form](NcButton*) { form.CloseWindow(); };
    }
    if (form.m_formKind == SkinForm::KindMain)
    {
        m_childMinimizeButton = make(skin->GetCaptionButton(GFormSkin::ButtonMaxChildMinimize), false);
        m_childMinimizeButton->clickHandler = [&form](NcButton*) { form.MinimizeChild(); };
        m_childRestoreButton = make(skin->GetCaptionButton(GFormSkin::ButtonMaxChildRestore), false);
        m_childRestoreButton->clickHandler = [&form](NcButton*) { form.RestoreChild(); };
        m_childCloseButton = make(skin->GetCaptionButton(GFormSkin::ButtonMaxChildClose), false);
        m_childCloseButton->clickHandler = [&form](NcButton*) { form.CloseChild(); };
        const bool shown = form.m_childMaximized && form.m_showChildButtons;
        m_childRestoreButton->visible = shown;
        m_childCloseButton->visible = shown;
    }
}

void SkinFormButtons::Delete(NcButton* button)
{
    if (m_hotButton == button)
        m_hotButton = nullptr;
    // TrackPress needs a pressed button, so the button drag must end together with the press.
    if (m_pressedButton == button)
    {
        m_pressedButton = nullptr;
        if (m_form.m_ncMouse->GetDragMode() == SkinForm::DragButton)
            m_form.m_ncMouse->SetDragMode(SkinForm::DragNone);
    }
    NcGcButton** named[] = {&m_iconButton,          &m_minimizeButton,     &m_maximizeButton,  &m_closeButton,
                            &m_childMinimizeButton, &m_childRestoreButton, &m_childCloseButton};
    for (NcGcButton** ref : named)
        if (*ref == button)
            *ref = nullptr;
    // Take is called just for a button found in the list, and the break leaves the loop before its
    // iterators are used on the changed list.
    for (NcButton* held : m_ncButtons)
        if (held == button)
        {
            m_ncButtons.Take(button);
            break;
        }
}

void SkinFormButtons::Clear()
{
    m_arrowRepeatTimer->Stop();
    m_hotButton = m_pressedButton = nullptr;
    m_iconButton = m_minimizeButton = m_maximizeButton = m_closeButton = nullptr;
    m_childMinimizeButton = m_childRestoreButton = m_childCloseButton = nullptr;
    m_ncButtons.Clear();
}

void SkinFormButtons::Layout()
{
    const SkinForm& form = m_form;
    const GFormSkin* skin = form.m_formSkin;
    const int width = form.GetWidth();
    if (form.m_hasTitleBar && !form.IsFrameless())
    {
        // With a width of 400, a right offset of 5, a button width of 20 and a gap of 2, the step
        // is 22: close goes to 373, maximize to 351 and minimize to 329. The slots are fixed, so a
        // missing maximize button leaves its place empty.
        const int step = skin->GetCloseButtonWidth() + skin->GetButtonGap();
        const int closeLeft = width - skin->GetButtonOffsetRight() - step;
        const int top = skin->GetButtonOffsetTop();
        if (m_iconButton)
            SetButtonPosition(m_iconButton, GPoint(10, skin->GetIconOffsetY()));
        if (m_closeButton)
            SetButtonPosition(m_closeButton, GPoint(closeLeft, top));
        if (m_maximizeButton)
            SetButtonPosition(m_maximizeButton, GPoint(closeLeft - step, top));
        if (m_minimizeButton)
            SetButtonPosition(m_minimizeButton, GPoint(closeLeft - 2 * step, top));
    }
    if (form.m_hasMenuBar && m_childCloseButton)
    {
        const GButtonPhases* phases = skin->GetCaptionButton(GFormSkin::ButtonMaxChildMinimize);
        const GBitmap* normal = phases ? phases->GetNormal() : nullptr;
        // Centres the buttons in the menu bar by the minimize bitmap's height, or 0 without a
        // bitmap. A bar of 20, a bitmap of 14, a top border of 4 and a title bar of 24 give 3 + 4
        // + 24 = 31.
        const int y = (skin->GetMenuBarHeight() - (normal ? normal->GetHeight() : 0)) / 2 +
                      skin->GetBorderTop() + skin->GetTitleBarHeight();
        SetButtonPosition(m_childCloseButton, GPoint(width - 27, y));
        SetButtonPosition(m_childRestoreButton, GPoint(width - 44, y));
        SetButtonPosition(m_childMinimizeButton, GPoint(width - 61, y));
    }
}

void SkinFormButtons::UpdateMaximizePhases()
{
    const GFormSkin* skin = m_form.m_formSkin;
    if (!m_maximizeButton || !skin || m_form.IsFrameless())
        return;
    // A minimized window matches neither branch and keeps the phases it had.
    if (m_form.m_skinWindowState == SkinForm::StateNormal)
        m_maximizeButton->SetPhases(skin->GetCaptionButton(GFormSkin::ButtonMaximize));
    else if (m_form.m_skinWindowState == SkinForm::StateMaximized)
        m_maximizeButton->SetPhases(skin->GetCaptionButton(GFormSkin::ButtonRestore));
}

void SkinFormButtons::ShowChildButtons()
{
    if (!m_childCloseButton || !m_childRestoreButton)
        return;
    const bool shown = m_form.m_childMaximized && m_form.m_showChildButtons;
    const bool changed = m_childCloseButton->visible != shown;
    m_childCloseButton->visible = shown;
    m_childRestoreButton->visible = shown;
    if (changed)
        m_form.RepaintMenuBar();
}

void SkinFormButtons::SetButtonState(NcButton* button, uint8_t state)
{
    // HotTrack passes here for the whole list, so an unchanged state must return early or the
    // buttons would be redrawn on each pointer move.
    if (!button || button->state == state)
        return;
    button->state = state;
    m_form.m_painter->PaintButton(button);
}

void SkinFormButtons::HotTrack(const GPoint& window)
{
    m_hotButton = nullptr;
    // The loop does not stop at a hit, since the buttons the pointer has left must return to
    // normal. If two overlap, the later one in the list becomes hot.
    for (NcButton* button : m_ncButtons)
    {
        if (ButtonContains(button, window))
        {
            m_hotButton = button;
            // While one button is held, another under the pointer becomes hot but is not
            // highlighted.
            if (button->state == NcButton::StateNormal && (!m_pressedButton || m_pressedButton == button))
                SetButtonState(button, NcButton::StateMouseOver);
        }
        else
            SetButtonState(button, NcButton::StateNormal);
    }
}

GPoint SkinFormButtons::PointerInWindow()
{
    POINT s{};
    GetCursorPos(&s);
    return m_form.m_ncMouse->ScreenToWindow(GPoint(s.x, s.y));
}

void SkinFormButtons::PressButton()
{
    m_form.m_ncMouse->SetDragMode(SkinForm::DragButton);
    // Needs a hot button, set by an earlier HotTrack: its handler is read below without a null
    // check.
    m_pressedButton = m_hotButton;
    SetButtonState(m_pressedButton, NcButton::StatePressed);
    NcButton* button = m_pressedButton;
    if (m_form.m_scrollBars->IsArrow(button))
    {
        m_form.m_scrollBars->ScrollStep(button);
        // The first wait is 300 and ArrowRepeat then uses 50, so a short click scrolls a single
        // step.
        m_arrowRepeatTimer->SetInterval(300);
        m_arrowRepeatTimer->Start();
        return;
    }
    if (button->pressHandler)
    {
        button->pressHandler(button);
        m_form.m_ncMouse->SetDragMode(SkinForm::DragNone);
        HotTrack(PointerInWindow());
    }
}

void SkinFormButtons::ReleaseButton()
{
    m_form.m_ncMouse->SetDragMode(SkinForm::DragNone);
    NcButton* button = m_pressedButton;
    // Cleared before the handler runs, so code called from it finds no press in progress. This
    // also ends the arrow repeat, which ArrowRepeat does not restart without a pressed button.
    m_pressedButton = nullptr;
    if (button && button == m_hotButton && button->clickHandler)
    {
        // Asked before the call, because the button may be gone once the handler returns.
        const bool arrow = m_form.m_scrollBars->IsArrow(button);
        SkinForm& form = m_form;
        // The handler may close or reskin the form; the button is not touched afterwards.
        button->clickHandler(button);
        if (!arrow && !form.m_destroying && form.HandleAllocated())
            HotTrack(PointerInWindow());
    }
}

void SkinFormButtons::TrackPress(const GPoint& window)
{
    HotTrack(window);
    // HotTrack has just set a returning button to mouse-over, so it is pressed again here. An
    // arrow steps at once and goes on at 50, without the longer first wait.
    if (m_pressedButton == m_hotButton && m_pressedButton->state != NcButton::StatePressed)
    {
        SetButtonState(m_pressedButton, NcButton::StatePressed);
        if (m_form.m_scrollBars->IsArrow(m_pressedButton))
        {
            m_form.m_scrollBars->ScrollStep(m_pressedButton);
            m_arrowRepeatTimer->SetInterval(50);
            m_arrowRepeatTimer->Start();
        }
    }
    else if (m_pressedButton != m_hotButton)
        SetButtonState(m_pressedButton, NcButton::StateNormal);
}

void SkinFormButtons::CancelPress()
{
    m_arrowRepeatTimer->Stop();
    if (m_pressedButton)
    {
        SetButtonState(m_pressedButton, NcButton::StateNormal);
        m_pressedButton = nullptr;
    }
}

void SkinFormButtons::LeaveHot()
{
    if (m_hotButton)
    {
        SetButtonState(m_hotButton, NcButton::StateNormal);
        m_hotButton = nullptr;
    }
}

void SkinFormButtons::ArrowRepeat(GTimer* timer)
{
    // Stopped during the step and started again after it, so a slow scroll does not let ticks pile
    // up. Off the arrows the timer stays stopped until TrackPress sees the pointer return to the
    // pressed one.
    timer->Stop();
    // The arrow under the pointer sets the direction, which need not be the pressed one.
    NcButton* hot = m_hotButton;
    if (m_pressedButton && m_form.m_scrollBars->IsArrow(hot))
    {
        m_form.m_scrollBars->ScrollStep(hot);
        timer->SetInterval(50);
        timer->Start();
    }
}

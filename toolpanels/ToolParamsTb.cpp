/*
 * Shows the controls of one tool's panel at a time in a row, and turns clicks on Ok and Cancel
 * into the end of a modal session. SetToolMode hides the outgoing panel's controls, adopts the new
 * ones as children and leaves placing and showing them to DoLayout. ShowOkCancel remembers a
 * session, which EndSession pops from its picture with a commit or cancel mode. Tool, panels and
 * session are held as plain pointers, so they must outlive their use here or be taken out first.
 */
#include "ToolParamsTb.h"

#include "GCanvas.h"
#include "GFunctor.h"
#include "GSkin.h"
#include "GcButton.h"
#include "ModalSession.h"
#include "Picture.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "TWinControl.h"
#include "ToolMode.h"
#include "ToolParamsDlg.h"

namespace
{
// Makes a button that starts hidden as a child of the bar; the caller takes ownership. If the skin
// has no phases for the name, the name becomes the caption and the button gets a fixed plain size.
GcButton* MakeButton(ToolParamsTb* bar, const char* name, void (ToolParamsTb::*handler)(GcButton*))
{
    auto* button = new GcButton(nullptr);
    const SkinSrv* skins = SkinSrv::GetInstance();
    GSkin* skin = skins ? skins->GetToolParamsTbIconsSkin() : nullptr;
    if (GButtonPhases* phases = skin ? skin->GetButtonPhases(name) : nullptr)
        button->SetPhases(phases);
    else
    {
        button->SetCaption(name);
        button->SetSize(ToolParamsDlg::kPlainButtonSize, ToolParamsDlg::kPlainButtonSize);
    }
    button->SetOnClick(new GFunctor1_void<ToolParamsTb, GcButton*>(bar, handler));
    button->Hide();
    bar->Add(button);
    return button;
}
} // namespace

ToolParamsTb::ToolParamsTb(GcComponent* owner) : GcContainer(owner, nullptr, 0)
{
    SetBackgroundColor(g_skinColors[kToolParamsTbBgColor]);
    SetPreferredSize(GPoint(0, kHeight));
    m_ok.reset(MakeButton(this, "Ok", &ToolParamsTb::OnOk));
    m_cancel.reset(MakeButton(this, "Cancel", &ToolParamsTb::OnCancel));
}

ToolParamsTb::~ToolParamsTb()
{
    // The panels' controls stay the panels'; they only leave the bar (the container's own
    // destructor does that too, but the buttons must go while the bar is still whole).
    m_ok.reset();
    m_cancel.reset();
}

GPoint ToolParamsTb::GetPreferredSize()
{
    return GPoint(0, kHeight);
}

void ToolParamsTb::Paint(GCanvas* canvas)
{
    canvas->FillRect(GetClientRect(), g_skinColors[kToolParamsTbBgColor]);
}

void ToolParamsTb::SetToolPanel(ToolModeId id, ToolParamsDlg* panel)
{
    if (panel)
        m_namedPanels[id] = panel;
    else
        m_namedPanels.erase(id);
}

ToolParamsDlg* ToolParamsTb::GetPanelOf(const ToolMode* tool) const
{
    if (!tool)
        return nullptr;
    // A panel that the tool answers itself wins over one named for its id.
    if (ToolParamsDlg* own = tool->GetParamsDialog())
        return own;
    auto it = m_namedPanels.find(tool->GetToolModeId());
    return it == m_namedPanels.end() ? nullptr : it->second;
}

ToolParamsDlg* ToolParamsTb::CurrentPanel() const
{
    return GetPanelOf(m_toolMode);
}

void ToolParamsTb::EnabledChanged()
{
    GcContainer::EnabledChanged();
    if (ToolParamsDlg* panel = CurrentPanel())
        panel->SetEnabled(IsEnabled());
}

void ToolParamsTb::HideExtraButtons()
{
    for (GcComponent* button : m_extraButtons)
        button->Hide();
}

void ToolParamsTb::SetToolMode(ToolMode* tool)
{
    // This must run before m_toolMode changes, because CurrentPanel looks the panel up from it.
    if (m_toolMode)
    {
        if (ToolParamsDlg* panel = CurrentPanel())
            for (GcComponent* control : panel->GetControls())
                control->Hide();
        // DoLayout hides the extra buttons only while there is a tool, so on a switch to no tool
        // this call is what removes them.
        HideExtraButtons();
    }
    m_toolMode = tool;
    if (ToolParamsDlg* panel = CurrentPanel())
        for (GcComponent* control : panel->GetControls())
        {
            // Hidden before it joins the bar, so it does not appear at a stale position; DoLayout
            // shows it once it is placed.
            control->Hide();
            control->SetParent(this);
        }
    // A row longer than the bar runs on under Ok and Cancel, which stay on top.
    m_ok->GetPeer()->BringToFront();
    m_cancel->GetPeer()->BringToFront();
    DoLayout();
    Repaint();
}

void ToolParamsTb::Relayout()
{
    DoLayout();
    Repaint();
}

void ToolParamsTb::DoLayout()
{
    const int H = GetHeight();
    const int W = GetWidth();
    // Without a tool there is no row; Ok and Cancel are still placed, so that a session that
    // shows them before the first tool switch finds them at the right end.
    if (m_toolMode)
    {
        int x = kLeft;
        ToolParamsDlg* panel = CurrentPanel();
        if (panel)
            for (GcComponent* control : panel->GetControls())
            {
                // With a bar 33 high, a control of 24 by 24 sits at y = (33 - 24) / 2 = 4. The
                // first one starts at x = 8 and the next at 8 + 24 + 4 = 36.
                control->SetPosition(x, (H - control->GetHeight()) / 2);
                // Each layout shows all the listed controls again, so a panel cannot keep one out
                // of the row just by hiding it.
                control->Show();
                x += control->GetWidth() + kGap;
            }
        // The old buttons are hidden before the list is refilled; one that the panel no longer
        // lists would otherwise stay visible with nothing left to hide it.
        HideExtraButtons();
        m_extraButtons.clear();
        if (panel)
            for (GcComponent* button : panel->GetExtraButtons())
            {
                m_extraButtons.push_back(button);
                button->SetParent(this);
                button->SetPosition(x, (H - button->GetHeight()) / 2);
                button->Show();
                x += button->GetWidth() + kGap;
            }
    }
    const int y = (H - m_ok->GetHeight()) / 2;
    // The 10 is a gap of 5 between the buttons plus the right margin of 5. With W = 800 and both
    // buttons 24 wide, Ok spans 742 to 766 and Cancel 771 to 795.
    m_ok->SetPosition(W - m_ok->GetWidth() - m_cancel->GetWidth() - 10, y);
    m_cancel->SetPosition(W - m_cancel->GetWidth() - 5, y);
}

void ToolParamsTb::ShowOkCancel(ModalSession* session, const GString& okText, const GString& cancelText)
{
    DoLayout();
    m_session = session;
    m_okText = okText;
    m_cancelText = cancelText;
    m_ok->SetHint(okText);
    m_cancel->SetHint(cancelText);
    m_ok->Show();
    m_cancel->Show();
    m_okCancelShown = true;
}

void ToolParamsTb::HideOkCancel(ModalSession* session)
{
    // A session that ends while another one's buttons are shown leaves them.
    if (session && session != m_session)
        return;
    m_session = nullptr;
    m_ok->Hide();
    m_cancel->Hide();
    m_okCancelShown = false;
}

void ToolParamsTb::EndSession(unsigned char mode)
{
    // The session is dereferenced below, so HideOkCancel has to be called before a remembered
    // session is destroyed. Nothing in this method hides the buttons or clears m_session.
    ModalSession* session = m_session;
    if (!session)
        return;
    BV::Picture* picture = session->GetPicture();
    if (!picture || picture->GetTopModalSession() != session)
        return;
    picture->PopModalSession(mode);
}

void ToolParamsTb::OnOk(GcButton*)
{
    EndSession(BV::Picture::PopCommit);
}

void ToolParamsTb::OnCancel(GcButton*)
{
    EndSession(BV::Picture::PopCancel);
}

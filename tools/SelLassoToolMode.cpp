/*
 * Draws a lasso selection as a modal session on the picture, spanning many clicks. The first press
 * creates the session and pushes it; later presses, moves, releases and keys are passed to it, and
 * OutlineChanged() copies its path into the two overlays. Enter or a double click pops it with
 * commit, Escape with cancel. DetachSession() and then ReleaseMouse() drop the pointers to the
 * session, view and picture, which the tool holds only while a session lasts.
 */
#include "SelLassoToolMode.h"

#include "DrawnAreaReceiver.h"
#include "LassoToolModalSession.h"
#include "LiveWire.h"
#include "Picture.h"
#include "SkinForm.h"
#include "ToolView.h"

#include <algorithm>

namespace
{
SelLassoToolMode::Host& TheHost()
{
    static SelLassoToolMode::Host host;
    return host;
}

void SetCursor(int cursor)
{
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(cursor));
}
} // namespace

void SelLassoToolMode::SetHost(Host host)
{
    TheHost() = std::move(host);
}

// Any id but kFreehandId starts with the live wire on; SetLiveWire() can change it later.
SelLassoToolMode::SelLassoToolMode(ToolModeId id) : m_id(id), m_liveWire(id != kFreehandId)
{
    if (TheHost().makePanel)
        m_panel.reset(TheHost().makePanel(this));
    GetOverlays().push_back(&m_fixed);
    GetOverlays().push_back(&m_live);
    m_fixed.SetVisible(true);
}

SelLassoToolMode::~SelLassoToolMode()
{
    // PopModalSession() is not told which session to end, so the check for the top one keeps the
    // destructor from cancelling somebody else's.
    if (m_session && m_picture && m_picture->GetTopModalSession() == m_session)
        m_picture->PopModalSession(BV::Picture::PopCancel);
    m_session = nullptr;
    OverlayObjectVector& overlays = GetOverlays();
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_fixed), overlays.end());
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_live), overlays.end());
}

ToolParamsDlg* SelLassoToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

// Differs from the base class: false from press to release and true between clicks while a session
// is open. Code here that needs the button's own state must ask ToolMode::IsDragging().
bool SelLassoToolMode::IsDragging() const
{
    return m_session && !ToolMode::IsDragging();
}

void SelLassoToolMode::OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState,
                                   int button)
{
    if (button != ButtonLeft)
        return;
    // An open session takes the click before the object test, so a press on an object cannot break
    // off a lasso under way.
    if (m_session)
    {
        m_session->Click(picture);
        BeginDrag();
        return;
    }
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    if (SelectObjectAt(pic, picture))
    {
        EndDrag();
        SetCursor(kNotAllowedCursor);
        return;
    }
    // Stays null when the live wire is off at the press. LiveWire is used only if the host has no
    // makeSearch hook.
    std::unique_ptr<LassoPathSearch> search;
    if (m_liveWire)
        search = TheHost().makeSearch ? TheHost().makeSearch() : std::make_unique<LiveWire>();
    // Set before the push, so GetZoom() and CaptureMouse() already have their view should the
    // session call them from there.
    m_view = view;
    m_picture = pic;
    auto* session = new (std::nothrow) LassoToolModalSession(pic, this, std::move(search));
    // A refused session is deleted by the picture.
    if (!session || !pic->PushModalSession(session))
    {
        m_view = nullptr;
        m_picture = nullptr;
        return;
    }
    // Must be set before Begin(), since OutlineChanged() ignores calls while there is no session.
    m_session = session;
    m_session->Begin(SnapToPixel(view, window, picture),
                     m_liveWire ? LassoToolModalSession::ModeEdge : LassoToolModalSession::ModePolygon);
    BeginDrag();
}

void SelLassoToolMode::OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture,
                                   ShiftState shift)
{
    SetStatusText(GetBaseStatusText(picture));
    if (m_session)
    {
        SetCursor(kCrossCursor);
        m_session->Move(SnapToPixel(view, window, picture), (shift & LeftButton) != 0);
        return;
    }
    const BV::Picture* pic = view ? view->GetPicture() : nullptr;
    SetCursor(pic && pic->FindObjectAt(picture) ? kNotAllowedCursor : kCrossCursor);
}

void SelLassoToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState,
                                 int button)
{
    if (button == ButtonLeft && m_session)
    {
        // The anchor lands where the button is released, so a press dragged from (10,10) to
        // (20,10) passes on the second point, snapped.
        m_session->AddAnchor(SnapToPixel(view, window, picture));
        EndDrag();
    }
    else if (button == ButtonRight && view)
        view->ShowLayerMenu(window, false);
}

void SelLassoToolMode::OnDblClick(ToolView*, const GPoint&, const GPoint&)
{
    if (m_session && m_picture)
        m_picture->PopModalSession(BV::Picture::PopCommit);
}

// Without a session no key is taken, so Delete or Escape remain free for other uses.
bool SelLassoToolMode::OnKeyDown(ToolView* view, const ToolKeyInfo& key)
{
    if (!m_session || !m_picture)
        return false;
    switch (key.key)
    {
    case kBackspace:
    case kDelete:
        m_session->RemoveLastAnchor();
        return true;
    case kEnter:
        m_picture->PopModalSession(BV::Picture::PopCommit);
        if (view)
            view->InvalidateAll();
        return true;
    case kEscape:
        m_picture->PopModalSession(BV::Picture::PopCancel);
        return true;
    default:
        return false;
    }
}

bool SelLassoToolMode::OnKeyUp(ToolView*, const ToolKeyInfo&)
{
    // Runs on the release of any key, and false still leaves that key to others.
    if (m_session)
        m_session->ExtendPath();
    return false;
}

void SelLassoToolMode::SetLiveWire(bool liveWire)
{
    if (liveWire == m_liveWire)
        return;
    m_liveWire = liveWire;
    // A running session switches mode at once and keeps going; without one the flag takes effect
    // at the next press.
    if (m_session)
        m_session->SetMode(liveWire ? LassoToolModalSession::ModeEdge : LassoToolModalSession::ModePolygon);
}

double SelLassoToolMode::GetZoom() const
{
    return m_view ? m_view->GetZoom() : 1.0;
}

void SelLassoToolMode::CaptureMouse()
{
    // Only a view that is also a SkinForm can capture. The cast of a null view gives null, so no
    // separate check is needed.
    if (auto* form = dynamic_cast<SkinForm*>(m_view))
        form->CaptureMouse();
}

void SelLassoToolMode::ReleaseMouse()
{
    if (auto* form = dynamic_cast<SkinForm*>(m_view))
        form->ReleaseMouse();
    // The session's last call: the window is not ours to keep.
    if (!m_session)
    {
        m_view = nullptr;
        m_picture = nullptr;
    }
}

unsigned char SelLassoToolMode::GetCombineMode() const
{
    return static_cast<unsigned char>(m_panel ? m_panel->GetCombineMode() : 0);
}

// m_fixed shows the session's outline and m_live its current segment. The guard keeps a late call
// from refilling overlays that DetachSession() has cleared.
void SelLassoToolMode::OutlineChanged()
{
    if (!m_session)
        return;
    m_fixed.SetPolygon(m_session->GetOutline());
    m_live.SetPolygon(m_session->GetSegment());
}

// False means that nobody took the outline and it is still the caller's to use.
bool SelLassoToolMode::TakeDrawnOutline(const GPolygon& outline)
{
    DrawnAreaReceiver* receiver = DrawnAreaReceiver::GetReceiver();
    if (!receiver)
        return false;
    receiver->TakePolygon(outline);
    return true;
}

void SelLassoToolMode::DetachSession()
{
    // The session still asks for the combine mode and gives the capture back after this.
    m_session = nullptr;
    // Clearing m_session above is what lets the following ReleaseMouse() drop the view and
    // picture. They are kept until then because the capture is given back through m_view.
    m_fixed.Clear();
    m_live.Clear();
}

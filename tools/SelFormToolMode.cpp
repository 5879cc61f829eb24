/*
 * Turns a mouse drag into a rectangular or elliptical selection. The press stores its point in the
 * outline overlay, moves rebuild the outline from that point through ShapeRect(), and the release
 * reads the final rectangle back from the outline. That rectangle goes to a waiting
 * DrawnAreaReceiver if there is one, otherwise to the editor kinds of picture and to
 * PictureCommands. The base class's drag state links the three steps: without an accepted press, a
 * move only shows the cursor and position, and a left release selects nothing.
 */
#include "SelFormToolMode.h"

#include "DrawnAreaReceiver.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "RStr.h"
#include "SkinForm.h"
#include "TemplateEditorPicture.h"
#include "ToolView.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Built on first use, so SetHost() and the constructors can run in any order of static
// initialisation.
SelFormToolMode::Host& TheHost()
{
    static SelFormToolMode::Host host;
    return host;
}

// The numbers are those SelFormPanel::GetStyle() returns, and GetStyle() below also relies on
// their order.
enum : int
{
    StyleNormal = 0,
    StyleFixedSize = 1,
    StyleLines = 2,
    StyleColumns = 3
};
} // namespace

void SelFormToolMode::SetHost(Host host)
{
    TheHost() = std::move(host);
}

const SelFormToolMode::Host& SelFormToolMode::GetHost()
{
    return TheHost();
}

// Any id but kRectId gives an ellipse. The panel is made here once, so the host must be set before
// the tool is created; a later SetHost() brings this tool no panel.
SelFormToolMode::SelFormToolMode(ToolModeId id) : m_id(id), m_shape(id == kRectId ? 0 : 1)
{
    if (TheHost().makePanel)
        m_panel.reset(TheHost().makePanel(this));
    m_outline.SetVisible(false);
    GetOverlays().push_back(&m_outline);
}

SelFormToolMode::~SelFormToolMode()
{
    // The overlay list holds a plain pointer to m_outline, which is destroyed before the base
    // class, so it has to leave the list here.
    OverlayObjectVector& overlays = GetOverlays();
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_outline), overlays.end());
}

GString SelFormToolMode::GetToolName() const
{
    return GString(m_shape == 1 ? "SelEllipse" : "SelRect");
}

ToolParamsDlg* SelFormToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

// Unknown styles fall back to the free drag, and so do the band styles for an ellipse: style 2
// there gives 0.
int SelFormToolMode::GetStyle() const
{
    const int style = m_panel ? m_panel->GetStyle() : StyleNormal;
    // The ellipse has no bands.
    if (style < StyleNormal || style > StyleColumns || (m_shape == 1 && style > StyleFixedSize))
        return StyleNormal;
    return style;
}

// The fixed size and the bands follow p alone; a and ctrl matter only to the free drag. Its result
// keeps a as left and top and may have right < left or bottom < top.
GRect SelFormToolMode::ShapeRect(int style, const GPoint& a, const GPoint& p, bool ctrl, const GPoint& size,
                                 int fixedWidth, int fixedHeight)
{
    switch (style)
    {
    case StyleFixedSize:
        return GRect(p.x, p.y, p.x + fixedWidth, p.y + fixedHeight);
    case StyleLines:
        return GRect(0, p.y, size.x, p.y + fixedHeight);
    case StyleColumns:
        return GRect(p.x, 0, p.x + fixedWidth, size.y);
    default:
        break;
    }
    GRect r(a.x, a.y, p.x, p.y);
    if (ctrl)
    {
        // The longer side sets the size and the shorter keeps its direction; a shorter side of
        // zero goes up or left. From (10,10) to (30,15), dx is 20 and dy 5, so bottom becomes 30,
        // and the widening below gives 10,10,31,31.
        const int dx = r.right - r.left, dy = r.bottom - r.top;
        if (std::abs(dx) > std::abs(dy))
            r.bottom = dy > 0 ? r.top + std::abs(dx) : r.top - std::abs(dx);
        else
            r.right = dx > 0 ? r.left + std::abs(dy) : r.left - std::abs(dy);
    }
    // The pixel under the pointer belongs to a shape dragged right or down.
    if (r.right >= r.left)
        ++r.right;
    if (r.bottom >= r.top)
        ++r.bottom;
    return r;
}

GRect SelFormToolMode::EllipseBox(const GRect& r)
{
    // Mirrors the corner about the centre: centre (10,10) and corner (15,13) give 5,7,15,13.
    // Normalising covers drags up or left.
    return GRect(2 * r.left - r.right, 2 * r.top - r.bottom, r.right, r.bottom).Normalized();
}

void SelFormToolMode::OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture,
                                  ShiftState shift, int button)
{
    if (button != ButtonLeft)
        return;
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (SelectObjectAt(pic, picture))
    {
        SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(kNotAllowedCursor));
        return;
    }
    // Has to come before the OnMouseMove() call below, which without a running drag would only
    // show the position.
    BeginDrag();
    // An empty rectangle whose left and top are the press point that OnMouseMove() reads back.
    m_outline.SetRect(GRect(picture.x, picture.y, picture.x, picture.y));
    m_outline.SetEllipse(m_shape == 1);
    m_outline.SetVisible(true);
    // The fixed styles show their shape at the press.
    OnMouseMove(view, window, picture, shift | LeftButton);
}

void SelFormToolMode::OnMouseMove(ToolView* view, const GPoint&, const GPoint& picture, ShiftState shift)
{
    const BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!(shift & LeftButton) || !IsDragging())
    {
        const bool onObject = pic && pic->FindObjectAt(picture);
        SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(onObject ? kNotAllowedCursor : kCrossCursor));
        SetStatusText(GetBaseStatusText(picture));
        return;
    }
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(kCrossCursor));
    // The outline itself remembers the press point. This works because a free drag leaves left and
    // top alone and SetRect() does not normalise; swapped sides would lose the point at the next
    // move.
    const GRect& old = m_outline.GetRect();
    const GRect r = ShapeRect(GetStyle(), GPoint(old.left, old.top), picture, (shift & CtrlKey) != 0,
                              pic ? pic->GetSize() : GPoint(), m_panel ? m_panel->GetFixedWidth() : 0,
                              m_panel ? m_panel->GetFixedHeight() : 0);
    m_outline.SetRect(r);
    GString text;
    // Corners are shown as dragged, so right may be less than left; the size needs abs() to stay
    // positive.
    text.Format("(%d,%d)->(%d,%d)  [%d,%d] ", r.left, r.top, r.right, r.bottom, std::abs(r.right - r.left),
                std::abs(r.bottom - r.top));
    text += LoadRStrGString(m_shape == 1 ? kCircleHintId : kSquareHintId);
    SetStatusText(text);
}

// Pictures of other kinds get nothing here. The caller goes on to make the selection in either
// case.
void SelFormToolMode::HandOverToEditor(BV::Picture& picture, const GRect& r) const
{
    if (picture.GetKind() == kSkinEditorPicture)
    {
        GString text;
        text.Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
        if (TheHost().copyText)
            TheHost().copyText(text);
    }
    else if (picture.GetKind() == kTemplateEditorPicture)
    {
        if (auto* editor = dynamic_cast<TemplateEditorPicture*>(&picture))
            editor->SendSelection(r.Intersect(picture.GetRect()));
    }
}

void SelFormToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState,
                                int button)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (button == ButtonLeft)
    {
        const GRect r = m_outline.GetRect();
        m_outline.SetVisible(false);
        DrawnAreaReceiver* receiver = DrawnAreaReceiver::GetReceiver();
        // A receiver takes the drawn area in place of the selection, so neither the editors nor
        // the undo list see it.
        if (receiver && IsDragging())
            receiver->TakeRect(r.Normalized());
        else
        {
            SetStatusText(GetBaseStatusText(picture));
            // Only a press this tool accepted drew a rectangle: a release alone hands over nothing
            // (the outline's rectangle would be an old one).
            if (pic && IsDragging())
            {
                HandOverToEditor(*pic, r);
                const unsigned char mode = static_cast<unsigned char>(GetCombineMode());
                if (m_shape == 1)
                    PictureCommands::SelectEllipse(*pic, mode, EllipseBox(r), GetEdgeBlur());
                else
                    PictureCommands::SelectRectangle(*pic, mode, r.Normalized(), GetEdgeBlur());
            }
        }
    }
    else if (button == ButtonRight && view)
        view->ShowLayerMenu(window, false);
    // Stays last, because the branches above still ask IsDragging().
    EndDrag();
}

/*
 * Lets the user draw a band, turns it into a crop session on the picture, and then edits the crop
 * rectangle through m_overlay until the session is popped. The mouse handlers ask IsCropOpen, so
 * the same left press, move and release either draw the band or drag the grips. The four darkening
 * effects are shared by all crops of the tool and move to the window of the latest one;
 * RemoveOverlays takes them down only for the picture they were last shown for.
 */
#include "CropToolMode.h"

#include "CropModalSession.h"
#include "GParamSet.h"
#include "Picture.h"
#include "PictureView.h"
#include "SkinForm.h"
#include "ToolView.h"
#include "ViewEffect.h"

#include <algorithm>

namespace
{
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;

CropToolMode::Host& TheHost()
{
    static CropToolMode::Host host;
    return host;
}
} // namespace

void CropToolMode::SetHost(Host host)
{
    TheHost() = std::move(host);
}

const CropToolMode::Host& CropToolMode::GetHost()
{
    return TheHost();
}

CropToolMode::CropToolMode()
{
    // The host is asked for a panel only here, so it has to be installed before the tool is made;
    // otherwise the tool has no panel.
    if (TheHost().makePanel)
        m_panel.reset(TheHost().makePanel(this));
    m_overlay.SetKind(DeformationOvOb::KindScale);
    m_overlay.SetVisible(false);
    m_band.SetVisible(false);
    GetOverlays().push_back(&m_band);
}

CropToolMode::~CropToolMode()
{
    // The base's list outlives m_band, so the pointer is taken out first.
    OverlayObjectVector& overlays = GetOverlays();
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_band), overlays.end());
}

ToolParamsDlg* CropToolMode::GetParamsDialog() const
{
    return m_panel ? m_panel->GetDialog() : nullptr;
}

bool CropToolMode::IsCropOpen(const BV::Picture* picture)
{
    // Only the topmost session counts: with another kind above the crop this answers false.
    const ModalSession* top = picture ? picture->GetTopModalSession() : nullptr;
    return top && top->GetType() == BV::Session::TypeCropModal;
}

GRect CropToolMode::GetCropRect() const
{
    return m_overlay.GetDeformation().GetBounds();
}

void CropToolMode::SetCropRect(const GRect& rect)
{
    LayerDeformation d;
    // Normalized, because a band dragged left or up has its corners swapped.
    d.Init(rect.Normalized());
    m_overlay.SetDeformation(d);
    m_overlay.SetVisible(true);
}

ViewEffect* CropToolMode::GetDarkening(int index) const
{
    return index >= 0 && index < 4 ? m_darkening[index].get() : nullptr;
}

void CropToolMode::ShowRectStatus(const GRect& r) const
{
    GString text;
    text.Format("(%d,%d) -> (%d,%d)  [%d,%d]", r.left, r.top, r.right, r.bottom, r.right - r.left,
                r.bottom - r.top);
    SetStatusText(text);
}

void CropToolMode::OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState,
                               int button)
{
    if (button != ButtonLeft)
        return;
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (IsCropOpen(pic))
    {
        ShowGripCursor(m_overlay.HitTest(window, picture, false));
        ShowRectStatus(GetCropRect());
    }
    else
    {
        SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(kCropCursor));
        m_band.SetRect(GRect::FromPoint(picture));
        m_band.SetVisible(true);
        SetStatusText(GetBaseStatusText(picture));
    }
    BeginDrag();
}

void CropToolMode::OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (IsCropOpen(pic))
    {
        LayerDeformation out;
        // Called while hovering too: without a drag its answer still chooses the cursor.
        ShowGripCursor(m_overlay.Drag(window, picture, IsDragging(), shift, out));
        if (IsDragging() && (shift & LeftButton))
            ShowRectStatus(GetCropRect());
        else
            SetStatusText(GetBaseStatusText(picture));
        return;
    }
    SkinForm::SetMouseCursor(static_cast<GMouseCursorIcon>(kCropCursor));
    if (!IsDragging())
    {
        SetStatusText(GetBaseStatusText(picture));
        return;
    }
    // Only right and bottom follow the pointer. With left at 10, a pointer at 14 gives right 15,
    // five columns; a pointer at 6 gives right 6, which normalizes to columns 6 to 9.
    GRect r = m_band.GetRect();
    ShowRectStatus(r);
    // The pixel under the pointer belongs to a band dragged right or down.
    r.right = picture.x >= r.left ? picture.x + 1 : picture.x;
    r.bottom = picture.y >= r.top ? picture.y + 1 : picture.y;
    m_band.SetRect(r);
}

void CropToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState,
                             int button)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    // A right release opens the layer menu and ends the drag without starting a crop.
    if (button == ButtonRight)
    {
        if (view)
            view->ShowLayerMenu(window, false);
        EndDrag();
        return;
    }
    if (button != ButtonLeft)
        return;
    SetStatusText(GetBaseStatusText(picture));
    if (pic && IsCropOpen(pic))
    {
        // The overlay settles first, so the darkening is placed round the rectangle it ends with.
        m_overlay.RestoreIfInvalid();
        m_overlay.Update(false);
        PlaceDarkening(*pic, GetCropRect());
        pic->AddChangedRect(ClipRect(pic->GetRect()));
    }
    else if (pic && IsDragging() && !m_band.GetRect().IsEmpty())
    {
        m_band.SetVisible(false);
        // Set before the push, so the session starts with its rectangle in place. When the push
        // fails the overlay is hidden again and no darkening is shown.
        SetCropRect(m_band.GetRect());
        if (pic->PushModalSession(new (std::nothrow) CropModalSession(pic, this)))
            ShowDarkening(*pic, GetCropRect());
        else
            m_overlay.SetVisible(false);
        pic->AddChangedRect(ClipRect(pic->GetRect()));
    }
    else
        m_band.SetVisible(false);
    EndDrag();
    if (view)
        view->FlushDamagedRect();
}

void CropToolMode::EndCrop(ToolView* view, unsigned char mode)
{
    BV::Picture* pic = view ? view->GetPicture() : nullptr;
    if (!pic)
        return;
    pic->PopModalSession(mode);
    view->InvalidateAll();
    view->FlushDamagedRect();
}

void CropToolMode::OnDblClick(ToolView* view, const GPoint&, const GPoint&)
{
    if (view && IsCropOpen(view->GetPicture()))
        EndCrop(view, BV::Picture::PopCommit);
}

bool CropToolMode::OnKeyDown(ToolView* view, const ToolKeyInfo& key)
{
    if (!view || !IsCropOpen(view->GetPicture()))
        return false;
    // Other keys answer false and stay free for the caller.
    if (key.key == kEnterKey)
        EndCrop(view, BV::Picture::PopCommit);
    else if (key.key == kEscapeKey)
        EndCrop(view, BV::Picture::PopCancel);
    else
        return false;
    return true;
}

void CropToolMode::ShowDarkening(BV::Picture& picture, const GRect& crop)
{
    if (!m_darkening[0])
    {
        // Made once and kept for every later crop.
        for (auto& effect : m_darkening)
        {
            bool ok = false;
            auto made =
                std::make_unique<ViewEffect>(kDarkenEffectId, GRect(0, 0, 0, 0), ok, TheHost().effects);
            // A slot whose effect cannot be made stays empty; the loops over m_darkening skip it.
            if (!ok || !made->GetEffect())
                continue;
            GParamSet params;
            // Saved and loaded back so that only the brightness changes and the other parameters
            // keep their values.
            made->GetEffect()->SaveParamsToSet(params);
            params.SetInt(GString("Brightness"), kDarkenBrightness);
            made->GetEffect()->LoadParamsFromSet(params);
            effect = std::move(made);
        }
    }
    PictureView* view = TheHost().pictureView ? TheHost().pictureView(&picture) : nullptr;
    // One set of effects: shown for this crop, they leave the window of an earlier one.
    if (m_darkenedView && m_darkenedView != view)
        TakeDarkeningFrom(*m_darkenedView);
    m_darkenedView = view;
    m_darkenedPicture = view ? &picture : nullptr;
    if (view)
        for (auto& effect : m_darkening)
            if (effect)
            {
                // Removed first so that a second crop in the same window does not add the effect
                // twice.
                view->RemoveViewEffect(effect.get());
                view->AddViewEffect(effect.get());
            }
    PlaceDarkening(picture, crop);
}

void CropToolMode::PlaceDarkening(BV::Picture& picture, const GRect& crop)
{
    const int w = picture.GetWidth(), h = picture.GetHeight();
    // Clipped because the crop may reach past the picture's edge, and the parts are built from its
    // sides.
    const GRect c = crop.Normalized().Intersect(GRect(0, 0, w, h));
    // Left, top, right, bottom: top and bottom take the full width, left and right only the crop's
    // rows, so no pixel is darkened twice. A 100 x 80 picture with the crop (20,10)-(70,50) gives
    // (0,10,20,50), (0,0,100,10), (70,10,100,50) and (0,50,100,80).
    const GRect parts[4] = {GRect(0, c.top, c.left, c.bottom), GRect(0, 0, w, c.top),
                            GRect(c.right, c.top, w, c.bottom), GRect(0, c.bottom, w, h)};
    for (int i = 0; i < 4; ++i)
        if (m_darkening[i])
            m_darkening[i]->SetRect(parts[i]);
}

void CropToolMode::TakeDarkeningFrom(PictureView& view)
{
    for (auto& effect : m_darkening)
        if (effect)
            view.RemoveViewEffect(effect.get());
}

void CropToolMode::RemoveOverlays(BV::Picture* picture)
{
    // The overlay is hidden even without a picture; the rest needs one.
    m_overlay.SetVisible(false);
    // The window the darkening went to, not the one active now; a darkening that went on to
    // another picture's crop stays there.
    if (m_darkenedView && picture && picture == m_darkenedPicture)
    {
        TakeDarkeningFrom(*m_darkenedView);
        m_darkenedView = nullptr;
        m_darkenedPicture = nullptr;
    }
    if (picture)
        picture->AddChangedRect(ClipRect(picture->GetRect()));
}

/*
 * Runs the clone brush on top of the paint tool: a source press records window, layer and anchor,
 * the next plain left press turns the anchor into an offset, and PrepareEffect passes layer and
 * offset to the installed writer. m_strokeActive decides both what CanPaint answers and whether
 * the marker sits in the source window. A destroy callback on the source layer makes the tool
 * forget the source when that layer goes.
 */
#include "CloneToolMode.h"

#include "GFunctor.h"
#include "Layer.h"
#include "Picture.h"
#include "RStr.h"
#include "ToolView.h"

namespace
{
CloneToolMode::SourceWriter& TheWriter()
{
    static CloneToolMode::SourceWriter writer;
    return writer;
}

using DestroyCallback = GFunctor1_void<CloneToolMode, BV::Layer*>;

BV::Layer* CurrentLayer(ToolView* view)
{
    BV::Picture* picture = view ? view->GetPicture() : nullptr;
    return picture ? picture->GetCurrentLayer() : nullptr;
}

// The point in the coordinates of the view's current layer.
GPoint InCurrentLayer(ToolView* view, const GPoint& picture)
{
    const BV::Layer* layer = CurrentLayer(view);
    return layer ? GPoint(picture.x - layer->GetPosition().x, picture.y - layer->GetPosition().y) : picture;
}
} // namespace

void CloneToolMode::SetSourceWriter(SourceWriter writer)
{
    TheWriter() = std::move(writer);
}

const CloneToolMode::SourceWriter& CloneToolMode::GetSourceWriter()
{
    return TheWriter();
}

CloneToolMode::CloneToolMode()
{
    m_marker.SetVisible(true);
    TakeLibraryBrush(0);
    if (Panel* panel = GetPanel())
        panel->SyncBrushCombo();
}

CloneToolMode::~CloneToolMode()
{
    // The source window holds a pointer to the member m_marker, and the layer's callback points at
    // this tool, so both are taken back before the tool goes.
    if (m_strokeActive && m_sourceWindow)
        m_sourceWindow->RemoveOverlay(&m_marker);
    StopListening();
}

GString CloneToolMode::GetStatusHint() const
{
    return m_strokeActive ? GString() : LoadRStrGString(kSourceHint);
}

GString CloneToolMode::GetActionName() const
{
    return LoadRStrGString(kActionName);
}

bool CloneToolMode::PrepareEffect(Effect* effect)
{
    const SourceWriter& writer = TheWriter();
    return m_sourceLayer && writer && writer(effect, m_sourceLayer, m_offset);
}

void CloneToolMode::StopListening()
{
    if (!m_listener || !m_sourceLayer)
    {
        m_listener = nullptr;
        return;
    }
    auto& listeners = m_sourceLayer->GetDestroyListeners();
    for (auto it = listeners.begin(); it != listeners.end(); ++it)
        if (*it == m_listener)
        {
            delete *it;
            listeners.erase(it);
            break;
        }
    m_listener = nullptr;
}

void CloneToolMode::ClearSource()
{
    // Needs m_sourceLayer to find the callback, so it runs before that pointer is cleared.
    StopListening();
    if (m_strokeActive && m_sourceWindow)
    {
        m_sourceWindow->RemoveOverlay(&m_marker);
        m_strokeActive = false;
    }
    m_sourceWindow = nullptr;
    m_sourceLayer = nullptr;
    m_offsetPending = false;
}

void CloneToolMode::SourceLayerDestroyed(BV::Layer* layer)
{
    if (layer != m_sourceLayer)
        return;
    // The layer's list owns the callback and is being walked: it stays there.
    m_listener = nullptr;
    // With m_listener already null, StopListening returns without touching the list.
    ClearSource();
}

void CloneToolMode::PlaceSourceMarker(ToolView* view, const GPoint& q)
{
    if (!m_sourceLayer)
        return;
    const GPoint& at = m_sourceLayer->GetPosition();
    // q is in the painted layer's coordinates; the offset takes it to the source layer's, and that
    // layer's position to its picture's. With q (210,100), offset (-150,-60) and the layer at
    // (5,5) the cross stands at (65,45).
    m_marker.SetPosition(P2D(double(q.x + at.x + m_offset.x), double(q.y + at.y + m_offset.y)));
    if (view != m_sourceWindow && m_sourceWindow)
        m_sourceWindow->DrawOverlays();
}

void CloneToolMode::OnMouseDown(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                                int button)
{
    if (button == ButtonRight || (shift & ShiftKey))
    {
        BV::Layer* layer = CurrentLayer(view);
        if (!layer)
            return;
        // A new anchor in the same window and layer keeps the callback already registered, so none
        // is added twice.
        if (view != m_sourceWindow || layer != m_sourceLayer)
        {
            StopListening();
            auto* callback = new DestroyCallback(this, &CloneToolMode::SourceLayerDestroyed);
            layer->GetDestroyListeners().push_back(callback);
            m_listener = callback;
            m_sourceWindow = view;
            m_sourceLayer = layer;
        }
        m_anchor = GPoint(picture.x - layer->GetPosition().x, picture.y - layer->GetPosition().y);
        m_offsetPending = true;
    }
    else if (button == ButtonLeft && m_sourceWindow)
    {
        const GPoint q = InCurrentLayer(view, picture);
        if (m_offsetPending)
        {
            m_offsetPending = false;
            // With the anchor at (50,40) and the stroke starting at (200,100) the offset is
            // (-150,-60); later strokes reuse it.
            m_offset = GPoint(m_anchor.x - q.x, m_anchor.y - q.y);
        }
        m_sourceWindow->AddOverlay(&m_marker);
        PlaceSourceMarker(view, q);
        m_strokeActive = true;
    }
    // A Shift + left press that sets the source gets here too, but leaves m_strokeActive
    // unchanged. For a stroke the flag and offset are already set, so CanPaint and PrepareEffect
    // can answer for it.
    if (button == ButtonLeft)
        PaintToolMode::OnMouseDown(view, window, picture, shift, ButtonLeft);
}

void CloneToolMode::OnMouseMove(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift)
{
    if (m_strokeActive)
        PlaceSourceMarker(view, InCurrentLayer(view, picture));
    // With the right button held the cross still follows, but the paint tool is not told.
    if (shift & RightButton)
        return;
    PaintToolMode::OnMouseMove(view, window, picture, shift);
}

void CloneToolMode::OnMouseUp(ToolView* view, const GPoint& window, const GPoint& picture, ShiftState shift,
                              int button)
{
    if (m_strokeActive)
    {
        m_strokeActive = false;
        if (m_sourceWindow)
            m_sourceWindow->RemoveOverlay(&m_marker);
    }
    if (button == ButtonLeft)
        PaintToolMode::OnMouseUp(view, window, picture, shift, ButtonLeft);
}

#include "OverlayObject.h"

#include "OverlayView.h"

#include <algorithm>

namespace
{

OverlayObject::ActiveViewHook s_activeView = nullptr;

} // namespace

void OverlayObject::SetActiveViewHook(ActiveViewHook hook)
{
    s_activeView = hook;
}

OverlayView* OverlayObject::GetView() const
{
    if (m_view)
        return m_view;
    return s_activeView ? s_activeView() : nullptr;
}

void OverlayObject::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    if (OverlayView* view = GetView())
        view->InvalidateWindowRect(GetBounds());
}

void OverlayObject::Update(bool onlyIfChanged)
{
    const GRect bounds = GetBounds();
    if (m_visible && onlyIfChanged && bounds == m_lastBounds)
        return;
    m_visible = true;
    // Bounds that were empty drew nothing, so only the new ones need repainting (their corner at
    // 0,0 would otherwise stretch the area to the window's corner).
    if (OverlayView* view = GetView())
        view->InvalidateWindowRect(m_lastBounds.IsEmpty() ? bounds : m_lastBounds.Union(bounds));
    m_lastBounds = bounds;
}

void OverlayObject::Render(const OverlayDrawContext& context)
{
    Draw(context);
    m_lastBounds = GetBounds();
}

bool OverlayObjectVector::Remove(OverlayObject* object)
{
    const auto from = std::remove(begin(), end(), object);
    const bool found = from != end();
    erase(from, end());
    return found;
}

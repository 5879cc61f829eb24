/*
 * Keeps a brush tool's option panel and brush outline in step with its brush. TakeLibraryBrush
 * hands a library copy to SetBrush, which leads to OnBrushChanged; that passes the name to the
 * panel, listens for edits and updates the outline.
 */
#include "BrushToolMode.h"

#include <algorithm>

namespace
{
BrushToolMode::Library& TheLibrary()
{
    static BrushToolMode::Library library;
    return library;
}
} // namespace

void BrushToolMode::SetLibrary(Library library)
{
    TheLibrary() = std::move(library);
}

const BrushToolMode::Library& BrushToolMode::GetLibrary()
{
    return TheLibrary();
}

BrushToolMode::BrushToolMode()
{
    GetOverlays().push_back(&m_outline);
    GetOverlays().push_back(&m_line);
}

BrushToolMode::~BrushToolMode()
{
    // The base's list holds bare pointers to these members, which die before the base does, so
    // they leave it here.
    OverlayObjectVector& overlays = GetOverlays();
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_outline), overlays.end());
    overlays.erase(std::remove(overlays.begin(), overlays.end(), &m_line), overlays.end());
    // The brush outlives nothing that could call the listener back into this tool: the base
    // deletes the brush, and the listener with it.
}

void BrushToolMode::OnMouseLeave(ToolView*)
{
    m_outline.SetVisible(false);
}

void BrushToolMode::OnBrushChanged()
{
    LayerBrush* brush = GetToolBrush();
    const Library& library = GetLibrary();
    const GString name = brush && library.brushName ? library.brushName(brush) : GString();
    if (m_panel && brush)
        m_panel->SelectBrush(name);
    // The name is captured by value, so "Soft" shows as "Soft*" however often the brush is edited.
    if (brush && library.listenToBrush)
        library.listenToBrush(brush,
                              [this, name]
                              {
                                  if (m_panel)
                                      m_panel->SelectBrush(name + "*");
                              });
    m_outline.SetBrush(brush);
}

void BrushToolMode::TakeLibraryBrush(size_t index)
{
    // Without a copy SetBrush is not called, so the panel is refreshed directly.
    const Library& library = GetLibrary();
    if (LayerBrush* copy = library.cloneToolBrush ? library.cloneToolBrush(index) : nullptr)
        SetBrush(copy); // tells OnBrushChanged
    else
        OnBrushChanged();
}

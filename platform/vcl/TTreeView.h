// The tree view with its properties public.
#pragma once
#include "TCustomTreeView.h"

// Opens up a tree view's settings to outside callers: the using-declarations make the named
// TCustomTreeView accessors public, and each call still runs the base's own code. The class adds
// no fields, so the base holds the whole state.
class TTreeView : public TCustomTreeView
{
  public:
    // Ownership passes through the base chain. Construction makes no window; TWinControl makes one
    // when a handle is first needed.
    explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
    // TWinControl::CreateParams starts from this name as the window class name.
    AnsiString ClassName() const override { return "TTreeView"; }

    using TCustomTreeView::GetAutoExpand;
    using TCustomTreeView::GetBorderStyle;
    using TCustomTreeView::GetHideSelection;
    using TCustomTreeView::GetHotTrack;
    using TCustomTreeView::GetImages;
    using TCustomTreeView::GetIndent;
    using TCustomTreeView::GetReadOnly;
    using TCustomTreeView::GetRowSelect;
    using TCustomTreeView::GetShowButtons;
    using TCustomTreeView::GetShowLines;
    using TCustomTreeView::GetShowRoot;
    using TCustomTreeView::GetSortType;
    using TCustomTreeView::GetStateImages;
    using TCustomTreeView::GetToolTips;
    using TCustomTreeView::SetAutoExpand;
    using TCustomTreeView::SetBorderStyle;
    using TCustomTreeView::SetHideSelection;
    using TCustomTreeView::SetHotTrack;
    using TCustomTreeView::SetImages;
    using TCustomTreeView::SetIndent;
    using TCustomTreeView::SetReadOnly;
    using TCustomTreeView::SetRowSelect;
    using TCustomTreeView::SetShowButtons;
    using TCustomTreeView::SetShowLines;
    using TCustomTreeView::SetShowRoot;
    using TCustomTreeView::SetSortType;
    using TCustomTreeView::SetStateImages;
    using TCustomTreeView::SetToolTips;
};

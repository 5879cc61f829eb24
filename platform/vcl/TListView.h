// The list view the program places on its forms; it opens up what the view keeps for derived views.
#pragma once
#include "TCustomListView.h"

class TListView : public TCustomListView
{
  public:
    explicit TListView(TComponent* owner) : TCustomListView(owner) {}
    AnsiString ClassName() const override { return "TListView"; }
    using TCustomListView::SetViewStyle;
};

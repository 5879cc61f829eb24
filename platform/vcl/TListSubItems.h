// The texts of an item's further columns: a string list that hands every change to its item, which
// puts the texts into the view's window.
#pragma once
#include "TStringList.h"

class TListItem;

class TListSubItems : public TStringList
{
  public:
    explicit TListSubItems(TListItem* item) : m_item(item) {}
    AnsiString ClassName() const override { return "TListSubItems"; }

  protected:
    void Changed() override;

  private:
    TListItem* m_item;
};

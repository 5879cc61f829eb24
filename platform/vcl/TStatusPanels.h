// The panels of a status bar, in order from the left. The bar owns them and they own their panels.
#pragma once
#include "TPersistent.h"
#include "TStatusPanel.h"

#include <memory>
#include <vector>

class TStatusPanels : public TPersistent
{
  public:
    explicit TStatusPanels(TStatusBar* bar) : m_bar(bar) {}
    AnsiString ClassName() const override { return "TStatusPanels"; }
    void Assign(TPersistent* source) override;

    TStatusPanel* Add();
    // A new panel at index (0 … Count); out of range raises EListError.
    TStatusPanel* Insert(int index);
    void Delete(int index);
    void Clear();
    int GetCount() const { return int(m_panels.size()); }
    // Out of range raises EListError.
    TStatusPanel* GetItem(int index) const;
    TStatusPanel* operator[](int index) const { return GetItem(index); }
    int IndexOf(const TStatusPanel* panel) const;
    // Many changes shown once, at the last EndUpdate.
    void BeginUpdate() { ++m_updating; }
    void EndUpdate();

    // Called by a panel when one of its properties changed.
    void PanelChanged(TStatusPanel* panel, bool layout);

  private:
    void Changed();

    TStatusBar* m_bar;
    std::vector<std::unique_ptr<TStatusPanel>> m_panels;
    int m_updating = 0;
};

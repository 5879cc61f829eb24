// One part of a status bar: its text, width, alignment, bevel and whether the bar's owner draws it.
// Every change is shown by the bar at once.
#pragma once
#include "AnsiString.h"
#include "ComCtrls.h"
#include "TAlignment.h"
#include "TPersistent.h"

class TStatusPanels;

class TStatusPanel : public TPersistent
{
  public:
    TStatusPanel(TStatusPanels* collection) : m_collection(collection) {}
    AnsiString ClassName() const override { return "TStatusPanel"; }
    void Assign(TPersistent* source) override;

    int GetIndex() const;
    const AnsiString& GetText() const { return m_text; }
    void SetText(const AnsiString& value);
    int GetWidth() const { return m_width; }
    void SetWidth(int value);
    TAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    TStatusPanelBevel GetBevel() const { return m_bevel; }
    void SetBevel(TStatusPanelBevel value);
    TStatusPanelStyle GetStyle() const { return m_style; }
    void SetStyle(TStatusPanelStyle value);

  private:
    void Changed(bool layout);

    TStatusPanels* m_collection;
    AnsiString m_text;
    int m_width = 50;
    TAlignment m_alignment = taLeftJustify;
    TStatusPanelBevel m_bevel = pbLowered;
    TStatusPanelStyle m_style = psText;
};

// The base of the memos: a multi-line edit with its text as Lines.
#pragma once
#include "TAlignment.h"
#include "TCustomEdit.h"
#include "TMemoStrings.h"

class TCustomMemo : public TCustomEdit
{
  public:
    explicit TCustomMemo(TComponent* owner);
    AnsiString ClassName() const override { return "TCustomMemo"; }

    TStrings* GetLines() { return &m_lines; }
    void SetLines(TStrings* lines) { m_lines.Assign(lines); }

    TScrollStyle GetScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle value);
    // Long lines break at the right edge rather than scrolling sideways.
    bool GetWordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    // Enter makes a new line (else it is left to the form, for its default button).
    bool GetWantReturns() const { return m_wantReturns; }
    void SetWantReturns(bool value) { m_wantReturns = value; }
    // Tab is typed into the text (else it moves the focus).
    bool GetWantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool value) { m_wantTabs = value; }
    TAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);

    // The caret's line and column.
    TPoint GetCaretPos();

  protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    bool DoKeyPress(char& key) override;

  private:
    TMemoStrings m_lines;
    TScrollStyle m_scrollBars = ssNone;
    bool m_wordWrap = true;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
    TAlignment m_alignment = taLeftJustify;
};

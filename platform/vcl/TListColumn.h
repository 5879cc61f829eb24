// One column of a list view in report style: its header caption, width and text alignment. The
// column sends each change to the view's window; the width is read back from it, since the user
// may drag the divider.
#pragma once
#include "AnsiString.h"
#include "TAlignment.h"
#include "TPersistent.h"

class TListColumns;

class TListColumn : public TPersistent
{
  public:
    explicit TListColumn(TListColumns* owner) : m_owner(owner) {}
    AnsiString ClassName() const override { return "TListColumn"; }
    void Assign(TPersistent* source) override;

    const AnsiString& GetCaption() const { return m_caption; }
    void SetCaption(const AnsiString& value);
    int GetWidth() const;
    void SetWidth(int value);
    TAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    int GetIndex() const;
    TListColumns* GetCollection() const { return m_owner; }

  private:
    friend class TListColumns;
    // The view keeps the width the window had when the window goes.
    void KeepWidth(int width) { m_width = width; }

    TListColumns* m_owner;
    AnsiString m_caption;
    int m_width = 50;
    TAlignment m_alignment = taLeftJustify;
};

// The lines of a memo as TStrings: each change rewrites the memo's text, lines joined by CR-LF
// (the last without one). A text ending in a line break has no empty line after it.
#pragma once
#include "TStrings.h"

#include <string>
#include <vector>

class TControl;

class TMemoStrings : public TStrings
{
  public:
    explicit TMemoStrings(TControl* memo) : m_memo(memo) {}
    AnsiString ClassName() const override { return "TMemoStrings"; }

    int GetCount() const override;
    AnsiString GetStrings(int index) const override;
    void SetStrings(int index, const AnsiString& text) override;
    void Insert(int index, const AnsiString& text) override;
    void Delete(int index) override;
    void Clear() override;

  protected:
    void SetUpdateState(bool updating) override;

  private:
    std::vector<std::string> Lines() const;
    void Store(const std::vector<std::string>& lines);

    TControl* m_memo;
    // While updating, the lines are kept here and written once at the end.
    bool m_updating = false;
    std::vector<std::string> m_pending;
};

// The program's log console: a hidden tool window whose read-only memo collects diagnostic lines,
// each prefixed with a running counter. Only the newest lines are kept, so a long run does not
// grow it without end.
#pragma once
#include "GString.h"
#include "GVector.h"
#include "TForm.h"

class TMemo;

class TConsole : public TForm
{
  public:
    static constexpr int kDefaultMaxLines = 1000;

    explicit TConsole(TComponent* owner);
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;
    ~TConsole() override;
    AnsiString ClassName() const override { return "TConsole"; }

    // Appends the text prefixed "[%04x] " with the running counter, which starts at 0; the
    // oldest lines go when there are more than the maximum.
    void AddLine(const GString& text);
    void AddLine(const char* text);

    // At least one line is kept; lowering the maximum drops the oldest lines at once.
    int GetMaxLines() const { return m_maxLines; }
    void SetMaxLines(int value);

    TMemo* GetOut() const { return m_out; }
    // The lines kept, oldest first.
    GVector<GString> GetLines() const;

  private:
    void Trim();

    TMemo* m_out = nullptr;
    int m_counter = 0;
    int m_maxLines = kDefaultMaxLines;
};

// The program's console; null until the shell has made it and again after it is gone.
extern TConsole* Console;

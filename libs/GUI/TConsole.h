// The program's log console. What exists of it so far is its list of lines, each prefixed with a
// running counter; the shell builds the window that shows them around it.
#pragma once
#include "GString.h"
#include "GVector.h"

class TConsole
{
  public:
    TConsole() = default;
    TConsole(const TConsole&) = delete;
    TConsole& operator=(const TConsole&) = delete;
    virtual ~TConsole();

    // Appends the text prefixed "[%04x] " with the running counter, which starts at 0.
    void AddLine(const GString& text);
    const GVector<GString>& GetLines() const { return m_lines; }

  private:
    GVector<GString> m_lines;
    unsigned m_counter = 0;
};

// The program's console; null until the shell has made it and again after it is gone.
extern TConsole* Console;

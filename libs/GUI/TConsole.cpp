#include "TConsole.h"

#include <cstdio>

TConsole* Console = nullptr;

TConsole::~TConsole()
{
    if (Console == this)
        Console = nullptr;
}

void TConsole::AddLine(const GString& text)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "[%04x] ", m_counter++);
    m_lines.push_back(GString(prefix) + text);
}

#include "TIntEdit.h"

#include "Controls.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace
{
// A decimal integer that fits 32 bits, optionally signed, with nothing else.
bool ParseInt32(const char* text, int32_t& value)
{
    const char* p = text;
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    for (; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    errno = 0;
    const long long parsed = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}
} // namespace

TIntEdit::TIntEdit(TComponent* owner) : TCustomEdit(owner)
{
    ShowPosition();
}

TIntEdit::~TIntEdit() = default;

void TIntEdit::ShowPosition()
{
    m_updating = true;
    SetText(AnsiString(std::to_string(m_position).c_str()));
    SetModified(true);
    m_updating = false;
}

void TIntEdit::SetPosition(int32_t value)
{
    m_position = value > m_max ? m_max : value < m_min ? m_min : value;
    ShowPosition();
}

void TIntEdit::SetMax(int32_t value)
{
    m_max = value < m_min ? m_min : value;
    if (m_position > m_max)
    {
        m_position = m_max;
        ShowPosition();
    }
}

void TIntEdit::SetMin(int32_t value)
{
    m_min = value > m_max ? m_max : value;
    if (m_position < m_min)
    {
        m_position = m_min;
        ShowPosition();
    }
}

bool TIntEdit::Exit()
{
    const AnsiString text = GetText();
    // A number half typed is left for the user to finish.
    if (text == "" || text == "-" || text == "-0")
        return false;
    int32_t value = 0;
    if (ParseInt32(text.c_str(), value))
    {
        m_position = value;
        if (m_position < m_min)
        {
            m_position = m_min;
            ShowPosition();
        }
        else if (m_position > m_max)
        {
            m_position = m_max;
            ShowPosition();
        }
    }
    else
        ShowPosition();
    if (OnChange && !m_updating)
        OnChange(this);
    return true;
}

void TIntEdit::WndProc(TMessage& message)
{
    if (message.Msg == CM_EXIT && !Exit())
        return;
    // Enter takes what was typed as leaving the field does, and still goes on to the form (its
    // default button, if it has one).
    if (message.Msg == CN_KEYDOWN && message.WParam == VK_RETURN)
        Exit();
    TCustomEdit::WndProc(message);
}

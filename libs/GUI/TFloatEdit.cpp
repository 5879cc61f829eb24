#include "TFloatEdit.h"

#include "Controls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kPrecision = 4;
constexpr int kDecimals = 2;

// A finite number in the user's notation (the C library's number locale), with nothing after it.
bool ParseFloat(const char* text, float& value)
{
    char* end = nullptr;
    const double parsed = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(parsed) || std::fabs(parsed) > 3.4e38)
        return false;
    value = static_cast<float>(parsed);
    return true;
}
} // namespace

TFloatEdit::TFloatEdit(TComponent* owner) : TCustomEdit(owner)
{
    ShowPosition();
}

TFloatEdit::~TFloatEdit() = default;

AnsiString TFloatEdit::FormatValue(float value)
{
    char text[64];
    const double v = value;
    const double magnitude = std::fabs(v);
    // Digits before the separator count toward the precision; leading zeros of a fraction do not.
    const int integerDigits = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
    if (integerDigits <= kPrecision)
    {
        const int decimals = kPrecision - integerDigits < kDecimals ? kPrecision - integerDigits : kDecimals;
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        const double rounded = std::strtod(text, nullptr);
        // Rounding may carry into a fifth digit (9999.7): that is written as an exponent too.
        if (std::fabs(rounded) < 10000)
        {
            std::snprintf(text, sizeof text, "%.*f", kDecimals, rounded);
            return AnsiString(text);
        }
    }
    std::snprintf(text, sizeof text, "%.*E", kPrecision - 1, v);
    return AnsiString(text);
}

void TFloatEdit::ShowPosition()
{
    SetText(FormatValue(m_position));
}

void TFloatEdit::SetPosition(float value)
{
    m_position = value > m_max ? m_max : value < m_min ? m_min : value;
    ShowPosition();
}

void TFloatEdit::SetMax(float value)
{
    m_max = value < m_min ? m_min : value;
    if (m_position > m_max)
    {
        m_position = m_max;
        ShowPosition();
    }
}

void TFloatEdit::SetMin(float value)
{
    m_min = value > m_max ? m_max : value;
    if (m_position < m_min)
    {
        m_position = m_min;
        ShowPosition();
    }
}

bool TFloatEdit::Exit()
{
    const AnsiString text = GetText();
    if (text == "" || text == "-" || text == "-0")
        return false;
    float value = 0;
    bool rewritten = false;
    if (ParseFloat(text.c_str(), value))
    {
        m_position = value;
        if (m_position < m_min)
        {
            m_position = m_min;
            rewritten = true;
        }
        else if (m_position > m_max)
        {
            m_position = m_max;
            rewritten = true;
        }
    }
    else
        rewritten = true;
    if (rewritten)
    {
        ShowPosition();
        SetModified(true);
    }
    if (OnChange)
        OnChange(this);
    return true;
}

void TFloatEdit::WndProc(TMessage& message)
{
    if (message.Msg == CM_EXIT && !Exit())
        return;
    // Enter takes what was typed as leaving the field does, and still goes on to the form (its
    // default button, if it has one).
    if (message.Msg == CN_KEYDOWN && message.WParam == VK_RETURN)
        Exit();
    TCustomEdit::WndProc(message);
}

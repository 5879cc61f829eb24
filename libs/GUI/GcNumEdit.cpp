/*
 * Keeps a number and the text that shows it in step. Values arrive through SetValue, through typed
 * text in Changed and through the arrow keys in KeyDown; each is limited to the range and written
 * back by ShowValue. Typing and arrow keys fire the change callback, SetValue does not.
 */
#include "GcNumEdit.h"

#include "XEdit.h"
#include "XmlAttributes.h"
#include "windows.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint16_t kKeyUp = 0x26;
constexpr uint16_t kKeyDown = 0x28;
constexpr int kPressesPerSpeedUp = 50;
// Beyond this the factor would stop being a finite double; the range limits the value anyway.
constexpr int kMaxSpeedUps = 300;

// A whole decimal integer with an optional sign and nothing else.
bool ParseInteger(const char* text, long& value)
{
    const char* p = text;
    if (*p == '-' || *p == '+')
        ++p;
    // A lone sign or an empty text stops here.
    if (*p < '0' || *p > '9')
        return false;
    for (const char* q = p; *q; ++q)
        if (*q < '0' || *q > '9')
            return false;
    // strtol reports overflow through errno but never clears it, so an old ERANGE would reject a
    // good number.
    errno = 0;
    value = std::strtol(text, nullptr, 10);
    return errno != ERANGE;
}

bool Held(int virtualKey)
{
    // GetKeyState sets the high bit of a short for a key that is down, which makes it negative.
    return GetKeyState(virtualKey) < 0;
}
} // namespace

GcNumEdit::GcNumEdit(GcComponent* owner) : GcEdit(owner)
{
    SetValue(0);
}

GcNumEdit::~GcNumEdit() = default;

bool GcNumEdit::LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names)
{
    if (!GcEdit::LoadFromXml(element, names))
        return false;
    ReadFloatAttribute(element, "Min", m_minimum);
    ReadFloatAttribute(element, "Max", m_maximum);
    return true;
}

void GcNumEdit::EnabledChanged()
{
    GetEditControl()->SetEnabled(IsEnabled());
}

int GcNumEdit::GetIntValue() const
{
    // Cuts towards zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int>(std::trunc(m_value));
}

double GcNumEdit::Limited(double value) const
{
    // Not std::clamp: a template may give a minimum above the maximum.
    if (value < m_minimum)
        return m_minimum;
    if (value > m_maximum)
        return m_maximum;
    return value;
}

bool GcNumEdit::SetValue(double value)
{
    m_value = Limited(value);
    ShowValue();
    // False when the range changed the value: in a range of 0 to 100, 150 is stored as 100.
    return m_value == value;
}

void GcNumEdit::SetRange(double minimum, double maximum)
{
    // The current value is not limited again here; the new range applies from the next change on.
    m_minimum = minimum;
    m_maximum = maximum;
}

void GcNumEdit::SetOnChange(GFunctorBase1_void<GcNumEdit*>* callback)
{
    m_onChange.reset(callback);
}

void GcNumEdit::FireChange()
{
    if (m_onChange)
        m_onChange->Invoke(this);
}

void GcNumEdit::ShowValue()
{
    // Setting the text can raise a change notice, which Changed must not take for typing.
    m_updating = true;
    GString text;
    text.Format("%G", m_value);
    XEdit* edit = GetEditControl();
    // Rewriting an equal text would move the caret.
    if (std::strcmp(edit->GetText().c_str(), text.GetData()) != 0)
        edit->SetText(AnsiString(text.GetData()));
    edit->Update();
    m_updating = false;
}

void GcNumEdit::Changed()
{
    if (m_updating)
        return;
    const AnsiString text = GetEditControl()->GetText();
    long number = 0;
    // Empty text and a lone minus count as 0. Other text that is no whole integer, or one too
    // large for a long, leaves the value alone and fires nothing.
    if (!(text == "" || text == "-" || text == "-0") && !ParseInteger(text.c_str(), number))
        return;
    m_value = Limited(static_cast<double>(number));
    ShowValue();
    FireChange();
}

bool GcNumEdit::KeyPress(char character)
{
    if ((character >= '0' && character <= '9') || character == '\b')
        return false;
    MessageBeep(MB_SIMPLEBEEP);
    return true;
}

bool GcNumEdit::KeyDown(uint16_t key)
{
    double delta;
    if (key == kKeyUp)
        delta = m_step;
    else if (key == kKeyDown)
        delta = -m_step;
    else
        return false;
    // With no step the arrows change nothing, so the key is reported as not handled.
    if (m_step == 0)
        return false;
    double factor;
    if (Held(VK_CONTROL))
        factor = 100;
    else if (Held(VK_SHIFT))
        factor = 10;
    else
    {
        if (m_repeatCount < kPressesPerSpeedUp * kMaxSpeedUps)
            ++m_repeatCount;
        // The division is between integers: presses 1 to 49 use factor 1, 50 to 99 use 10, and the
        // 100th starts 100. Presses with Control or Shift held are not counted.
        factor = std::pow(10.0, m_repeatCount / kPressesPerSpeedUp);
    }
    m_value = Limited(m_value + factor * delta);
    ShowValue();
    FireChange();
    return true;
}

bool GcNumEdit::KeyUp(uint16_t key)
{
    if (key != kKeyUp && key != kKeyDown)
        return false;
    // Releasing an arrow key starts the speed-up over.
    m_repeatCount = 0;
    return true;
}

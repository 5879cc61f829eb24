/*
 * Builds the text tool's parameter controls and passes values both ways between them and the tool.
 * User changes arrive in the On... handlers, which set attributes, alignment or colour on the
 * tool; the tool's own state comes back through the Show... methods. m_showing marks font and size
 * texts set by the program, so that they are not sent to the tool as if the user had typed them.
 * The tool may be null, in which case the controls work but nothing is passed on. The panel also
 * owns the text effects window and can save and restore its state for the title page.
 */
#include "TextToolModeDlg.h"

#include "CtColorChooser.h"
#include "EditTitleDlg.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcButtonGroup.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "RStr.h"
#include "TScreen.h"
#include "TTextDialog.h"
#include "TextAttribId.h"
#include "TextToolMode.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace
{
// One size per line, in the form SetItemsText takes. The field is editable, so other sizes can be
// typed.
constexpr const char* kSizes =
    "6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n14\r\n18\r\n22\r\n24\r\n28\r\n32\r\n36\r\n42\r\n48\r\n"
    "56\r\n64\r\n72\r\n80\r\n96";
constexpr int kListRows = 40;
constexpr int kOtherWidth = 60;
constexpr int kOtherHeight = 23;

// A whole decimal number, with an optional sign; false for anything else (an empty text too).
// Values beyond the int range are held at its ends.
bool ParseNumber(const GString& text, int& value)
{
    // Spaces, units and decimals are refused: "12 pt" and "10.5" both give false, and value is
    // then left untouched.
    const char* p = text.GetData();
    if (!p)
        return false;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    // Refuses an empty text and a sign standing alone.
    if (!*p)
        return false;
    long long v = 0;
    for (; *p; ++p)
    {
        if (*p < '0' || *p > '9')
            return false;
        // Holding the sum at 2^40 after each digit keeps the multiplication from overflowing
        // however long the text is, while the loop still checks the remaining characters. 2^40
        // lies beyond the int range, so 99999999999999 ends as INT_MAX in the clamp below.
        v = std::min<long long>(v * 10 + (*p - '0'), 1LL << 40);
    }
    v = negative ? -v : v;
    value = static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    return true;
}

// Makes a button that stays down or up after a click; its handler reads the new state with IsDown.
template <class Handler>
GcButton* MakeToggle(TextToolModeDlg* panel, const char* name, int hintId, Handler handler)
{
    GcButton* button = ToolParamsDlg::NewButton(name, hintId);
    button->SetToggle(true);
    button->SetOnClick(new GFunctor1_void<TextToolModeDlg, GcButton*>(panel, handler));
    return button;
}

// The shared group ties the alignment buttons together. The hint id is 0 for these buttons.
template <class Handler>
GcButton* MakeAlignButton(TextToolModeDlg* panel, const char* name, GcButtonGroup* group, Handler handler)
{
    GcButton* button = ToolParamsDlg::NewButton(name, 0);
    button->SetGroup(group);
    button->SetOnClick(new GFunctor1_void<TextToolModeDlg, GcButton*>(panel, handler));
    return button;
}
} // namespace

// A null fonts list means the screen's fonts. The start values of the font, size and colour
// controls are set before their change handlers are attached, so building the panel does not alter
// the tool.
TextToolModeDlg::TextToolModeDlg(TextToolMode* tool, const std::vector<GString>* fonts)
    : m_tool(tool), m_fontCombo(NewComboBox(0, 137, 23, 49992)), m_sizeCombo(NewComboBox(0, 44, 23, 49995)),
      Bold(MakeToggle(this, "Bold", 50366, &TextToolModeDlg::OnBold)),
      Italic(MakeToggle(this, "Italic", 50367, &TextToolModeDlg::OnItalic)),
      Underline(MakeToggle(this, "Underline", 50368, &TextToolModeDlg::OnUnderline)),
      Strikeout(MakeToggle(this, "Strikeout", 50369, &TextToolModeDlg::OnStrikeout)),
      m_colorChooser(std::make_unique<CtColorChooser>(nullptr))
{
    // The font families: the ones given, or the screen's.
    m_fontCombo->SetEditable(true);
    m_fontCombo->SetSorted(true);
    m_fontCombo->SetDropDownCount(kListRows);
    // Notes during filling whether the preferred start font is in the list; the comparison is for
    // the exact name.
    bool hasArialBlack = false;
    const auto add = [&](const GString& name)
    {
        m_fontCombo->AddItem(name);
        hasArialBlack = hasArialBlack || name == GString("Arial Black");
    };
    if (fonts)
        for (const GString& name : *fonts)
            add(name);
    else if (TStrings* screenFonts = Screen ? Screen->GetFonts() : nullptr)
        for (int i = 0; i < screenFonts->GetCount(); ++i)
            add(GString(screenFonts->GetStrings(i).c_str()));
    m_fontCombo->SetCaption(GString(hasArialBlack ? "Arial Black" : "Arial"));
    m_fontCombo->SetOnChange(
        new GFunctor1_void<TextToolModeDlg, GcComboBox*>(this, &TextToolModeDlg::OnFontChanged));

    m_sizeCombo->SetEditable(true);
    // What is typed is the size: no completion to the first listed size that begins with it.
    m_sizeCombo->SetAutoComplete(false);
    m_sizeCombo->SetDropDownCount(kListRows);
    m_sizeCombo->SetItemsText(GString(kSizes));
    m_sizeCombo->SetCaption(GString("36"));
    m_sizeCombo->SetOnChange(
        new GFunctor1_void<TextToolModeDlg, GcComboBox*>(this, &TextToolModeDlg::OnSizeChanged));

    m_colorChooser->SetHint(LoadRStrGString(49994));
    // The chooser takes 24 bits of colour, so the top byte of the style's value is cut off.
    if (m_tool)
        m_colorChooser->SetColor(static_cast<uint32_t>(m_tool->GetStyle().textColor) & 0xFFFFFFu);
    m_colorChooser->SetOnChange(
        new GFunctor1_void<TextToolModeDlg, CtColorChooser*>(this, &TextToolModeDlg::OnColorChanged));

    // The buttons own their group together; none is down at the start.
    auto* group = new GcButtonGroup();
    TextAlignLeft.reset(MakeAlignButton(this, "TextAlignLeft", group, &TextToolModeDlg::OnAlignLeft));
    TextAlignCenter.reset(MakeAlignButton(this, "TextAlignCenter", group, &TextToolModeDlg::OnAlignCenter));
    TextAlignRight.reset(MakeAlignButton(this, "TextAlignRight", group, &TextToolModeDlg::OnAlignRight));

    m_otherButton = std::make_unique<GcButton>(nullptr);
    m_otherButton->SetCaption(LoadRStrGString(50026));
    m_otherButton->SetSize(kOtherWidth, kOtherHeight);
    m_otherButton->SetPreferredSize(GPoint(kOtherWidth, kOtherHeight));
    m_otherButton->SetOnClick(
        new GFunctor1_void<TextToolModeDlg, GcButton*>(this, &TextToolModeDlg::OnOtherClicked));

    // The list gets plain pointers; the members go on owning their controls.
    Controls().push_back(m_fontCombo.get());
    Controls().push_back(m_sizeCombo.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(Bold.get());
    Controls().push_back(Italic.get());
    Controls().push_back(Underline.get());
    Controls().push_back(Strikeout.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_colorChooser.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(TextAlignLeft.get());
    Controls().push_back(TextAlignCenter.get());
    Controls().push_back(TextAlignRight.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_otherButton.get());
}

TextToolModeDlg::~TextToolModeDlg()
{
    // The effects window goes first, while the rest of the panel still exists.
    CloseTextDialog();
}

// ---- handlers

void TextToolModeDlg::OnFontChanged(GcComboBox*)
{
    if (m_tool && !m_showing)
        m_tool->SetStringAttrib(TextAttribFontName, m_fontCombo->GetText());
}

// Text that is not a whole number, such as an emptied field, is ignored, and the tool keeps its
// size while the user goes on typing.
void TextToolModeDlg::OnSizeChanged(GcComboBox*)
{
    if (m_showing)
        return;
    int size = 0;
    if (!ParseNumber(m_sizeCombo->GetText(), size))
        return;
    const int used = std::clamp(size, kMinFontSize, kMaxFontSize);
    // A size outside the limits is replaced in the field by the limit used. m_showing keeps that
    // correction from calling this handler's work a second time. A text like "036" is within the
    // limits as 36 and stays as typed.
    if (used != size)
    {
        m_showing = true;
        m_sizeCombo->SetCaption(GString(std::to_string(used).c_str()));
        m_showing = false;
    }
    if (m_tool)
        m_tool->SetIntAttrib(TextAttribFontSize, used);
}

// Takes the state from the button and not from the click, so RestoreControlsState can call it
// after SetDown. The next three handlers work the same way.
void TextToolModeDlg::OnBold(GcButton*)
{
    if (m_tool)
        m_tool->SetIntAttrib(TextAttribBold, Bold->IsDown() ? 1 : 0);
}

void TextToolModeDlg::OnItalic(GcButton*)
{
    if (m_tool)
        m_tool->SetIntAttrib(TextAttribItalic, Italic->IsDown() ? 1 : 0);
}

void TextToolModeDlg::OnUnderline(GcButton*)
{
    if (m_tool)
        m_tool->SetIntAttrib(TextAttribUnderline, Underline->IsDown() ? 1 : 0);
}

void TextToolModeDlg::OnStrikeout(GcButton*)
{
    if (m_tool)
        m_tool->SetIntAttrib(TextAttribStrikeOut, Strikeout->IsDown() ? 1 : 0);
}

void TextToolModeDlg::OnAlignLeft(GcButton*)
{
    // The tool numbers the alignments 1 for left, 2 for centre and 3 for right.
    if (m_tool)
        m_tool->SetAlignment(1);
}

void TextToolModeDlg::OnAlignCenter(GcButton*)
{
    if (m_tool)
        m_tool->SetAlignment(2);
}

void TextToolModeDlg::OnAlignRight(GcButton*)
{
    if (m_tool)
        m_tool->SetAlignment(3);
}

void TextToolModeDlg::OnColorChanged(CtColorChooser*)
{
    if (m_tool)
        m_tool->SetTextColor(m_colorChooser->GetColor());
}

// The button has three cases: with no window it makes and shows one, a visible window is
// destroyed, and one hidden by its OK button is shown again and reloads the style as it appears.
void TextToolModeDlg::OnOtherClicked(GcButton*)
{
    if (!m_textDialog)
    {
        // The window reads the tool's style while it is being built, so it cannot be made without
        // a tool.
        if (!m_tool)
            return;
        m_textDialog = std::make_unique<TTextDialog>(nullptr, m_tool);
        m_textDialog->Show();
    }
    else if (m_textDialog->IsVisible())
        m_textDialog.reset();
    else
        m_textDialog->Show();
}

// ---- what the tool and the title page call

GString TextToolModeDlg::GetFontName()
{
    return m_fontCombo->GetText();
}

// Keeps the same limits as OnSizeChanged, but an unreadable or empty field gives the default size,
// so callers always get a usable number.
int TextToolModeDlg::GetFontSize()
{
    int size = 0;
    if (!ParseNumber(m_sizeCombo->GetText(), size))
        return kDefaultFontSize;
    return std::clamp(size, kMinFontSize, kMaxFontSize);
}

// The flag is up just while the text is set, so OnFontChanged does not send the name back to the
// tool.
void TextToolModeDlg::ShowFontName(const GString& name)
{
    m_showing = true;
    m_fontCombo->SetCaption(name);
    m_showing = false;
}

void TextToolModeDlg::ShowFontSize(int size)
{
    m_showing = true;
    // -1 empties the field; GetFontSize then answers with the default size.
    m_sizeCombo->SetCaption(size == -1 ? GString() : GString(std::to_string(size).c_str()));
    m_showing = false;
}

// The title page is told after the button has changed, because the state it receives is read from
// the buttons.
void TextToolModeDlg::ShowBold(bool down)
{
    Bold->SetDown(down);
    NotifyEditTitleDlg();
}

void TextToolModeDlg::ShowItalic(bool down)
{
    Italic->SetDown(down);
    NotifyEditTitleDlg();
}

void TextToolModeDlg::ShowUnderline(bool down)
{
    Underline->SetDown(down);
    NotifyEditTitleDlg();
}

// The saved state has no strikeout value, so the title page is not notified.
void TextToolModeDlg::ShowStrikeout(bool down)
{
    Strikeout->SetDown(down);
}

void TextToolModeDlg::ShowColor(uint32_t color)
{
    m_colorChooser->SetColor(color & 0xFFFFFFu);
}

void TextToolModeDlg::CloseTextDialog()
{
    m_textDialog.reset();
}

GString TextToolModeDlg::GetFontItems()
{
    return m_fontCombo->GetItemsText();
}

GString TextToolModeDlg::GetSizeItems()
{
    return m_sizeCombo->GetItemsText();
}

// The size is saved as the field's text, so an empty field stays empty. Without a tool the shadow
// and bevel values of the state are left as the caller had them.
void TextToolModeDlg::SaveControlsState(TutorTextDlgControlsState& state)
{
    state.fontName = m_fontCombo->GetText();
    state.fontSize = m_sizeCombo->GetText();
    state.bold = Bold->IsDown();
    state.italic = Italic->IsDown();
    state.underline = Underline->IsDown();
    state.color = static_cast<int>(m_colorChooser->GetColor());
    if (m_tool)
    {
        const TextStyle& style = m_tool->GetStyle();
        state.shadow = style.shadowOn;
        state.shadowDirection = style.shadowDirection;
        state.bevel = style.bevelOn;
        state.bevelDirection = style.lightDirection;
    }
}

// Sets each control and then calls its handler directly, so the tool receives the value whether or
// not setting the control raises an event.
void TextToolModeDlg::RestoreControlsState(const TutorTextDlgControlsState& state)
{
    ShowFontName(state.fontName);
    OnFontChanged(m_fontCombo.get());
    m_showing = true;
    m_sizeCombo->SetCaption(state.fontSize);
    // The flag must be down again before the call below, or OnSizeChanged would return without
    // passing the size on.
    m_showing = false;
    OnSizeChanged(m_sizeCombo.get());
    Bold->SetDown(state.bold);
    OnBold(Bold.get());
    Italic->SetDown(state.italic);
    OnItalic(Italic.get());
    Underline->SetDown(state.underline);
    OnUnderline(Underline.get());
    m_colorChooser->SetColor(static_cast<uint32_t>(state.color) & 0xFFFFFFu);
    OnColorChanged(m_colorChooser.get());
    if (!m_tool)
        return;
    // The effect values have no control on this panel, so they are written into the tool's style
    // and applied together with one call.
    TextStyle& style = m_tool->GetStyle();
    style.shadowOn = state.shadow ? 1 : 0;
    style.shadowDirection = state.shadowDirection;
    style.bevelOn = state.bevel ? 1 : 0;
    style.lightDirection = state.bevelDirection;
    m_tool->ApplyStyle();
}

// Sends a fresh snapshot of the controls to the title page if one is set.
void TextToolModeDlg::NotifyEditTitleDlg()
{
    if (!m_editTitleDlg)
        return;
    TutorTextDlgControlsState state;
    SaveControlsState(state);
    m_editTitleDlg->ShowTextState(state);
}

/*
 * Builds the hidden log window and appends numbered lines to its memo. Both AddLine forms end in
 * the same path, which adds the line and then lets Trim remove the oldest ones beyond m_maxLines.
 * The memo's own lines are the only store, so GetLines reads them back from there.
 */
#include "TConsole.h"

#include "TMemo.h"

#include <cstdio>

TConsole* Console = nullptr;

TConsole::TConsole(TComponent* owner) : TForm(owner, 0)
{
    SetName("Console");
    SetText("Console");
    SetBorderStyle(bsToolWindow);
    SetFormStyle(fsStayOnTop);
    SetColor(clBtnFace);
    SetScaled(false);
    GetFont()->SetName("MS Sans Serif");
    GetFont()->SetHeight(-11);
    SetLeft(28);
    SetTop(718);
    SetClientWidth(533);
    SetClientHeight(254);

    m_out = new TMemo(this);
    m_out->SetName("Out");
    m_out->SetParent(this);
    m_out->SetAlign(alClient);
    m_out->SetReadOnly(true);
    m_out->SetParentFont(true);
    SetVisible(false);
}

TConsole::~TConsole()
{
    // Another console may be the registered one; destroying this one must not clear its pointer.
    if (Console == this)
        Console = nullptr;
}

void TConsole::AddLine(const GString& text)
{
    // The counter wraps as a 32-bit value would; the prefix shows it unsigned.
    char prefix[32];
    // Four digits are a minimum: 0 gives "[0000] " and 65536 gives "[10000] ".
    std::snprintf(prefix, sizeof prefix, "[%04x] ", static_cast<unsigned>(m_counter));
    m_counter = static_cast<int>(static_cast<unsigned>(m_counter) + 1u);
    TStrings* lines = m_out->GetLines();
    // One rewrite of the memo for the new line and the ones it pushes out.
    lines->BeginUpdate();
    lines->Add((GString(prefix) + text).GetData());
    Trim();
    lines->EndUpdate();
}

void TConsole::AddLine(const char* text)
{
    // A null text still adds a line, holding just the prefix.
    AddLine(GString(text ? text : ""));
}

void TConsole::SetMaxLines(int value)
{
    m_maxLines = value < 1 ? 1 : value;
    TStrings* lines = m_out->GetLines();
    lines->BeginUpdate();
    Trim();
    lines->EndUpdate();
}

void TConsole::Trim()
{
    TStrings* lines = m_out->GetLines();
    const int excess = lines->GetCount() - m_maxLines;
    // The lines move up after each deletion, so the oldest is at index 0 every time. A negative
    // excess skips the loop.
    for (int i = 0; i < excess; ++i)
        lines->Delete(0);
}

GVector<GString> TConsole::GetLines() const
{
    GVector<GString> out;
    TStrings* lines = m_out->GetLines();
    for (int i = 0; i < lines->GetCount(); ++i)
        out.push_back(GString(lines->GetStrings(i).c_str()));
    return out;
}

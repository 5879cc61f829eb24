// The text tool's option panel as the tool calls it: the font and size a new text starts with, the
// attributes of the edited text shown on the panel, and the text effects dialog it may have
// opened. The panel lives above the tools; the program makes it for the tool through the factory
// the tool is given, and the tool owns it.
#pragma once
#include "GString.h"

#include <cstdint>

class ToolParamsDlg;

class TextPanel
{
  public:
    TextPanel() = default;
    TextPanel(const TextPanel&) = delete;
    TextPanel& operator=(const TextPanel&) = delete;
    virtual ~TextPanel() = default;

    // The panel as the option bar shows it.
    virtual ToolParamsDlg* GetDialog() = 0;
    // The font field's text.
    virtual GString GetFontName() = 0;
    // The size field as a number; 36 when it holds none.
    virtual int GetFontSize() = 0;
    // Show the edited text's attributes without acting on them; -1 empties the size field (mixed
    // sizes).
    virtual void ShowFontName(const GString& name) = 0;
    virtual void ShowFontSize(int size) = 0;
    virtual void ShowBold(bool down) = 0;
    virtual void ShowItalic(bool down) = 0;
    virtual void ShowUnderline(bool down) = 0;
    virtual void ShowStrikeout(bool down) = 0;
    // 0x00RRGGBB.
    virtual void ShowColor(uint32_t color) = 0;
    // Deletes the text effects dialog when the panel has one open.
    virtual void CloseTextDialog() = 0;
};

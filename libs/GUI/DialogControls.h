// Small builders for the controls of the program's dialogs laid out in code: labels placed at a
// point or ending just before the control they name, captions with a colon, and the OK and Cancel
// buttons.
#pragma once
#include "GString.h"

#include <memory>

class GcButton;
class TComponent;
class TLabel;
class TWinControl;

TLabel* MakeLabel(TWinControl* parent, TComponent* owner, int left, int top, const GString& text);
// A label ending just before the control at controlLeft, whatever the text's width.
TLabel* MakeLabelBefore(TWinControl* parent, TComponent* owner, int controlLeft, int top,
                        const GString& text);
// The string's text followed by ":".
GString Colon(int id);
// A shown button of the string's text.
std::unique_ptr<GcButton> MakeButton(TWinControl* parent, int left, int top, int width, int textId);

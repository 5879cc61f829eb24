// Scripted answers: a hook that answers the modal loops of the window system (message boxes,
// modal dialogs, menu loops) so that tests and unattended runs never wait for a person.
#pragma once
#include "wintypes.h"

#include <functional>
#include <optional>

namespace win32
{

enum class ModalKind
{
    MessageBox,
    Dialog,
    Menu,
};

// Called once when a modal loop starts, its window already shown. Returns the answer that ends
// the loop at once, or nothing to let the loop run on (the hook may have put input in the queue
// or injected it through the display for the loop to read).
using ScriptedAnswer = std::function<std::optional<INT_PTR>(HWND window, ModalKind kind)>;

// Puts a hook in place (an empty one removes it) and returns the one in place before.
ScriptedAnswer SetScriptedAnswers(ScriptedAnswer hook);
// Asks the hook; nothing when there is no hook or it lets the loop run.
std::optional<INT_PTR> AskScriptedAnswer(HWND window, ModalKind kind);
bool HasScriptedAnswers();
// Whether a person can answer: false on the headless display.
bool CanAskUser();

} // namespace win32

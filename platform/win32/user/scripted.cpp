/*
 * Holds one process-wide hook behind a mutex and lets modal loops ask it for an answer.
 * SetScriptedAnswers swaps the hook; AskScriptedAnswer takes a snapshot through Current and calls
 * that.
 */
#include "scripted.h"

#include "Display.h"
#include "Headless.h"

#include <memory>
#include <mutex>

namespace
{
struct HookState
{
    std::mutex lock;
    std::shared_ptr<win32::ScriptedAnswer> hook;
};

HookState& State()
{
    static HookState* state = new HookState;
    return *state;
}

std::shared_ptr<win32::ScriptedAnswer> Current()
{
    HookState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The returned reference keeps the hook alive for its caller even if another thread replaces
    // it during the call.
    return s.hook;
}
} // namespace

namespace win32
{
ScriptedAnswer SetScriptedAnswers(ScriptedAnswer hook)
{
    HookState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Copied before the swap, as the old function may be destroyed with its last reference.
    ScriptedAnswer previous = s.hook ? *s.hook : ScriptedAnswer();
    s.hook = hook ? std::make_shared<ScriptedAnswer>(std::move(hook)) : nullptr;
    return previous;
}

std::optional<INT_PTR> AskScriptedAnswer(HWND window, ModalKind kind)
{
    // Called outside the lock: the hook may open another modal loop.
    std::shared_ptr<ScriptedAnswer> hook = Current();
    if (!hook)
        return std::nullopt;
    return (*hook)(window, kind);
}

bool HasScriptedAnswers()
{
    return Current() != nullptr;
}

bool CanAskUser()
{
    return dynamic_cast<display::Headless*>(&display::GetDriver()) == nullptr;
}
} // namespace win32

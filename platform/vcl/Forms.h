// The names the forms family shares: border styles and icons, form styles, positions, window
// states, close actions and the modal results.
#pragma once
#include "Controls.h"
#include "TBorderStyle.h"

#include <functional>
#include <string>

class TObject;

enum TBorderIcon
{
    biSystemMenu,
    biMinimize,
    biMaximize,
    biHelp
};

// A set of TBorderIcon.
class TBorderIcons
{
  public:
    TBorderIcons() = default;
    TBorderIcons& operator<<(TBorderIcon icon)
    {
        m_bits |= 1u << icon;
        return *this;
    }
    TBorderIcons& operator>>(TBorderIcon icon)
    {
        m_bits &= ~(1u << icon);
        return *this;
    }
    bool Contains(TBorderIcon icon) const { return (m_bits & (1u << icon)) != 0; }
    bool operator==(const TBorderIcons& other) const = default;

  private:
    unsigned m_bits = 0;
};

enum TFormStyle
{
    fsNormal,
    fsMDIChild,
    fsMDIForm,
    fsStayOnTop
};

enum TPosition
{
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

enum TDefaultMonitor
{
    dmDesktop,
    dmPrimary,
    dmMainForm,
    dmActiveForm
};

enum TWindowState
{
    wsNormal,
    wsMinimized,
    wsMaximized
};

enum TCloseAction
{
    caNone,
    caHide,
    caFree,
    caMinimize
};

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
// A key message as a form's shortcut handling sees it.
struct TWMKey
{
    UINT Msg = 0;
    WORD CharCode = 0;
    LPARAM KeyData = 0;
    LRESULT Result = 0;
};

// Setting handled keeps the key from the control it was meant for.
using TShortCutEvent = std::function<void(TWMKey& msg, bool& handled)>;

// Posted to a form that asked to be freed once its messages are done.
constexpr UINT CM_RELEASE = CM_BASE + 33;

// The parts of a hint "short|long": the short part shows in the hint window, the long one in a
// status bar; a hint without a bar is both.
inline AnsiString GetShortHint(const AnsiString& hint)
{
    const std::string text = hint.c_str();
    const auto bar = text.find('|');
    return bar == std::string::npos ? hint : AnsiString(text.substr(0, bar));
}

inline AnsiString GetLongHint(const AnsiString& hint)
{
    const std::string text = hint.c_str();
    const auto bar = text.find('|');
    return bar == std::string::npos ? hint : AnsiString(text.substr(bar + 1));
}

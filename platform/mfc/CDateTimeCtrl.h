// The date and time picker control.
#pragma once
#include "CWnd.h"

// Wraps the date and time picker in typed calls that send DTM_ messages. The date, format and
// range live in the control, so it must be created first.
class CDateTimeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CDateTimeCtrl)
  public:
    CDateTimeCtrl() = default;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
    {
        return CWnd::Create(DATETIMEPICK_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
    }
    // The reply is a GDT_ code, not a truth value: GDT_VALID is 0, and GDT_NONE means that the
    // user has cleared the date.
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const
    {
        return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
    }
    // Null clears the date, which the control accepts only with the DTS_SHOWNONE style.
    BOOL SetTime(const SYSTEMTIME* pTimeNew)
    {
        return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE,
                                             reinterpret_cast<LPARAM>(pTimeNew)));
    }
    BOOL SetFormat(LPCSTR pstrFormat)
    {
        return static_cast<BOOL>(SendMessage(DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(pstrFormat)));
    }
    BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange)
    {
        // Slot 0 is the lower limit and slot 1 the upper; the flags tell the control which of them
        // are filled.
        SYSTEMTIME range[2] = {};
        WPARAM flags = 0;
        if (pMinRange)
        {
            range[0] = *pMinRange;
            flags |= GDTR_MIN;
        }
        if (pMaxRange)
        {
            range[1] = *pMaxRange;
            flags |= GDTR_MAX;
        }
        return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
    }
};

// The skinned form. So far: the program-wide registry of cursor resources by id, and the few
// operations a form container uses.
#pragma once
#include "GMap.h"
#include "GMouseCursorIcon.h"
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "TForm.h"

class SkinForm : public TForm
{
  public:
    explicit SkinForm(TComponent* owner);
    AnsiString ClassName() const override { return "SkinForm"; }

    GPoint GetSize() const { return GPoint(GetWidth(), GetHeight()); }
    void SetVisible(bool visible) { TControl::SetVisible(visible); }
    void SetBoundsRect(const GRect& rect)
    {
        SetBounds(rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
    }

    // False for a negative id or one registered already.
    static bool RegisterMouseCursor(GMouseCursorIcon id, const GString& resourceName);
    // The cursor resource registered for the id, loaded anew; null when there is none.
    static HCURSOR LoadMouseCursor(GMouseCursorIcon id);
    // Registered cursors above 0, system cursors from 0 down to -14; true when a cursor was loaded
    // and set.
    static bool SetMouseCursor(GMouseCursorIcon id);

  private:
    static GMap<GMouseCursorIcon, GString>& CursorRegistry();
};

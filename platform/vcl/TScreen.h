// What the application knows of the screen: its forms (and the active one), the control with
// the focus, the cursor shown over every form, the cursors by number, the font families, the
// screen's size, work area and monitors. There is one, `Screen`.
#pragma once
#include "Forms.h"
#include "TComponent.h"
#include "TRect.h"
#include "TStringList.h"

#include <map>
#include <memory>
#include <vector>

class TCustomForm;
class TWinControl;

class TScreen : public TComponent
{
  public:
    explicit TScreen(TComponent* owner);
    ~TScreen() override;
    AnsiString ClassName() const override { return "TScreen"; }

    int GetFormCount() const { return static_cast<int>(m_forms.size()); }
    // Forms in the order they were made.
    TCustomForm* GetForm(int index) const;
    // The form of the active window; null when no form is active.
    TCustomForm* GetActiveForm() const;
    // The control with the focus; null when it is outside the forms.
    TWinControl* GetActiveControl() const;

    // A cursor other than crDefault shows over every form (crHourGlass while working).
    TCursor GetCursor() const { return m_cursor; }
    void SetCursor(TCursor value);
    // The cursor of a number: the system ones, or one put in place by SetCursors.
    HCURSOR GetCursors(TCursor index) const;
    void SetCursors(TCursor index, HCURSOR cursor);
    HCURSOR CursorHandle(TCursor index) const { return GetCursors(index); }

    // The font families of the platform, sorted; read once.
    TStrings* GetFonts();
    // Reads the families again (after fonts were added).
    void ResetFonts();

    int GetWidth() const;
    int GetHeight() const;
    TRect GetWorkAreaRect() const;
    int GetMonitorCount() const;
    int GetPixelsPerInch() const;
    // The bounds of the monitor a form placed by `monitor` goes on (the whole desktop with
    // `desktop`).
    TRect MonitorRectFor(TDefaultMonitor monitor, bool desktop) const;

    // For TCustomForm.
    void AddForm(TCustomForm* form);
    void RemoveForm(TCustomForm* form);

  private:
    std::vector<TCustomForm*> m_forms;
    TCursor m_cursor = crDefault;
    std::map<TCursor, HCURSOR> m_cursors;
    std::unique_ptr<TStringList> m_fonts;
};

extern TScreen* Screen;

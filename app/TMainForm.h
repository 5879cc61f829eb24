// The main window. What exists of it so far is what the picture model asks of it: the running
// number that names untitled pictures and the window handle it sends messages from; the shell
// builds the window itself around these.
#pragma once
#include "wintypes.h"

class TComponent;

class TMainForm
{
  public:
    explicit TMainForm(TComponent* owner);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;
    virtual ~TMainForm();

    // The number for the next untitled picture; every call counts it up by one.
    int NextUntitledNumber();

    // The main window's window handle; null until the window exists.
    HWND Handle = nullptr;

  private:
    // Starts at 1.
    int m_untitledCounter = 1;
};

// The program's main window; null until the shell has made it and again after it is gone.
extern TMainForm* MainForm;

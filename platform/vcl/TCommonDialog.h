// The base of the platform's common dialogs as components: Execute runs the dialog modally over
// the active form (or the application's window when no form is active) and answers whether the
// user chose; OnShow when the dialog is up, OnClose when it has gone.
#pragma once
#include "Dialogs.h"
#include "TComponent.h"
#include "windows.h"

class TCommonDialog : public TComponent
{
  public:
    explicit TCommonDialog(TComponent* owner);
    AnsiString ClassName() const override { return "TCommonDialog"; }

    virtual bool Execute() = 0;

    int GetHelpContext() const { return m_helpContext; }
    void SetHelpContext(int value) { m_helpContext = value; }
    // The dialog's window while it runs, else null.
    HWND GetHandle() const { return m_handle; }

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

  protected:
    // The window the dialog runs over.
    static HWND OwnerWindow();
    // Runs the platform's dialog function over the owner, stay-on-top forms put behind it
    // while it runs; its answer.
    bool TaskModalDialog(const std::function<BOOL(HWND owner)>& run);
    virtual void DoShow();
    virtual void DoClose();
    void SetHandle(HWND handle) { m_handle = handle; }

  private:
    int m_helpContext = 0;
    HWND m_handle = nullptr;
};

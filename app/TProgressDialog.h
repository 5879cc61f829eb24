// The progress window of long operations: a bar with a status line and an optional Cancel
// button. The callers show and hide it themselves and poll IsCancelled between their steps.
// What exists so far keeps the bar's state; the skinned window that shows it comes with the
// toolkit.
#pragma once
#include "GString.h"

class TComponent;

class TProgressDialog
{
  public:
    TProgressDialog(TComponent* owner, bool withCancel);
    TProgressDialog(const TProgressDialog&) = delete;
    TProgressDialog& operator=(const TProgressDialog&) = delete;
    virtual ~TProgressDialog();

    // The bar's maximum (100 at first).
    void SetMax(int maximum);
    int GetMax() const { return m_max; }
    // The bar's position; then the pending window messages are processed.
    void SetPosition(int position);
    int GetPosition() const { return m_position; }
    // Adds the amount to the position and returns the new position; no message processing, so
    // it is cheap enough to call once per row.
    int StepBy(int amount);
    // The status line; then the pending window messages are processed.
    void SetStatusText(const GString& text);
    const GString& GetStatusText() const { return m_statusText; }
    // Set when the user pressed Cancel; the dialog itself stops nothing.
    bool IsCancelled() const { return m_cancelled; }
    bool HasCancelButton() const { return m_withCancel; }

    void Show();
    void Close();
    bool IsShowing() const { return m_showing; }

  private:
    void ProcessMessages();

    bool m_withCancel;
    bool m_cancelled = false;
    bool m_showing = false;
    int m_max = 100;
    int m_position = 0;
    GString m_statusText;
};

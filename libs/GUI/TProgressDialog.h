// The progress window of long operations: a bar with a status line and an optional Cancel
// button. The callers show and hide it themselves and poll IsCancelled between their steps.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <memory>

class GcButton;
class TLabel;
class TProgressBar;

class TProgressDialog : public DialogSkinForm
{
  public:
    // Centred on the owner when it is a form, else over the main window.
    TProgressDialog(TComponent* owner, bool withCancel);
    ~TProgressDialog() override;
    AnsiString ClassName() const override { return "TProgressDialog"; }

    // The bar's maximum (100 at first).
    void SetMax(int maximum);
    int GetMax() const;
    // The bar's position; then the pending window messages are processed.
    void SetPosition(int position);
    int GetPosition() const;
    // Adds the amount to the position and returns the new position; no message processing, so
    // it is cheap enough to call once per row.
    int StepBy(int amount);
    // The status line; then the pending window messages are processed.
    void SetStatusText(const GString& text);
    GString GetStatusText() const;
    // Set when the user pressed Cancel; the dialog itself stops nothing.
    bool IsCancelled() const { return m_cancelled; }
    bool HasCancelButton() const { return CancelButton != nullptr; }

    void CancelClick(GcButton* button);

    TProgressBar* ProgressBar = nullptr;
    TLabel* StatusLabel = nullptr;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void ProcessMessages();

    bool m_cancelled = false;
};

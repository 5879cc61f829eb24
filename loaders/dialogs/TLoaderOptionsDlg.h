// The frame of the loaders' option dialogs: made on an option set, each shows the set's values in
// its controls when it opens and writes the controls back into the set when it is confirmed with
// OK. The window is made for one modal run; tests of the callers may have every dialog answer at
// once instead, as a user pressing OK or Cancel on what the dialog showed.
#pragma once
#include "ModalResult.h"

#include <memory>

class GParamSet;
class TLoaderOptionsForm;

class TLoaderOptionsDlg
{
  public:
    explicit TLoaderOptionsDlg(GParamSet& options);
    TLoaderOptionsDlg(const TLoaderOptionsDlg&) = delete;
    TLoaderOptionsDlg& operator=(const TLoaderOptionsDlg&) = delete;
    virtual ~TLoaderOptionsDlg();

    // Shows the set's values, runs the dialog and, on OK, writes the controls into the set.
    TModalResult ShowModal();
    TModalResult GetModalResult() const { return m_modalResult; }
    GParamSet& GetOptions() const { return m_options; }
    // The window while the modal run lasts, else null.
    TLoaderOptionsForm* GetForm() const { return m_form.get(); }

    // For the tests of the callers: mrOk or mrCancel is the answer every dialog gives from now on
    // without a window; mrNone brings the windows back.
    static void SetAnswerForTests(TModalResult answer);

  protected:
    // The controls take the set's values; OK writes them back.
    virtual void ReadOptions() = 0;
    virtual void WriteOptions() = 0;
    // The window with the dialog's controls on it (owned by the form), and the transfer between
    // the controls and the values that ReadOptions and WriteOptions use.
    virtual std::unique_ptr<TLoaderOptionsForm> BuildForm() = 0;
    virtual void ShowInControls() = 0;
    virtual void TakeFromControls() = 0;
    // The window is gone: the dialog drops its pointers to the controls.
    virtual void ForgetControls() = 0;

    GParamSet& m_options;

  private:
    TModalResult m_modalResult = mrNone;
    std::unique_ptr<TLoaderOptionsForm> m_form;
};

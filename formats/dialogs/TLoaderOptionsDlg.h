// The frame of the loaders' option dialogs: made on an option set, each shows the set's values in
// its controls when it opens and writes the controls back into the set when it is confirmed.
// Until the forms themselves are built, ShowModal answers as a user pressing OK on what the
// dialog showed.
#pragma once
#include "ModalResult.h"

class GParamSet;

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

    // For the tests of the callers: the answer every dialog gives from now on (mrOk restores
    // the default).
    static void SetAnswerForTests(TModalResult answer);

  protected:
    // The controls take the set's values; OK writes them back.
    virtual void ReadOptions() = 0;
    virtual void WriteOptions() = 0;

    GParamSet& m_options;

  private:
    TModalResult m_modalResult = mrNone;
};

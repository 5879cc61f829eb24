// The platform's open file dialog as a component. Filter is written "Text|*.txt|All|*.*"
// (description and patterns in turn); FilterIndex is 1-based and tells afterwards the type
// chosen. After a choice FileName is the (first) file chosen with its folder and Files lists every
// file chosen, each with its folder; a cancel leaves both as they were.
#pragma once
#include "TCommonDialog.h"
#include "TStringList.h"
#include "dialogs/filedialog.h"

#include <vector>

class TOpenDialog : public TCommonDialog
{
  public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;
    AnsiString ClassName() const override { return "TOpenDialog"; }

    // False on a cancel, and without showing anything when Filter is not made of description
    // and pattern pairs (a part missing or empty).
    bool Execute() override;

    AnsiString GetTitle() const { return m_title; }
    void SetTitle(const AnsiString& value) { m_title = value; }
    AnsiString GetFilter() const { return m_filter; }
    void SetFilter(const AnsiString& value) { m_filter = value; }
    int GetFilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(int value) { m_filterIndex = value; }
    // Added (without its dot) to a name typed without an extension.
    AnsiString GetDefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const AnsiString& value) { m_defaultExt = value; }
    AnsiString GetFileName() const { return m_fileName; }
    void SetFileName(const AnsiString& value) { m_fileName = value; }
    TStrings* GetFiles() const { return m_files; }
    AnsiString GetInitialDir() const { return m_initialDir; }
    void SetInitialDir(const AnsiString& value) { m_initialDir = value; }
    TOpenOptions GetOptions() const { return m_options; }
    void SetOptions(TOpenOptions value) { m_options = value; }

    // The filter as the platform takes it: the parts each ended by a zero, then a zero. False
    // (and out empty) when the text is not made of non-empty pairs.
    static bool FilterParts(const AnsiString& filter, std::vector<char>& out);

    // Before the dialog closes with a choice: canClose false keeps it open.
    TCloseQueryEvent OnCanClose;
    TNotifyEvent OnTypeChange;
    TNotifyEvent OnFolderChange;
    TNotifyEvent OnSelectionChange;

  protected:
    // Runs GetOpenFileNameA (TSaveDialog: GetSaveFileNameA) over the record.
    virtual BOOL RunDialog(OPENFILENAMEA& ofn);

  private:
    static UINT_PTR CALLBACK Hook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
    // True when the choice is refused (OnCanClose said no).
    bool Notified(HWND hook, const OFNOTIFYA& notify);
    void TakeResult(const OPENFILENAMEA& ofn, const char* buffer);

    AnsiString m_title;
    AnsiString m_filter;
    int m_filterIndex = 1;
    AnsiString m_defaultExt;
    AnsiString m_fileName;
    TStringList* m_files;
    AnsiString m_initialDir;
    TOpenOptions m_options;
};

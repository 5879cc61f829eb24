// The save dialog: the system's save dialog with the program's child template, whose hook keeps the
// name's extension in step with the chosen type, offers the type's Options dialog and asks before
// replacing a file. One runs at a time.
#pragma once
#include "GFileName.h"
#include "GImageFormat.h"
#include "dialogs/filedialog.h"

#include <vector>

class LoaderSrv;
class SaveFileDlgFilter;

class SaveDialogEx
{
  public:
    // Ids of the child template's controls.
    enum : int
    {
        IdOptions = 111,
    };

    SaveDialogEx(LoaderSrv& srv, const SaveFileDlgFilter& filter);
    SaveDialogEx(const SaveDialogEx&) = delete;
    SaveDialogEx& operator=(const SaveDialogEx&) = delete;
    ~SaveDialogEx();

    GFileName GetFileName() const;
    // At most 259 characters are kept.
    void SetFileName(const GFileName& name);
    // The 0-based filter index: the position in the filter's format list.
    int GetFilterIndex() const;
    // Also gives the current name the extension of that entry.
    void SetFilterIndex(int index);
    // True when a name was chosen.
    bool Execute();

    // The main extension of the 1-based filter entry (the first pattern's, at most three
    // characters), or empty when the entry does not exist.
    GString GetEntryExtension(int index) const;
    // Whether the Options button has something to show for the format.
    bool HasOptionsDialog(GImageFormat format) const;

    const OPENFILENAMEA& GetRecord() const { return m_ofn; }

  private:
    static UINT_PTR CALLBACK Hook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
    void PlaceOptions(HWND hook) const;
    void EnableOptions(HWND hook) const;
    // The text of the name box: a name, or a path relative to the folder shown or absolute.
    GString TypedName(HWND dlg) const;
    // Writes the text into the name box and presses OK again, so that the dialog checks the name
    // as completed.
    void RetypeAndConfirm(HWND dlg, const GString& text) const;
    // The type whose extension list holds the extension; ImageFormatNone when no type of the
    // filter does.
    GImageFormat FormatOfExtension(const GString& extension) const;
    // Makes the type at the 0-based position the chosen one, in the dialog and in the record.
    void ChooseType(HWND hook, int position);
    // False when the confirmation is to be refused.
    bool Confirm(HWND hook);

    LoaderSrv& m_srv;
    const SaveFileDlgFilter& m_filter;
    OPENFILENAMEA m_ofn{};
    char m_file[260] = "";
    char m_fileTitle[260] = "";
    GString m_title;
    std::vector<char> m_convertedFilter;
    // The hook itself changes the type: the name stays as typed.
    bool m_choosingType = false;
};

/*
 * Runs the open and save dialogs as one modal window around a state object on Run's stack. Run
 * checks the caller's record and starts DialogProc, which stores the state pointer in the window
 * and has Init make the controls, read the filter and show a first folder. After that the folder
 * changes through Navigate, which refills the "Look in" combo and the list together, while OnOk
 * turns the name box into checked paths, writes them back and ends the dialog. The hook hears of
 * these steps through Notify and may close the dialog during a call, so start-up and OnOk test the
 * window again afterwards.
 */
#include "filedialog.h"

#include "file.h"
#include "filedialogfolder.h"
#include "filedialogimpl.h"
#include "filedialoglayout.h"
#include "filedialogresult.h"
#include "folders.h"
#include "windows.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace win32::dialogs
{

namespace
{

// Posted to the dialog when its list's selection changed.
constexpr UINT kSelectionChanged = WM_APP + 0x0F1D;

// The hook's answer to a notification: its DWLP_MSGRESULT, or what it returned.
LRESULT Notify(FileDialogState& s, UINT code, const char* file = nullptr)
{
    // Without a live child window or the hook flag the answer is 0, which OnOk takes as leave to
    // close.
    if (!s.child || !IsWindow(s.child) || !(s.ofn->Flags & OFN_ENABLEHOOK))
        return 0;
    OFNOTIFYA n{};
    n.hdr.hwndFrom = s.dlg;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = s.ofn;
    n.pszFile = const_cast<LPSTR>(file);
    const LRESULT r = SendMessageA(s.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    // The hook may have destroyed its window during the call; the window's stored result can't be
    // read then.
    if (!IsWindow(s.child))
        return r;
    const LONG_PTR kept = GetWindowLongPtrA(s.child, DWLP_MSGRESULT);
    return kept ? kept : r;
}

// A missing control reads as empty text. The buffer has room for the terminating zero, and the cut
// to the copied count drops it again.
std::string TextOf(HWND dlg, int id)
{
    HWND c = GetDlgItem(dlg, id);
    if (!c)
        return {};
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(c)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(c, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Setting the text makes the edit send EN_CHANGE at once; settingName keeps DialogProc from
// running Complete on it. Complete then can't record the length, so lastTyped is set here.
void SetName(FileDialogState& s, const std::string& text)
{
    s.settingName = true;
    SetDlgItemTextA(s.dlg, edt1, text.c_str());
    s.settingName = false;
    s.lastTyped = text.size();
}

// Copies a text answer into a caller's buffer of `size` characters; answers the size it needs.
LRESULT CopyOut(const std::string& text, WPARAM size, LPARAM buffer)
{
    // Text "abc" with size 3 copies "ab" and a zero, and answers 4. With a null buffer or size 0
    // nothing is written, so a caller can ask for the size first.
    char* out = reinterpret_cast<char*>(buffer);
    if (out && size > 0)
    {
        const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<LRESULT>(text.size() + 1);
}

// Only a dot after the last slash counts: "a.b/c" has no extension, while ".profile" and "name."
// both pass as having one.
bool HasExtension(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// A pattern typed into the name box outranks the chosen type until another type is picked, which
// clears it. s.type is used as an index unchecked, so it must stay below the number of types.
std::vector<std::string> CurrentPatterns(const FileDialogState& s)
{
    if (!s.typed.empty())
        return s.typed;
    if (s.filter.Empty())
        return {};
    return s.filter.Types()[s.type].patterns;
}

// Row numbers from the list are used as indexes into s.entries, so the entries and the list must
// be refilled together.
void Relist(FileDialogState& s)
{
    const bool hidden = (s.ofn->Flags & OFN_FORCESHOWHIDDEN) != 0;
    s.entries = FileDialogFolder::List(s.folder, CurrentPatterns(s), hidden);
    s.list.SetEntries(&s.entries);
}

// Collects the folder and its parents from the root down: "/home/docs" gives "/", "/home" and
// "/home/docs", shown as "/", "home" and "docs". A combo row has the same index as its path in
// lookIn, which the cmb2 handler relies on.
void FillLookIn(FileDialogState& s)
{
    s.lookIn.clear();
    for (std::string f = s.folder;; f = FileDialogFolder::Parent(f))
    {
        s.lookIn.insert(s.lookIn.begin(), f);
        if (f == "/")
            break;
    }
    HWND combo = GetDlgItem(s.dlg, cmb2);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < s.lookIn.size(); ++i)
    {
        const std::string& f = s.lookIn[i];
        const std::string label = f == "/" ? f : f.substr(f.rfind('/') + 1);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
    }
    // The last row is the current folder. CB_SETCURSEL sends no CBN_SELCHANGE, so this doesn't
    // navigate again.
    SendMessageA(combo, CB_SETCURSEL, s.lookIn.size() - 1, 0);
    EnableWindow(GetDlgItem(s.dlg, pshUpFolder), s.folder != "/");
}

// Shows the folder: only folders the user typed or chose come here.
bool Navigate(FileDialogState& s, const std::string& path, bool notify = true)
{
    // A path that isn't a folder is turned down before the state is touched, so the old view
    // stays. Otherwise s.folder is set first, because FillLookIn and Relist both read it.
    const std::string folder = FileDialogFolder::Normalise(path);
    if (!FileDialogFolder::IsFolder(folder))
        return false;
    s.folder = folder;
    FillLookIn(s);
    Relist(s);
    // Init passes false, as the hook's window isn't attached yet; DialogProc sends the first
    // CDN_FOLDERCHANGE itself.
    if (notify)
        Notify(s, CDN_FOLDERCHANGE);
    return true;
}

// The name box follows the list's selection: one file by its name, several quoted.
void SelectionToName(FileDialogState& s)
{
    // The indexes are checked because this runs from a posted message, and the list may have been
    // refilled since. When only folders are selected the name box keeps its text.
    std::vector<std::string> files;
    for (int i : s.list.Selected())
        if (i >= 0 && static_cast<std::size_t>(i) < s.entries.size() && !s.entries[i].folder)
            files.push_back(s.entries[i].name);
    if (files.size() == 1)
        SetName(s, files.front());
    else if (files.size() > 1)
    {
        // Files a.txt and b.txt become "a.txt" "b.txt", the text OnOk later hands to SplitNames.
        std::string text;
        for (const std::string& f : files)
            text += (text.empty() ? "\"" : " \"") + f + "\"";
        SetName(s, text);
    }
}

// Typing on in the name box completes it with the first entry that starts the same way; the
// completed part stays selected so that the next key replaces it.
void Complete(FileDialogState& s)
{
    const std::string text = TextOf(s.dlg, edt1);
    // Only growing text is completed; otherwise Backspace would bring back the part it had just
    // removed.
    const bool grew = text.size() > s.lastTyped;
    s.lastTyped = text.size();
    if (!grew || text.empty() || text.find_first_of("\"/*?") != std::string::npos)
        return;
    // The first match wins, and List sorts folders ahead of files, so a folder is offered before a
    // file with the same start.
    for (const FolderEntry& e : s.entries)
    {
        if (e.name.size() <= text.size() || strncasecmp(e.name.c_str(), text.c_str(), text.size()) != 0)
            continue;
        // The typed letters keep their case: "re" with the entry "Readme.txt" gives "readme.txt",
        // with characters 2 to 10 selected.
        const std::string full = text + e.name.substr(text.size());
        SetName(s, full);
        // SetName recorded the full length, 10 in that case. Going back to 2 lets the next typed
        // letter count as growth and complete again.
        s.lastTyped = text.size();
        SendDlgItemMessageA(s.dlg, edt1, EM_SETSEL, text.size(), full.size());
        return;
    }
}

// The message box runs its own message loop, so the dialog may be gone when it returns. OnOk
// returns right after each call for the same reason.
void Warn(FileDialogState& s, const std::string& text)
{
    const std::string title = s.save ? "Save As" : "Open";
    MessageBoxA(s.dlg, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
    // The name stays, selected, for the next try.
    if (IsWindow(s.dlg))
    {
        SetFocus(GetDlgItem(s.dlg, edt1));
        SendDlgItemMessageA(s.dlg, edt1, EM_SETSEL, 0, -1);
    }
}

// OK: a folder opens, a pattern filters, names are checked and handed back.
void OnOk(FileDialogState& s)
{
    // Read once, since OFN_READONLY is changed in the record further down and the hook can reach
    // the record too; the later tests use this copy.
    const DWORD flags = s.ofn->Flags;
    const std::string text = TextOf(s.dlg, edt1);
    std::vector<std::string> names = FileDialogResult::SplitNames(text);
    if (names.empty())
    {
        // With an empty name box OK opens a single selected folder; with any other selection it
        // does nothing.
        const std::vector<int> sel = s.list.Selected();
        if (sel.size() == 1 && static_cast<std::size_t>(sel[0]) < s.entries.size() &&
            s.entries[sel[0]].folder)
            Navigate(s, FileDialogFolder::Join(s.folder, s.entries[sel[0]].name));
        return;
    }
    // "*.txt" refilters the current folder and leaves the dialog open. A pattern with a slash
    // isn't taken as a filter and goes on as a name.
    if (names.size() == 1 && FileFilter::IsPattern(names[0]) && names[0].find('/') == std::string::npos)
    {
        s.typed = FileFilter::SplitPatterns(names[0]);
        Relist(s);
        return;
    }
    // Several names pass only in an open dialog with OFN_ALLOWMULTISELECT, so the save steps below
    // can rely on paths[0] alone.
    if (names.size() > 1 && (!(flags & OFN_ALLOWMULTISELECT) || s.save))
    {
        Warn(s, text + "\nThe file name is not valid.");
        return;
    }
    std::vector<std::string> paths;
    // Join lets an absolute name replace the folder: in "/home", "a" becomes "/home/a", but
    // "/tmp/a" stays as it is.
    for (const std::string& n : names)
        paths.push_back(FileDialogFolder::Join(s.folder, n));
    if (names.size() == 1)
    {
        if (FileDialogFolder::IsFolder(paths[0]))
        {
            // The name is cleared once the folder is shown, or the next OK would look for the same
            // name inside it.
            if (Navigate(s, paths[0]))
                SetName(s, "");
            return;
        }
        const std::string parent = FileDialogFolder::Parent(paths[0]);
        if (!FileDialogFolder::IsFolder(parent))
        {
            // Saving needs an existing parent folder whatever the flags; opening needs it only
            // with one of the two flags.
            if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) || s.save)
            {
                Warn(s, names[0] + "\nThe path does not exist.\nCheck the path and try again.");
                return;
            }
        }
        const std::string typedName = paths[0].substr(paths[0].rfind('/') + 1);
        // When opening, a file that exists as typed keeps its name; when saving, a name without an
        // extension gets one either way. An empty default extension turns this off.
        if (!s.defExt.empty() && !HasExtension(typedName) && (s.save || !FileDialogFolder::Exists(paths[0])))
        {
            // The chosen type's extension goes before the default: with defExt "txt", "pic"
            // becomes "pic.png" if the type gives "png", and "pic.txt" if it gives none.
            std::string ext =
                s.filter.Empty() ? std::string() : FileFilter::ExtensionOf(s.filter.Types()[s.type]);
            paths[0] += "." + (ext.empty() ? s.defExt : ext);
        }
    }
    // Runs after the extension was added, so the test is on the path that would be handed back.
    for (const std::string& p : paths)
    {
        const std::string name = p.substr(p.rfind('/') + 1);
        if ((flags & OFN_FILEMUSTEXIST) && !FileDialogFolder::Exists(p))
        {
            Warn(s, name + "\nFile not found.\nCheck the file name and try again.");
            return;
        }
    }
    if (s.save && (flags & OFN_OVERWRITEPROMPT) && FileDialogFolder::Exists(paths[0]))
    {
        const std::string name = paths[0].substr(paths[0].rfind('/') + 1);
        const std::string question = name + " already exists.\nDo you want to replace it?";
        if (MessageBoxA(s.dlg, question.c_str(), "Confirm Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        // The dialog may have been closed while the question was open.
        if (!IsWindow(s.dlg))
            return;
    }

    // Several names of one folder go back as the folder and the names.
    std::string folder = paths.size() == 1 ? FileDialogFolder::Parent(paths[0]) : s.folder;
    std::vector<std::string> out;
    if (paths.size() > 1)
        for (const std::string& p : paths)
        {
            // Several names share one returned folder, so one such as "sub/b.txt", whose parent
            // differs, is refused.
            if (FileDialogFolder::Parent(p) != folder)
            {
                Warn(s, p + "\nThe file name is not valid.");
                return;
            }
            out.push_back(p.substr(p.rfind('/') + 1));
        }
    else
        out = paths;
    // nFilterIndex counts from 1 and s.type from 0. Without a filter the caller's value is left
    // alone.
    s.ofn->nFilterIndex = s.filter.Empty() ? s.ofn->nFilterIndex : static_cast<DWORD>(s.type + 1);
    if (HWND ro = GetDlgItem(s.dlg, chx1))
    {
        if (SendMessageA(ro, BM_GETCHECK, 0, 0) == BST_CHECKED)
            s.ofn->Flags |= OFN_READONLY;
        else
            s.ofn->Flags &= ~DWORD(OFN_READONLY);
    }
    // Written before CDN_FILEOK, so the hook finds the chosen names in the record. A failure here
    // closes the dialog, and Run publishes the error.
    const DWORD error = FileDialogResult::Write(*s.ofn, folder, out);
    if (error)
    {
        s.error = error;
        EndDialog(s.dlg, 0);
        return;
    }
    // The hook may refuse; the dialog then stays for another try.
    if (Notify(s, CDN_FILEOK) != 0 || !IsWindow(s.dlg))
        return;
    // Comes after the hook's consent, so a refused choice doesn't move the current directory.
    if (!(flags & OFN_NOCHANGEDIR))
        SetCurrentDirectoryA(folder.c_str());
    // Run turns only 1 into TRUE; 0 and -1 both become FALSE.
    EndDialog(s.dlg, 1);
}

// A double click or Enter on a row: a folder opens, a file is taken.
void Activate(FileDialogState& s)
{
    // A focused folder opens directly. Anything else goes to OnOk, which works from the name box
    // and not from the focused row.
    const int i = s.list.Focused();
    if (i >= 0 && static_cast<std::size_t>(i) < s.entries.size() && s.entries[i].folder)
    {
        if (Navigate(s, FileDialogFolder::Join(s.folder, s.entries[i].name)))
            SetName(s, "");
    }
    else
        OnOk(s);
}

// The answer reaches the sender through DWLP_MSGRESULT, set by DialogProc. -1 means there is no
// name or the message isn't handled here.
LRESULT OnCdm(FileDialogState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case CDM_GETFOLDERPATH:
        return CopyOut(s.folder, wParam, lParam);
    case CDM_GETSPEC:
        return CopyOut(TextOf(s.dlg, edt1), wParam, lParam);
    case CDM_GETFILEPATH:
    {
        const std::vector<std::string> names = FileDialogResult::SplitNames(TextOf(s.dlg, edt1));
        if (names.empty())
            return -1;
        if (names.size() == 1)
            return CopyOut(FileDialogFolder::Join(s.folder, names[0]), wParam, lParam);
        // Several names come back as quoted full paths separated by spaces; a single one comes
        // back without quotes.
        std::string all;
        for (const std::string& n : names)
            all += (all.empty() ? "\"" : " \"") + FileDialogFolder::Join(s.folder, n) + "\"";
        return CopyOut(all, wParam, lParam);
    }
    case CDM_SETCONTROLTEXT:
        // The name box goes through SetName, so text set by the hook isn't completed as if it had
        // been typed.
        if (wParam == edt1)
        {
            SetName(s, lParam ? reinterpret_cast<const char*>(lParam) : "");
            return TRUE;
        }
        return SetDlgItemTextA(s.dlg, static_cast<int>(wParam),
                               lParam ? reinterpret_cast<const char*>(lParam) : "");
    case CDM_HIDECONTROL:
        if (HWND c = GetDlgItem(s.dlg, static_cast<int>(wParam)))
            ShowWindow(c, SW_HIDE);
        return TRUE;
    case CDM_SETDEFEXT:
        s.defExt = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return TRUE;
    }
    return -1;
}

// The hook's window procedure: hands everything to the caller's hook.
INT_PTR CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The state belongs to the parent dialog and is stored before AttachChild is called, so
    // messages sent while the child is being created can reach the hook.
    FileDialogState* s = StateOf(GetParent(hwnd));
    if (!s || !(s->ofn->Flags & OFN_ENABLEHOOK) || !s->ofn->lpfnHook)
        return FALSE;
    return static_cast<INT_PTR>(s->ofn->lpfnHook(hwnd, msg, wParam, lParam));
}

// The order matters: the controls must exist before they are filled by id, and the filter and type
// must be set before Navigate, whose Relist reads them.
void Init(FileDialogState& s)
{
    OPENFILENAMEA& ofn = *s.ofn;
    SetWindowTextA(s.dlg, ofn.lpstrTitle ? ofn.lpstrTitle : (s.save ? "Save As" : "Open"));
    FileDialogLayout::CreateStandardControls(s);
    s.filter = FileFilter::Parse(ofn.lpstrFilter);
    s.type = s.filter.FromIndex(ofn.nFilterIndex);
    HWND types = GetDlgItem(s.dlg, cmb1);
    for (const FileType& t : s.filter.Types())
        SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.description.c_str()));
    SendMessageA(types, CB_SETCURSEL, s.type, 0);
    if (ofn.lpstrDefExt)
        s.defExt = std::string(ofn.lpstrDefExt, strnlen(ofn.lpstrDefExt, 64));

    // The first folder: that of a name given with a folder, else the initial folder, else the
    // current one.
    std::string given;
    // The read stops at nMaxFile, so a buffer without a terminating zero isn't overrun.
    if (ofn.lpstrFile && ofn.nMaxFile > 0)
        given.assign(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
    char current[4096] = "";
    GetCurrentDirectoryA(sizeof current, current);
    std::string start = current[0] ? current : "/";
    // A relative initial folder is resolved against the current directory; an absolute one
    // replaces it.
    if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir)
        start = FileDialogFolder::Join(start,
                                       std::string(ofn.lpstrInitialDir, strnlen(ofn.lpstrInitialDir, 4096)));
    std::string name = given;
    if (given.find('/') != std::string::npos)
    {
        // "/tmp/a.txt" starts in "/tmp" with the name "a.txt". If the parent isn't a folder, the
        // start folder and the full given text both stay.
        const std::string full = FileDialogFolder::Join(start, given);
        const std::string parent = FileDialogFolder::Parent(full);
        if (FileDialogFolder::IsFolder(parent))
        {
            start = parent;
            name = full.substr(full.rfind('/') + 1);
        }
    }
    // Falls back from the wanted folder to the current directory and then to the root.
    if (!Navigate(s, start, false) && !Navigate(s, current[0] ? current : "/", false))
        Navigate(s, "/", false);
    // A pattern given as the name filters the list instead.
    if (FileFilter::IsPattern(name))
    {
        s.typed = FileFilter::SplitPatterns(name);
        Relist(s);
    }
    else
        SetName(s, name);
    if (HWND ro = GetDlgItem(s.dlg, chx1))
        SendMessageA(ro, BM_SETCHECK, (ofn.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED, 0);
}

INT_PTR CALLBACK DialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        auto* s = reinterpret_cast<FileDialogState*>(lParam);
        s->dlg = dlg;
        // Stored before Init, so that notifications the controls send during set-up find the
        // state. Until then StateOf gives null and messages get the default handling.
        SetWindowLongPtrA(dlg, DWLP_USER, lParam);
        Init(*s);
        if (!FileDialogLayout::AttachChild(*s, ChildProc))
        {
            // Run reports -1 as CDERR_DIALOGFAILURE unless a more exact error is already in the
            // state.
            EndDialog(dlg, -1);
            return FALSE;
        }
        if (!IsWindow(dlg))
            return FALSE;
        Notify(*s, CDN_INITDONE);
        if (IsWindow(dlg))
            Notify(*s, CDN_FOLDERCHANGE);
        if (IsWindow(dlg))
        {
            SetFocus(GetDlgItem(dlg, edt1));
            SendDlgItemMessageA(dlg, edt1, EM_SETSEL, 0, -1);
        }
        // FALSE keeps the dialog manager from moving the focus that was just set to the name box.
        return FALSE;
    }
    FileDialogState* s = StateOf(dlg);
    if (!s)
        return FALSE;
    if (msg >= CDM_FIRST && msg <= CDM_LAST)
    {
        // A dialog procedure's return value only says whether the message was handled; the real
        // answer has to go into DWLP_MSGRESULT.
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, OnCdm(*s, msg, wParam, lParam));
        return TRUE;
    }
    switch (msg)
    {
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id)
        {
        case IDOK:
            OnOk(*s);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, 0);
            return TRUE;
        case pshUpFolder:
            Navigate(*s, FileDialogFolder::Parent(s->folder));
            return TRUE;
        case pshPlaceHome:
        case pshPlaceDesktop:
        case pshPlacePictures:
        {
            // Indexed by the distance from pshPlaceHome, so the order here must follow the three
            // consecutive ids: pshPlacePictures gives 2, the pictures folder.
            static const int kPlaces[] = {CSIDL_PROFILE, CSIDL_DESKTOPDIRECTORY, CSIDL_MYPICTURES};
            Navigate(*s, SpecialFolder(kPlaces[id - pshPlaceHome]));
            return TRUE;
        }
        case cmb2:
            if (code == CBN_SELCHANGE)
            {
                const LRESULT sel = SendDlgItemMessageA(dlg, cmb2, CB_GETCURSEL, 0, 0);
                if (sel >= 0 && static_cast<std::size_t>(sel) < s->lookIn.size())
                    Navigate(*s, s->lookIn[sel]);
            }
            return TRUE;
        case cmb1:
            if (code == CBN_SELCHANGE)
            {
                const LRESULT sel = SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0);
                if (sel >= 0 && static_cast<std::size_t>(sel) < s->filter.Types().size())
                {
                    s->type = static_cast<std::size_t>(sel);
                    // Picking a type drops a typed pattern, which would otherwise still win in
                    // CurrentPatterns. The record and the list are updated before the hook is
                    // told.
                    s->typed.clear();
                    s->ofn->nFilterIndex = static_cast<DWORD>(sel + 1);
                    Relist(*s);
                    Notify(*s, CDN_TYPECHANGE);
                }
            }
            return TRUE;
        case edt1:
            if (code == EN_CHANGE && !s->settingName)
                Complete(*s);
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY:
        switch (s->list.Notify(reinterpret_cast<NMHDR*>(lParam)))
        {
        case FileListPane::Event::SelectionChanged:
            // One change of the selection may bring several item changes: the hook hears of it once.
            if (!s->selectionPending)
            {
                s->selectionPending = true;
                PostMessageA(dlg, kSelectionChanged, 0, 0);
            }
            break;
        case FileListPane::Event::Activated:
            Activate(*s);
            break;
        case FileListPane::Event::None:
            break;
        }
        return FALSE;
    case kSelectionChanged:
        // Cleared first, so a selection change made during the handling posts a new message. The
        // name box is filled before the hook is told, so CDM_GETSPEC gives it the new name.
        s->selectionPending = false;
        SelectionToName(*s);
        Notify(*s, CDN_SELCHANGE);
        return TRUE;
    case WM_DRAWITEM:
    {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item && FileDialogLayout::Draw(*s, *item);
    }
    case WM_MEASUREITEM:
        if (auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam); item && item->CtlID == cmb2)
        {
            item->itemHeight = 18;
            return TRUE;
        }
        return FALSE;
    case WM_SIZE:
        FileDialogLayout::Resize(*s, LOWORD(lParam), HIWORD(lParam));
        return FALSE;
    case WM_GETMINMAXINFO:
        // Until minTrack has a width, the system's own minimum stays.
        if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam); info && s->minTrack.cx > 0)
            info->ptMinTrackSize = POINT{s->minTrack.cx, s->minTrack.cy};
        return TRUE;
    }
    return FALSE;
}

BOOL Run(LPOPENFILENAMEA ofn, bool save)
{
    SetCommDlgError(0);
    if (!ofn)
    {
        SetCommDlgError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // The two fixed sizes are 76 and 88; the compiled size is accepted as well, since pointer
    // width can make it differ from both.
    if (ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400A &&
        ofn->lStructSize != OPENFILENAME_SIZE_VERSION_500A && ofn->lStructSize != sizeof(OPENFILENAMEA))
    {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook)
    {
        SetCommDlgError(CDERR_NOHOOK);
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
    {
        SetCommDlgError(CDERR_INITIALIZATION);
        return FALSE;
    }
    // Lives on the stack, which is enough because the call below returns only after the modal
    // dialog has ended.
    FileDialogState state;
    state.ofn = ofn;
    state.save = save;

    // The dialog itself: an empty template; the controls are made in code.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_CLIPCHILDREN;
    if (ofn->Flags & OFN_ENABLESIZING)
        style |= WS_THICKFRAME;
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / 2, 0);
    DLGTEMPLATE head{style, 0, 0, 0, 0, 373, 220};
    std::memcpy(words.data(), &head, sizeof head);
    // The words after the header are no menu, the default dialog class, an empty caption and 8
    // points; the face name follows as 16-bit characters, as DS_SETFONT requires.
    words.insert(words.end(), {0, 0, 0, 8});
    for (const char* f = "MS Shell Dlg"; *f; ++f)
        words.push_back(static_cast<WORD>(*f));
    words.push_back(0);
    words.push_back(0);
    const INT_PTR r = DialogBoxIndirectParamA(ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATEA>(words.data()),
                                              ofn->hwndOwner, DialogProc, reinterpret_cast<LPARAM>(&state));
    if (r == -1 && !state.error)
        state.error = CDERR_DIALOGFAILURE;
    SetCommDlgError(state.error);
    return r == 1 ? TRUE : FALSE;
}

} // namespace

FileDialogState* StateOf(HWND dlg)
{
    // Gives null for a dead window, for a dialog with another procedure, whose DWLP_USER could
    // hold anything, and for our own before WM_INITDIALOG stored the pointer.
    if (!dlg || !IsWindow(dlg))
        return nullptr;
    // Only our own dialogs carry a state.
    if (GetWindowLongPtrA(dlg, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&DialogProc))
        return nullptr;
    return reinterpret_cast<FileDialogState*>(GetWindowLongPtrA(dlg, DWLP_USER));
}

} // namespace win32::dialogs

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn)
{
    return win32::dialogs::Run(ofn, false);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn)
{
    return win32::dialogs::Run(ofn, true);
}

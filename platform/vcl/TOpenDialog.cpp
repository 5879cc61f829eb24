/*
 * Runs the platform's open dialog and turns its answer into properties. Execute checks the filter,
 * fills the platform's record from the fields and runs RunDialog inside TaskModalDialog. While the
 * dialog is up, Hook finds the component again through the record's lCustData and passes
 * notifications to Notified, which fires the events and can refuse a choice. Only a confirmed
 * choice reaches TakeResult, which reads the same buffer and record, so both live in Execute until
 * it returns.
 */
#include "TOpenDialog.h"

#include "TApplication.h"

#include <cstring>
#include <string>

namespace
{

// Room for many names chosen together; the offsets the platform answers are 16-bit.
constexpr std::size_t kBufferSize = 65535;

struct OptionFlag
{
    TOpenOption option;
    DWORD flag;
};

// Read in both directions: Execute turns set options into flags, and TakeResult turns two of the
// returned flags back into options.
const OptionFlag kOptionFlags[] = {
    {ofReadOnly, OFN_READONLY},
    {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
    {ofHideReadOnly, OFN_HIDEREADONLY},
    {ofNoChangeDir, OFN_NOCHANGEDIR},
    {ofShowHelp, OFN_SHOWHELP},
    {ofNoValidate, OFN_NOVALIDATE},
    {ofAllowMultiSelect, OFN_ALLOWMULTISELECT},
    {ofExtensionDifferent, OFN_EXTENSIONDIFFERENT},
    {ofPathMustExist, OFN_PATHMUSTEXIST},
    {ofFileMustExist, OFN_FILEMUSTEXIST},
    {ofCreatePrompt, OFN_CREATEPROMPT},
    {ofShareAware, OFN_SHAREAWARE},
    {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN},
    {ofNoTestFileCreate, OFN_NOTESTFILECREATE},
    {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS},
    {ofEnableSizing, OFN_ENABLESIZING},
    {ofDontAddToRecent, OFN_DONTADDTORECENT},
    {ofForceShowHidden, OFN_FORCESHOWHIDDEN},
};

} // namespace

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), m_files(new TStringList)
{
    m_options << ofHideReadOnly << ofEnableSizing;
}

TOpenDialog::~TOpenDialog()
{
    delete m_files;
}

// Splits at each bar and counts the parts: "Text|*.txt" gives 2 parts, stored as Text, zero,
// *.txt, zero, then the closing zeros. "Text" alone is refused for its odd count, and "Text|"
// because its second part is empty. An empty filter skips the loop and succeeds with zeros only.
bool TOpenDialog::FilterParts(const AnsiString& filter, std::vector<char>& out)
{
    out.clear();
    const std::string text = filter.c_str();
    int parts = 0;
    std::size_t start = 0;
    while (!text.empty())
    {
        const std::size_t bar = text.find('|', start);
        const std::size_t end = bar == std::string::npos ? text.size() : bar;
        if (end == start)
        {
            out.clear();
            return false;
        }
        out.insert(out.end(), text.begin() + start, text.begin() + end);
        out.push_back('\0');
        ++parts;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    if (parts % 2 != 0)
    {
        out.clear();
        return false;
    }
    out.push_back('\0');
    out.push_back('\0');
    return true;
}

BOOL TOpenDialog::RunDialog(OPENFILENAMEA& ofn)
{
    return GetOpenFileNameA(&ofn);
}

bool TOpenDialog::Execute()
{
    std::vector<char> filter;
    if (!FilterParts(m_filter, filter))
        return false;
    std::vector<char> buffer(kBufferSize, '\0');
    // The copy stops one short of the zero-filled buffer's end, so even an overlong name stays
    // terminated.
    std::strncpy(buffer.data(), m_fileName.c_str(), buffer.size() - 1);

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    // With no filter the platform gets null rather than a list holding only zeros.
    ofn.lpstrFilter = m_filter.IsEmpty() ? nullptr : filter.data();
    ofn.nFilterIndex = m_filterIndex < 0 ? 0 : static_cast<DWORD>(m_filterIndex);
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = m_initialDir.IsEmpty() ? nullptr : m_initialDir.c_str();
    ofn.lpstrTitle = m_title.IsEmpty() ? nullptr : m_title.c_str();
    ofn.lpstrDefExt = m_defaultExt.IsEmpty() ? nullptr : m_defaultExt.c_str();
    // The hook is called only with OFN_ENABLEHOOK, and OFN_EXPLORER makes the dialog report
    // through the WM_NOTIFY messages that Hook expects.
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK;
    for (const OptionFlag& f : kOptionFlags)
        if (m_options.Contains(f.option))
            ofn.Flags |= f.flag;
    ofn.lpfnHook = &TOpenDialog::Hook;
    ofn.lCustData = reinterpret_cast<LPARAM>(this);

    const bool chosen = TaskModalDialog(
        [this, &ofn](HWND owner)
        {
            // The owner window is known only once TaskModalDialog calls back, so it is filled in
            // here.
            ofn.hwndOwner = owner;
            return RunDialog(ofn);
        });
    if (chosen)
        TakeResult(ofn, buffer.data());
    return chosen;
}

void TOpenDialog::TakeResult(const OPENFILENAMEA& ofn, const char* buffer)
{
    m_files->Clear();
    const std::string first = buffer;
    // Several names: the folder, then each name with its zero, then a final zero.
    if ((ofn.Flags & OFN_ALLOWMULTISELECT) && ofn.nFileOffset > 0 && ofn.nFileOffset == first.size() + 1)
    {
        // The root folder already is the slash added below; emptying it gives "/a" instead of
        // "//a".
        const std::string folder = first == "/" ? std::string() : first;
        for (const char* name = buffer + ofn.nFileOffset; *name; name += std::strlen(name) + 1)
            m_files->Add((folder + "/" + name).c_str());
    }
    else
        m_files->Add(first.c_str());
    m_fileName = m_files->GetStrings(0);
    m_filterIndex = static_cast<int>(ofn.nFilterIndex);
    // The dialog reports these two back in the flags, so they are set or cleared to match; the
    // other options keep what the caller chose.
    for (TOpenOption o : {ofReadOnly, ofExtensionDifferent})
    {
        for (const OptionFlag& f : kOptionFlags)
            if (f.option == o)
            {
                if (ofn.Flags & f.flag)
                    m_options << o;
                else
                    m_options >> o;
            }
    }
}

UINT_PTR CALLBACK TOpenDialog::Hook(HWND hook, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg != WM_NOTIFY)
        return FALSE;
    const auto* notify = reinterpret_cast<const OFNOTIFYA*>(lParam);
    if (!notify || !notify->lpOFN)
        return FALSE;
    auto* self = reinterpret_cast<TOpenDialog*>(notify->lpOFN->lCustData);
    // The handlers' exceptions stop here: they must not unwind through the platform's dialog.
    bool refused = false;
    try
    {
        refused = self->Notified(hook, *notify);
    }
    catch (...)
    {
        if (Application)
            Application->HandleException(self);
    }
    if (!refused)
        return FALSE;
    // A dialog procedure returns its real answer through DWLP_MSGRESULT; a nonzero value there,
    // together with TRUE, keeps the dialog open after CDN_FILEOK.
    SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
    return TRUE;
}

bool TOpenDialog::Notified(HWND hook, const OFNOTIFYA& notify)
{
    switch (notify.hdr.code)
    {
    case CDN_INITDONE:
        // The hook's window is a child of the actual dialog, so the parent is the handle to keep.
        // It is set before DoShow so that it is already in place when that runs.
        SetHandle(GetParent(hook));
        DoShow();
        break;
    case CDN_FILEOK:
    {
        // The index as chosen so far, for the handler.
        m_filterIndex = static_cast<int>(notify.lpOFN->nFilterIndex);
        bool canClose = true;
        if (OnCanClose)
            OnCanClose(this, canClose);
        return !canClose;
    }
    case CDN_TYPECHANGE:
        m_filterIndex = static_cast<int>(notify.lpOFN->nFilterIndex);
        if (OnTypeChange)
            OnTypeChange(this);
        break;
    case CDN_FOLDERCHANGE:
        if (OnFolderChange)
            OnFolderChange(this);
        break;
    case CDN_SELCHANGE:
        if (OnSelectionChange)
            OnSelectionChange(this);
        break;
    }
    return false;
}

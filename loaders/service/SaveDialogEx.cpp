#include "SaveDialogEx.h"

#include "FileDialogSupport.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPGM.h"
#include "GImageLoaderPPM.h"
#include "GImageLoaderPSD.h"
#include "GImageLoaderTGA.h"
#include "GImageLoaderTIF.h"
#include "LoaderSrv.h"
#include "RStr.h"
#include "SaveFileDlgFilter.h"
#include "windows.h"

#include <algorithm>
#include <cstring>

namespace
{

SaveDialogEx* g_current = nullptr;

} // namespace

SaveDialogEx::SaveDialogEx(LoaderSrv& srv, const SaveFileDlgFilter& filter) : m_srv(srv), m_filter(filter)
{
    g_current = this;
    m_title = LoadRStrGString(50034);
    m_convertedFilter = filedlg::ConvertFilter(filter.GetFilterText());
    // Always the full record: the dialog takes it on every system we run on.
    m_ofn.lStructSize = sizeof(OPENFILENAMEA);
    m_ofn.hwndOwner = GetActiveWindow();
    m_ofn.hInstance = GetModuleHandleA(nullptr);
    m_ofn.lpstrFilter = m_convertedFilter.empty() ? nullptr : m_convertedFilter.data();
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_file;
    m_ofn.nMaxFile = sizeof m_file;
    m_ofn.lpstrFileTitle = m_fileTitle;
    m_ofn.nMaxFileTitle = sizeof m_fileTitle;
    m_ofn.lpstrTitle = m_title.GetData();
    // No overwrite prompt of the system: the hook asks.
    m_ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
    m_ofn.lpfnHook = Hook;
    m_ofn.lpTemplateName = "MYSAVEDIALOGEX";
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

SaveDialogEx::~SaveDialogEx()
{
    if (g_current == this)
        g_current = nullptr;
}

GFileName SaveDialogEx::GetFileName() const
{
    return GFileName(m_file);
}

void SaveDialogEx::SetFileName(const GFileName& name)
{
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::size_t>(name.GetLength()), sizeof m_file - 1);
    std::memcpy(m_file, name.GetData(), n);
    m_file[n] = '\0';
}

int SaveDialogEx::GetFilterIndex() const
{
    return static_cast<int>(m_ofn.nFilterIndex) - 1;
}

void SaveDialogEx::SetFilterIndex(int index)
{
    m_ofn.nFilterIndex = static_cast<DWORD>(index + 1);
    const GString extension = GetEntryExtension(index + 1);
    if (extension.IsEmpty() || m_file[0] == '\0')
        return;
    GFileName name(m_file);
    name.SetExtension(extension);
    SetFileName(name);
}

GString SaveDialogEx::GetEntryExtension(int index) const
{
    return filedlg::EntryExtension(m_convertedFilter, index);
}

bool SaveDialogEx::HasOptionsDialog(GImageFormat format) const
{
    return m_srv.HasEncodeOptionsDialog(format);
}

bool SaveDialogEx::Execute()
{
    g_current = this;
    const bool chosen = GetSaveFileNameA(&m_ofn) != FALSE;
    filedlg::DropClosingClick();
    return chosen;
}

void SaveDialogEx::PlaceOptions(HWND hook) const
{
    HWND options = GetDlgItem(hook, IdOptions);
    HWND cancel = GetDlgItem(GetParent(hook), IDCANCEL);
    if (!options || !cancel)
        return;
    RECT c{}, o{};
    GetWindowRect(cancel, &c);
    GetWindowRect(options, &o);
    POINT at{c.left, c.bottom + 8};
    ScreenToClient(hook, &at);
    MoveWindow(options, at.x, at.y, o.right - o.left, o.bottom - o.top, TRUE);
}

void SaveDialogEx::EnableOptions(HWND hook) const
{
    EnableWindow(GetDlgItem(hook, IdOptions), HasOptionsDialog(m_filter.FormatAt(GetFilterIndex())));
}

GString SaveDialogEx::TypedName(HWND dlg) const
{
    char spec[MAX_PATH] = "";
    if (SendMessageA(dlg, CDM_GETSPEC, sizeof spec, reinterpret_cast<LPARAM>(spec)) < 0)
        spec[0] = '\0';
    // The dialog reads the name without the spaces around it.
    std::string text = spec;
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? GString() : GString(text.substr(first, last - first + 1).c_str());
}

void SaveDialogEx::RetypeAndConfirm(HWND dlg, const GString& text) const
{
    SendMessageA(dlg, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(text.GetData()));
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
}

GImageFormat SaveDialogEx::FormatOfExtension(const GString& extension) const
{
    if (extension.IsEmpty())
        return ImageFormatNone;
    const std::string wanted = extension.ToLower().GetData();
    for (GImageFormat format : m_filter)
    {
        const std::string list = m_srv.GetExtensions(format).GetData();
        for (std::size_t at = 0; at <= list.size();)
        {
            const std::size_t end = std::min(list.find(';', at), list.size());
            if (list.compare(at, end - at, wanted) == 0)
                return format;
            at = end + 1;
        }
    }
    return ImageFormatNone;
}

void SaveDialogEx::ChooseType(HWND hook, int position)
{
    HWND dlg = GetParent(hook);
    HWND types = GetDlgItem(dlg, cmb1);
    // As if the user had picked it: the dialog lists that type's files and reports the change;
    // the name stays as typed.
    m_choosingType = true;
    SendMessageA(types, CB_SETCURSEL, position, 0);
    SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
    m_choosingType = false;
    m_ofn.nFilterIndex = static_cast<DWORD>(position + 1);
    EnableOptions(hook);
}

bool SaveDialogEx::Confirm(HWND hook)
{
    HWND dlg = GetParent(hook);
    // The dialog has put the file it hands back into the record: the typed name taken in the
    // folder shown, or in the folder the user typed with it. Everything below is about that file.
    const GFileName name(m_file);
    const GString typed = TypedName(dlg);
    const GString typeExtension = GetEntryExtension(static_cast<int>(m_ofn.nFilterIndex));
    // A completed name is written back as the user typed it: a name alone, or with its folder.
    const auto retype = [&](const GString& completed)
    {
        const bool withFolder = typed.Find("/") >= 0;
        RetypeAndConfirm(dlg, withFolder ? completed : GFileName(completed).GetFileName(true));
    };
    const GString extension = name.GetExtension();
    if (extension.IsEmpty())
    {
        if (!typeExtension.IsEmpty())
        {
            GString completed = name;
            // "photo." gets no second dot.
            if (!completed.IsEmpty() && completed.GetData()[completed.GetLength() - 1] != '.')
                completed += ".";
            completed += typeExtension;
            retype(completed);
            return false;
        }
    }
    else
    {
        // The extension typed names the format written, so that a file's content never
        // contradicts its name; an extension of no type the dialog writes keeps the chosen type,
        // whose extension is added.
        const int position = m_filter.IndexOfFormat(FormatOfExtension(extension));
        if (position >= 0 && position != GetFilterIndex())
            ChooseType(hook, position);
        else if (position < 0 && !typeExtension.IsEmpty())
        {
            retype(GString(name) + "." + typeExtension);
            return false;
        }
    }
    if (!name.FileExists())
        return true;
    // The name alone where the file lies in the folder shown; else the whole path, so that the
    // question names the file that would be replaced.
    char folder[MAX_PATH] = "";
    if (SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder)) < 0)
        folder[0] = '\0';
    GFileName shown(folder);
    shown.AppendSeparator();
    const GString directory = name.GetDirectory();
    const GString named = directory == GString(shown) ? name.GetFileName(true) : GString(name);
    GString question = FormatRStr(50437, named);
    question.UnescapeNewlines();
    return MessageBoxA(dlg, question.GetData(), LoadRStrGString(50438).GetData(),
                       MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

UINT_PTR CALLBACK SaveDialogEx::Hook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam)
{
    SaveDialogEx* self = g_current;
    if (!self)
        return FALSE;
    switch (msg)
    {
    case WM_INITDIALOG:
        SetWindowLongPtrA(hook, GWLP_USERDATA, lParam);
        SetDlgItemTextA(hook, IdOptions, LoadRStrGString(49864).GetData());
        self->EnableOptions(hook);
        return TRUE;
    case WM_SIZE:
        self->PlaceOptions(hook);
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IdOptions && HIWORD(wParam) == BN_CLICKED)
            self->m_srv.ShowEncodeOptions(self->m_filter.FormatAt(self->GetFilterIndex()), GetParent(hook));
        return TRUE;
    case WM_NOTIFY:
    {
        const auto* note = reinterpret_cast<const OFNOTIFYA*>(lParam);
        if (!note)
            return TRUE;
        if (note->hdr.code == CDN_INITDONE)
            self->PlaceOptions(hook);
        else if (note->hdr.code == CDN_TYPECHANGE && !self->m_choosingType)
        {
            // The name follows the type; a folder typed with it stays.
            const GString typed = self->TypedName(GetParent(hook));
            const GString extension = self->GetEntryExtension(static_cast<int>(self->m_ofn.nFilterIndex));
            if (!typed.IsEmpty() && !extension.IsEmpty() &&
                GFileName(typed).GetFileName(true).GetLength() > 0)
            {
                GFileName renamed(typed);
                renamed.SetExtension(extension);
                SendMessageA(GetParent(hook), CDM_SETCONTROLTEXT, edt1,
                             reinterpret_cast<LPARAM>(renamed.GetData()));
            }
            self->EnableOptions(hook);
        }
        else if (note->hdr.code == CDN_FILEOK)
            SetWindowLongPtrA(hook, DWLP_MSGRESULT, self->Confirm(hook) ? 0 : 1);
        return TRUE;
    }
    case WM_NULL:
    case WM_DESTROY:
        return TRUE;
    }
    return FALSE;
}

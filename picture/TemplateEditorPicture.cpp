/*
 * Tells the window of another process about selected rectangles and about the closing of this
 * picture. SendSelection and SendClosed build a fixed-size byte record on the stack and hand it to
 * SendToOwner, which checks the owner window again and sends it as WM_COPYDATA. The send is
 * synchronous with a time limit, so the record outlives the receiver's normal use of it.
 */
#include "TemplateEditorPicture.h"

#include "PictureHost.h"
#include "windows.h"

#include <algorithm>
#include <cstring>

namespace
{
void PutInt32LE(unsigned char* p, int32_t value)
{
    // Shifting the unsigned form is well defined for negative values too: -2 is stored as FE FF FF
    // FF.
    const uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
} // namespace

TemplateEditorPicture::TemplateEditorPicture(const GPoint& size) : Picture(size) {}

TemplateEditorPicture::~TemplateEditorPicture() = default;

bool TemplateEditorPicture::IsAcceptedOwnerWindow(HWND window)
{
    if (!window || !IsWindow(window))
        return false;
    // Handles of other users' processes are never live here, so a live one is the user's own.
    DWORD process = 0;
    // If the window vanishes after the IsWindow test, process stays 0 and the handle is refused.
    GetWindowThreadProcessId(window, &process);
    return process != 0 && process != GetCurrentProcessId();
}

bool TemplateEditorPicture::SetOwnerWindow(HWND window)
{
    if (window && !IsAcceptedOwnerWindow(window))
        return false;
    m_ownerWindow = window;
    return true;
}

void TemplateEditorPicture::PutFileName(unsigned char* field) const
{
    std::memset(field, 0, FileNameFieldSize);
    const GString& name = GetFileName();
    // At most 259 bytes are copied, so the last byte keeps the zero from memset.
    const size_t length = std::min<size_t>(static_cast<size_t>(name.GetLength()), FileNameFieldSize - 1);
    std::memcpy(field, name.GetData(), length);
}

bool TemplateEditorPicture::SendToOwner(unsigned code, const void* record, int size, LRESULT& answer) const
{
    // Set before any early return, so SendClosed can ignore the result and still return 0.
    answer = 0;
    // Checked again: the window may have gone since it was set.
    if (!IsAcceptedOwnerWindow(m_ownerWindow))
        return false;
    COPYDATASTRUCT data{code, static_cast<DWORD>(size), const_cast<void*>(record)};
    const HWND sender = g_pictureHost.GetMainWindow();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(m_ownerWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(sender),
                             reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, ReplyTimeoutMs, &result))
        return false;
    answer = static_cast<LRESULT>(result);
    return true;
}

bool TemplateEditorPicture::SendSelection(const GRect& rect)
{
    unsigned char record[SelectionRecordSize];
    PutInt32LE(record, rect.left);
    PutInt32LE(record + 4, rect.top);
    PutInt32LE(record + 8, rect.right);
    PutInt32LE(record + 12, rect.bottom);
    PutFileName(record + 16);
    LRESULT answer;
    // True means delivered and answered, whatever value the owner answered with.
    return SendToOwner(CodeSelection, record, SelectionRecordSize, answer);
}

int TemplateEditorPicture::SendClosed()
{
    unsigned char record[ClosedRecordSize];
    PutFileName(record);
    LRESULT answer;
    SendToOwner(CodeClosed, record, ClosedRecordSize, answer);
    return static_cast<int>(answer);
}

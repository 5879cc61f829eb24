#include "HandOverReceiver.h"

HandOverReceiver::HandOverReceiver(HandOverTarget& target) : m_target(target) {}

UINT HandOverReceiver::DrainMessage()
{
    static const UINT message = RegisterWindowMessageA("BrovistaHandOverDrain");
    return message;
}

LRESULT HandOverReceiver::OnCopyData(HWND window, LPARAM lParam)
{
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!cds)
        return FALSE;
    std::optional<HandOverRequest> request =
        HandOverRequest::FromRecord(cds->dwData, cds->lpData, cds->cbData);
    if (!request)
        return FALSE;
    m_queue.push_back(*request);
    // Handled later on the window's own loop, so the sender does not wait for a picture to load.
    PostMessageA(window, DrainMessage(), 0, 0);
    return TRUE;
}

void HandOverReceiver::Drain()
{
    // A request may open a dialog whose loop posts and drains again: keep one drain at a time.
    if (m_draining)
        return;
    struct Guard
    {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_draining};
    m_draining = true;
    while (!m_queue.empty() && !m_target.IsHandOverBlocked())
    {
        const HandOverRequest request = m_queue.front();
        m_queue.pop_front();
        m_target.HandleHandOverRequest(request);
    }
}

bool HandOverReceiver::SendTemplateEditorAnswer(HWND mainWindow, uint32_t editorWindow, const GString& file)
{
    HWND editor = reinterpret_cast<HWND>(static_cast<uintptr_t>(editorWindow));
    // IsWindow knows only windows of this process and of this user's other processes.
    if (!editorWindow || !IsWindow(editor))
        return false;
    std::optional<std::vector<unsigned char>> record = MakeTemplateEditorAnswer(file);
    if (!record)
        return false;
    COPYDATASTRUCT cds;
    cds.dwData = kHandOverDvdLayoutBackground; // the answer's code
    cds.cbData = static_cast<DWORD>(record->size());
    cds.lpData = record->data();
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(editor, WM_COPYDATA, reinterpret_cast<WPARAM>(mainWindow),
                               reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &result) != 0;
}

// Extracts the whole package on a worker thread and reports to the progress dialog's window:
// progress, a question before an existing file is replaced, and exactly one final message.
#pragma once
#include "CMfcWorkerThread.h"
#include "SfxMessages.h"
#include "UnzipResult.h"
#include "afxwin.h"

class CUnzipThread : public cptlib::CMfcWorkerThread
{
  public:
    CUnzipThread() = default;
    ~CUnzipThread() override;

    // Set by the dialog before each start.
    void Configure(HWND dialog, LPCSTR archivePath, LPCSTR destination);
    UINT Run() override;

    // Read by the dialog after the final message has arrived.
    UnzipResult GetLastResult() const { return m_result; }
    const CString& GetFailingPath() const { return m_failingPath; }

    HWND m_hWndDialog = nullptr;
    CString m_archivePath;
    CString m_destination;
    // Cleared by the dialog before each start; set by the reply "replace all".
    bool m_overwriteAll = false;

  private:
    UINT Fail(const UnzipResult& result, const CString& path);

    UnzipResult m_result;
    CString m_failingPath;
};

/*
 * Implements the life of a library thread, from creation through its message loop to the freeing
 * of its object. AfxBeginThread makes the object and a suspended system thread, sets the priority
 * and then lets it run. AfxThreadEntry records the object in the thread state, runs either the
 * plain function or InitInstance and Run, and cleans up on the new thread. The object may free
 * itself at that point, so a starter who needs it afterwards must clear m_bAutoDelete before the
 * thread runs.
 */
#include "CWinThread.h"

#include "AfxGlobals.h"
#include "AfxModuleState.h"
#include "CMemoryException.h"
#include "CWnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace
{

// AfxEndThread unwinds to the thread's entry with this.
struct ThreadEnd
{
    UINT code;
    // FALSE keeps the object; TRUE still leaves the decision to m_bAutoDelete in Delete.
    BOOL deleteObject;
};

} // namespace

DWORD WINAPI AfxThreadEntry(LPVOID param)
{
    auto* thread = static_cast<CWinThread*>(param);
    afx::ThreadState().thread = thread;
    UINT code = 0;
    BOOL deleteObject = TRUE;
    try
    {
        if (thread->m_pfnThreadProc)
            code = thread->m_pfnThreadProc(thread->m_pThreadParams);
        else if (thread->InitInstance())
            code = static_cast<UINT>(thread->Run());
        else
            code = static_cast<UINT>(thread->ExitInstance());
    }
    catch (const ThreadEnd& e)
    {
        // Being thrown up to here, AfxEndThread lets the destructors of the frames in between run
        // before the thread ends.
        code = e.code;
        deleteObject = e.deleteObject;
    }
    catch (CException* e)
    {
        e->Delete();
        code = static_cast<UINT>(-1);
    }
    // The temporary maps belong to this thread, so they are emptied here, before the thread state
    // forgets its object.
    afx::DeleteTempMaps();
    afx::ThreadState().thread = nullptr;
    if (deleteObject)
        thread->Delete();
    return code;
}

CWinThread::~CWinThread()
{
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (m_hThread)
        return FALSE;
    // Always suspended at first, so m_hThread is set before the thread can run (and delete this).
    m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &AfxThreadEntry, this,
                               dwCreateFlags | CREATE_SUSPENDED, &m_nThreadID);
    if (!m_hThread)
        return FALSE;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    // The thread may already have ended and deleted this object, so no member is touched after the
    // resume.
    return TRUE;
}

BOOL CWinThread::InitInstance()
{
    // A class-based thread must override this and return TRUE to reach Run; otherwise it ends
    // through ExitInstance.
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return static_cast<int>(m_msgCur.wParam);
}

BOOL CWinThread::PumpMessage()
{
    // GetMessageA gives 0 for WM_QUIT, which stays in m_msgCur; ExitInstance reads the exit code
    // from its wParam.
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur))
    {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    LONG idleCount = 0;
    bool idle = true;
    for (;;)
    {
        MSG peek;
        // With the base OnIdle, an empty queue brings OnIdle(0), which asks for more, then
        // OnIdle(1), which frees the temporary objects and returns FALSE. PumpMessage then blocks
        // until a message comes, and the count starts again at 0.
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE))
            idle = OnIdle(idleCount++) != FALSE;
        if (!PumpMessage())
            return ExitInstance();
        idle = true;
        idleCount = 0;
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    CWnd* main = GetMainWnd();
    if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg))
        return TRUE;
    // A message of a window outside the main window's tree still passes the main window.
    if (main && main->m_hWnd && pMsg->hwnd != main->m_hWnd && !::IsChild(main->m_hWnd, pMsg->hwnd))
        return main->PreTranslateMessage(pMsg);
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0)
        return TRUE;
    // Pointers obtained from CWnd::FromHandle for windows without a permanent object end here, so
    // they must not be kept across messages.
    afx::DeleteTempMaps();
    return FALSE;
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    auto* thread = new CWinThread(pfnThreadProc, pParam);
    // Forcing the suspended start leaves time to set the priority before any thread code runs. The
    // caller's own flag decides below whether to resume.
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs))
    {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // This check is what makes the static_cast below valid.
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    auto* thread = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!thread)
        return nullptr;
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs))
    {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    // Must be called beneath AfxThreadEntry, whose handler turns it into the exit code.
    throw ThreadEnd{nExitCode, bDelete};
}

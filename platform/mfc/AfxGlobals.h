// The library's free functions: the application and its main window, resources, message boxes,
// window classes and the small checks.
#pragma once
#include "CString.h"

class CWinApp;
class CWinThread;
class CWnd;

CWinApp* AFXAPI AfxGetApp();
// The thread object of the calling thread: the one AfxBeginThread made, else the application.
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
// The calling module's instance and the module its resources are read from (the same unless
// changed with AfxSetResourceHandle).
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);

// Through the application's DoMessageBox (the application's name as the caption); without an
// application a plain message box.
int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// The name of a window class of the calling module with that class style, cursor, background and
// icon (registered on first use); the same arguments give the same name.
LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                  HICON hIcon = nullptr);

// Only a null and range test: FALSE for a null pointer or a range that wraps around the address
// space; memory is not probed.
BOOL AFXAPI AfxIsValidAddress(const void* lp, UINT_PTR nBytes, BOOL bReadWrite = TRUE);
BOOL AFXAPI AfxIsValidString(LPCSTR lpsz, int nLength = -1);

// Makes every later dialog of the module go through the given manager (a default one when null).
void AFXAPI AfxEnableControlContainer(class COccManager* pManager = nullptr);

// Processes one message of the calling thread's queue with the library's pre-translation; FALSE
// on WM_QUIT.
BOOL AFXAPI AfxPumpMessage();
// Passes a message through the pre-translation of the calling thread's object.
BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg);
void AFXAPI AfxPostQuitMessage(int nExitCode);

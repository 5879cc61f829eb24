// What the library keeps per module and per thread. Every module (the program, each shared
// library) that links the library has its own copy, and so its own module state: its instance
// and resource handle, its application object and its list of run-time classes. A library
// therefore finds its own resources, never those of the program that loaded it.
#pragma once
#include "AfxDefs.h"

#include <memory>
#include <unordered_map>
#include <vector>

struct CRuntimeClass;
class CWinApp;
class CWinThread;
class CWnd;
class CDC;
class CGdiObject;
class CMenu;
class CImageList;
class COccManager;
class CToolTipCtrl;

namespace afx
{

struct ModuleStateData
{
    HINSTANCE hInstance = nullptr;
    HINSTANCE hResource = nullptr;
    CWinApp* app = nullptr;
    CRuntimeClass* firstClass = nullptr;
    COccManager* occManager = nullptr;

    void AddClass(CRuntimeClass* c);
};

// Objects for handles, permanent (made and owned by the program) and temporary (made by FromHandle,
// owned by the map, freed at idle or when their window goes).
template <class H, class T> struct HandleMap
{
    std::unordered_map<H, T*> permanent;
    std::unordered_map<H, T*> temporary;

    T* LookupPermanent(H h) const
    {
        auto it = permanent.find(h);
        return it == permanent.end() ? nullptr : it->second;
    }
    T* LookupTemporary(H h) const
    {
        auto it = temporary.find(h);
        return it == temporary.end() ? nullptr : it->second;
    }
};

struct ThreadStateData
{
    ~ThreadStateData();

    MSG lastSentMsg{};
    CWnd* wndInit = nullptr;
    HHOOK cbtHook = nullptr;
    CWinThread* thread = nullptr;
    HandleMap<HWND, CWnd> wnds;
    HandleMap<HDC, CDC> dcs;
    HandleMap<HGDIOBJ, CGdiObject> gdiObjects;
    HandleMap<HMENU, CMenu> menus;
    HandleMap<HIMAGELIST, CImageList> imageLists;
    // Tool tips of the windows that enabled them: one control per thread.
    CToolTipCtrl* toolTip = nullptr;
    HWND lastHitWnd = nullptr;
    INT_PTR lastHit = -1;
    UINT_PTR lastToolId = 0;
};

ModuleStateData& ModuleState();
ThreadStateData& ThreadState();

// Frees the temporary objects of the calling thread (CWinThread::OnIdle calls it).
void DeleteTempMaps();
// The window hook that ties a window being made to its object and lets objects go with their
// windows; set once per thread.
void EnsureCbtHook();

} // namespace afx

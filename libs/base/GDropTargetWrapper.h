// The drop target registered for a window: at DragEnter it chooses the first handler of its
// GDropTarget whose format the dragged data offers, and gives that handler the dropped block.
#pragma once
#include "windows.h"

#include <atomic>

class GDropTarget;
class GDropTargetTypeHandler;

class GDropTargetWrapper final : public IDropTarget
{
  public:
    explicit GDropTargetWrapper(GDropTarget* target);
    // Public so that a GDropTarget can delete a wrapper that revoking left behind.
    ~GDropTargetWrapper() = default;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override;

    // Control asks for a copy, Shift for a move; without either, or when the asked effect is
    // not allowed, move is preferred over copy.
    static DWORD GetDropEffect(DWORD keyState, DWORD allowed);

    HWND GetWindow() const { return m_window; }
    void SetWindow(HWND window) { m_window = window; }
    GDropTargetTypeHandler* GetChosenHandler() const { return m_handler; }

  private:
    GDropTarget* m_target;
    std::atomic<ULONG> m_refs{1};
    HWND m_window = nullptr;
    GDropTargetTypeHandler* m_handler = nullptr;
};

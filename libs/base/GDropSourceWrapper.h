// The drop source of a drag: goes on while the left button is down, drops when it is released,
// cancels on Escape, and leaves the cursors to the system.
#pragma once
#include "windows.h"

#include <atomic>

class GDropSourceWrapper final : public IDropSource
{
  public:
    GDropSourceWrapper() = default;

    HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override;
    HRESULT GiveFeedback(DWORD dwEffect) override;

  private:
    ~GDropSourceWrapper() = default;

    std::atomic<ULONG> m_refs{1};
};

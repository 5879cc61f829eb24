// The news-feed host made by the library's "InstantiateNFCHost" and destroyed only by its
// "DeleteNFCHost". The operations keep their slot order: the library and the program are built
// apart.
#pragma once
#include "INFCHostListener.h"
#include "NFCHostInitParams.h"
#include "NFCItemState.h"
#include "wintypes.h"

class INFCHost
{
  public:
    virtual ~INFCHost() = default;
    // 0 on success; 1 without a worker or record, 7 with a null text, 5 without the dialog, 2
    // when the control cannot be initialised.
    virtual int Initialize(const NFCHostInitParams* params) = 0;
    // 0, or 3 when there was nothing to shut down.
    virtual int Shutdown() = 0;
    virtual HWND GetWindowHandle() = 0;
    virtual void EnableUpdates(bool enable) = 0;
    // Starts a synchronisation when updates are on; whether one started. due is forwarded.
    virtual bool RequestUpdate(bool due) = 0;
    virtual bool IsUpdateDue() = 0;
    virtual void RefreshNewsIndicator() = 0;
    virtual uint32_t GetFlags() = 0;
    virtual int ForwardToNewsView(int request) = 0;
    // The host's own array, kept until the next call; the number of pairs.
    virtual int GetItemStates(NFCItemState** states) = 0;
    // Replaces the stored states; nothing for a null address or a count below 1.
    virtual void SetItemStates(NFCItemState** states, int count) = 0;
    virtual bool PreTranslateMessage(void* message) = 0;
    virtual int GetNewItemCount() = 0;
    // Shows the pop-up of pending news; false when there are none.
    virtual bool ShowNewsPopUp() = 0;
    virtual bool HasPendingNews() = 0;
    virtual bool AddListener(INFCHostListener* listener) = 0;
    virtual bool RemoveListener(INFCHostListener* listener) = 0;
};

// The library's two exports, looked up by name.
extern "C"
{
    typedef int (*InstantiateNFCHostFn)(INFCHost** host);
    typedef int (*DeleteNFCHostFn)(INFCHost** host);
}

// Scanning through TWAIN: loads the source manager "TWAIN_32.DLL", lets the user choose a
// source, acquires through the source's own window, takes every image by memory transfer into a
// packed DIB in a global block and opens that DIB as a new untitled picture. One per program,
// made with the main window; everything runs on its thread, inside its message handling.
//
// What the source delivers is not trusted: sizes are computed in 64 bits and limited, strips are
// bounded by the block, a palette of more than 256 colours or a block whose header does not fit
// it is refused, and the image-ready message is taken only from the import itself while it
// hands an image over.
#pragma once
#include "twain.h"
#include "windows.h"

class PImport
{
  public:
    // The message that carries a finished image to the main window: wParam the DIB block (0 when
    // the image failed), lParam 0; sent, so each image is open before the next is asked for.
    static constexpr UINT kImageMessage = 1690;
    // The largest image taken, in bytes of pixels, and per side.
    static constexpr uint64_t kMaxImageBytes = uint64_t(1) << 30;
    static constexpr int64_t kMaxSide = 1 << 17;

    PImport();
    ~PImport();
    PImport(const PImport&) = delete;
    PImport& operator=(const PImport&) = delete;

    // The manager's choice of a source.
    void SelectSource();
    // Opens the default source and enables it with its window; true when it is enabled.
    bool Acquire();
    // Every message of the main window while a scan runs: the source's events; the main window
    // handles the message itself afterwards in every case.
    TW_UINT16 ProcessEvent(UINT message, WPARAM wParam, LPARAM lParam);
    // Message kImageMessage: opens the block's image. Taken only when it comes from this import's
    // own hand-over (not sent from another thread, not posted, not forged); true when taken.
    bool ReceiveDIB(UINT message, WPARAM wParam, LPARAM lParam);
    // Closes whatever is open, from any state.
    void Shutdown();

    bool IsManagerOpen() const { return m_managerOpen != 0; }
    bool IsSourceOpen() const { return m_sourceOpen != 0; }
    bool IsSourceEnabled() const { return m_sourceEnabled != 0; }
    TW_UINT16 GetAcquireMode() const { return m_acquireMode; }
    // Whether an image is being handed over now.
    bool IsTransferring() const { return m_transferring; }

    // The colour count of a DIB header (BITMAPCOREHEADER or BITMAPINFOHEADER).
    static int GetColorCount(const BITMAPINFOHEADER& header);

  private:
    TW_UINT16 CallDSM(pTW_IDENTITY destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    bool OpenSourceManager();
    void UserSelectSource();
    bool CloseSourceManager();
    bool StartAcquire(HWND window, bool showUI, TW_UINT16 mode);
    bool OpenSource();
    TW_UINT16 SetMemoryTransfer();
    bool EnableSource(bool showUI);
    bool DisableSource();
    bool CloseSource();
    void EndSession();
    void OnTransferReady();
    void TransferImages(HWND receiver);
    // The end of one image: ENDXFER, the session closed after the last, the block (or 0) handed
    // over; false when no more images follow.
    bool FinishImage(HWND receiver, HGLOBAL block, TW_PENDINGXFERS& pending);
    void Refuse(const char* why);
    void FreeDIB();
    bool CreateDeviceBitmap(HWND window, const BITMAPINFOHEADER* header, const uint8_t* bits);
    HPALETTE CreateDIBPalette(const BITMAPINFOHEADER* header);
    void OpenPicture(HWND window, const BITMAPINFOHEADER* header, int width, int height);
    // The block's DIB is whole: its header, colours and rows fit inside it. Null otherwise.
    static const BITMAPINFOHEADER* CheckedDib(HGLOBAL block, const uint8_t*& bits);

    const uint8_t* m_bits = nullptr;
    HGLOBAL m_dib = nullptr;
    HBITMAP m_deviceBitmap = nullptr;
    HPALETTE m_palette = nullptr;
    BYTE m_managerOpen = 0;
    BYTE m_sourceOpen = 0;
    BYTE m_sourceEnabled = 0;
    BYTE m_spare = 0;
    TW_USERINTERFACE m_ui{};
    HMODULE m_module = nullptr;
    DSMENTRYPROC m_entry = nullptr;
    TW_IDENTITY m_app{};
    TW_IDENTITY m_source{};
    TW_UINT16 m_acquireMode = 0;

    bool m_transferring = false;
    // The block of the image being handed over, until the receiver takes it.
    HGLOBAL m_handingOver = nullptr;
    bool m_handOverPending = false;
    bool m_refusalShown = false;
};

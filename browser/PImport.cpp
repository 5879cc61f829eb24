/*
 * Scans images through TWAIN and opens each as a new picture. Acquire opens the source manager,
 * opens a source, sets it to memory transfer and enables it; from then on window messages given to
 * ProcessEvent drive the session. When images are ready they are read strip by strip into a DIB
 * block, sent to the main window as a message and taken back in ReceiveDIB, which checks the
 * block, draws it with GDI and copies it into a picture. The states nest, so closing runs in
 * reverse order and stops at the first refusal.
 */
#include "PImport.h"

#include "ImportHost.h"
#include "Layer.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "SourceManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kUnnamed = 50105;
constexpr int kRefused = 50902;
constexpr size_t kHeaderBytes = 40;
// Room for 256 entries of 4 bytes, the longest colour table a block here can carry.
constexpr size_t kColourTableBytes = 1024;

// The field comes in by reference so that sizeof gives the array's size; clearing it first and
// copying one byte less keeps the text terminated.
void CopyName(TW_STR32& field, const char* text)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field - 1);
}

// DIB rows are padded to whole 4-byte units. 5 pixels of 24 bits are 120 bits: (120 + 31) / 32
// gives 4 units, so 16 bytes.
uint64_t RowBytes(uint64_t bitsPerPixel, uint64_t width)
{
    return (bitsPerPixel * width + 31) / 32 * 4;
}

bool KnownBitCount(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

void ConsoleLine(const char* text)
{
    if (g_importHost.consoleLine)
        g_importHost.consoleLine(GString(text));
}

} // namespace

PImport::PImport()
{
    // The platform's source manager answers under the name the import loads.
    twain::InstallSourceManager();
    m_app.Id = 0;
    m_app.Version.MajorNum = 0;
    m_app.Version.MinorNum = 7;
    m_app.Version.Language = TWLG_USA;
    m_app.Version.Country = TWCY_USA;
    m_app.ProtocolMajor = 1;
    m_app.ProtocolMinor = 7;
    m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyName(m_app.Manufacturer, "Norvane");
}

PImport::~PImport()
{
    Shutdown();
    FreeDIB();
}

// A null destination speaks to the manager itself, &m_source to the open source. Without a loaded
// manager the call reports failure, so callers need no check of their own.
TW_UINT16 PImport::CallDSM(pTW_IDENTITY destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                           TW_MEMREF data)
{
    if (!m_entry)
        return TWRC_FAILURE;
    return m_entry(&m_app, destination, dg, dat, msg, data);
}

bool PImport::OpenSourceManager()
{
    if (m_managerOpen)
        return true;
    // The manager's file in the Windows folder is the platform's module: it is there where SANE
    // loads.
    HMODULE module = twain::SourceManagerAvailable() ? LoadLibraryA("TWAIN_32.DLL") : nullptr;
    auto entry =
        module ? reinterpret_cast<DSMENTRYPROC>(GetProcAddress(module, MAKEINTRESOURCEA(1))) : nullptr;
    if (!entry)
    {
        if (module)
            FreeLibrary(module);
        ShowErrorBox("Error in Open, LoadLibrary, or GetProcAddress.\nTwain DLL may not exist.");
        return false;
    }
    m_module = module;
    m_entry = entry;
    HWND window = g_importHost.MainWindow();
    if (CallDSM(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window) == TWRC_SUCCESS)
        m_managerOpen = 1;
    return m_managerOpen != 0;
}

// The default is fetched first so that the dialog has a source to start from. A cancelled dialog
// leaves m_source as it was.
void PImport::UserSelectSource()
{
    if (m_sourceOpen)
        return;
    TW_IDENTITY identity{};
    CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity);
    if (CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity) == TWRC_SUCCESS)
        m_source = identity;
}

// Refuses while a source is open. The module and entry point are dropped only after the manager
// has agreed to close, since that very call still goes through them.
bool PImport::CloseSourceManager()
{
    if (!m_managerOpen || m_sourceOpen)
        return false;
    HWND window = g_importHost.MainWindow();
    if (CallDSM(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window) != TWRC_SUCCESS)
        return false;
    m_managerOpen = 0;
    FreeLibrary(m_module);
    m_module = nullptr;
    m_entry = nullptr;
    m_source.Id = 0;
    return true;
}

// The choice outlasts the manager's closing because TWAIN makes the selected source the default,
// and that is what Acquire opens. While a scan is open this changes nothing: neither the selection
// nor the closing goes ahead.
void PImport::SelectSource()
{
    if (!OpenSourceManager())
        return;
    UserSelectSource();
    CloseSourceManager();
}

bool PImport::OpenSource()
{
    if (!m_managerOpen || m_sourceOpen)
        return false;
    // The manager writes the opened source's Id back into m_source, and later calls to the source
    // are addressed with it.
    if (CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source) == TWRC_SUCCESS)
        m_sourceOpen = 1;
    return m_sourceOpen != 0;
}

// Tells the source to deliver strips in memory. TWAIN takes such a setting from an open source
// that is not yet enabled, so this belongs between OpenSource and EnableSource.
TW_UINT16 PImport::SetMemoryTransfer()
{
    static_assert(sizeof(TW_ONEVALUE) == 6, "the container's six bytes");
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    if (!value)
    {
        if (block)
            GlobalFree(block);
        return TWRC_FAILURE;
    }
    value->ItemType = TWTY_UINT16;
    value->Item = TWSX_MEMORY;
    // The source locks the handle itself to read the value. The block stays the program's, so it
    // is freed here whatever the result.
    GlobalUnlock(block);
    TW_CAPABILITY cap{ICAP_XFERMECH, TWON_ONEVALUE, block};
    const TW_UINT16 result = CallDSM(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    GlobalFree(block);
    return result;
}

bool PImport::EnableSource(bool showUI)
{
    if (!m_sourceOpen || m_sourceEnabled)
        return false;
    m_ui.ShowUI = showUI ? 1 : 0;
    m_ui.ModalUI = 0;
    m_ui.hParent = g_importHost.MainWindow();
    if (CallDSM(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui) == TWRC_SUCCESS)
        m_sourceEnabled = 1;
    return m_sourceEnabled != 0;
}

// When the source refuses, the flag stays set, and CloseSource will then not go on past a source
// that is still enabled.
bool PImport::DisableSource()
{
    if (!m_sourceEnabled)
        return false;
    TW_USERINTERFACE ui{255, 0, g_importHost.MainWindow()};
    if (CallDSM(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) != TWRC_SUCCESS)
        return false;
    m_sourceEnabled = 0;
    return true;
}

bool PImport::CloseSource()
{
    if (!m_sourceOpen)
    {
        ConsoleLine("Cannot Close Source, Source Not Open, Sequence Error");
        return false;
    }
    if (m_sourceEnabled)
        return false;
    if (CallDSM(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source) != TWRC_SUCCESS)
        return false;
    m_sourceOpen = 0;
    // With the Id and the name cleared, the next opening asks for the default source instead of
    // this one.
    m_source.Id = 0;
    m_source.ProductName[0] = '\0';
    if (g_importHost.scanFinished)
        g_importHost.scanFinished();
    return true;
}

bool PImport::StartAcquire(HWND window, bool showUI, TW_UINT16 mode)
{
    if (!window)
    {
        // Nothing starts: the scan items come back.
        if (g_importHost.scanFinished)
            g_importHost.scanFinished();
        return false;
    }
    m_acquireMode = 0;
    if (!OpenSourceManager())
    {
        if (g_importHost.scanFinished)
            g_importHost.scanFinished();
        return false;
    }
    if (!OpenSource())
    {
        CloseSourceManager();
        if (g_importHost.scanFinished)
            g_importHost.scanFinished();
        return false;
    }
    if (SetMemoryTransfer() != TWRC_SUCCESS)
    {
        // From here on no direct scanFinished call is needed: CloseSource makes it once the source
        // has closed.
        if (CloseSource())
            CloseSourceManager();
        return false;
    }
    if (!m_sourceEnabled)
    {
        if (!EnableSource(showUI))
        {
            if (CloseSource())
                CloseSourceManager();
            return false;
        }
        // ProcessEvent takes images only while the mode is not 0, so the mode is set after the
        // source has been enabled.
        m_acquireMode = mode;
    }
    return true;
}

bool PImport::Acquire()
{
    if (!m_sourceOpen)
    {
        // The manager opens its default source and gives the program a new Id.
        m_source.Id = 0;
        m_source.ProductName[0] = '\0';
        m_app.Id = 0;
    }
    // Each new scan may show the refusal box once more.
    m_refusalShown = false;
    StartAcquire(g_importHost.MainWindow(), true, 1);
    return m_sourceEnabled != 0;
}

// Offers a window message to the source and acts on what the source reports back. The result tells
// the caller whether the message belonged to the source (TWRC_DSEVENT) or is still to be handled
// as usual.
TW_UINT16 PImport::ProcessEvent(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Images are handed over inside this very call: messages handled meanwhile wait for it.
    if (!m_managerOpen || !m_sourceOpen || m_transferring)
        return TWRC_NOTDSEVENT;
    MSG msg{g_importHost.MainWindow(), message, wParam, lParam, 0, {}};
    // The report starts as MSG_NULL, so a message that means nothing to the source falls through
    // to the default case.
    TW_EVENT event{&msg, MSG_NULL};
    const TW_UINT16 result = CallDSM(&m_source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    switch (event.TWMessage)
    {
    case MSG_XFERREADY:
        if (m_acquireMode != 0)
            OnTransferReady();
        break;
    case MSG_CLOSEDSREQ:
    case MSG_CLOSEDSOK:
        // The user closed the source's window: each step runs only if the one before it succeeded.
        if (DisableSource() && CloseSource())
            CloseSourceManager();
        break;
    default:
        break;
    }
    return result;
}

// After the last image EndSession has already set the mode to 0 and neither branch applies. They
// matter when the transfer broke off early: mode 1 leaves the source enabled for another try, mode
// 2 disables it.
void PImport::OnTransferReady()
{
    TransferImages(g_importHost.MainWindow());
    if (m_acquireMode == 1)
    {
        if (!m_managerOpen)
            m_acquireMode = 0;
    }
    else if (m_acquireMode == 2)
    {
        if (DisableSource())
            m_acquireMode = 0;
    }
}

void PImport::Refuse(const char* why)
{
    ConsoleLine(why);
    // Told once a scan: a feeder's pages may all be refused alike.
    if (!m_refusalShown)
    {
        m_refusalShown = true;
        ShowErrorBox(LoadRStrGString(kRefused));
    }
}

// Ends one image and hands its block over, or null for an image that was refused or failed. The
// source must be told in either case, or it would not move on to the next page. Returns true when
// more images wait.
bool PImport::FinishImage(HWND receiver, HGLOBAL block, TW_PENDINGXFERS& pending)
{
    // Zeroed first, so a failed call reads as no more images and the session ends.
    pending = TW_PENDINGXFERS{};
    CallDSM(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    const bool more = pending.Count != 0;
    // The session closes before the last picture is handed over, so the source is already gone
    // when that picture's window opens.
    if (!more)
        EndSession();
    m_handingOver = block;
    m_handOverPending = true;
    // SendMessageA returns only after the window has handled the message. ReceiveDIB clears the
    // pending flag when it takes the block; a flag still set means the block is still owned here.
    SendMessageA(receiver, kImageMessage, reinterpret_cast<WPARAM>(block), 0);
    if (m_handOverPending)
    {
        // Nobody took it: no window to receive it.
        m_handOverPending = false;
        if (block)
            GlobalFree(block);
    }
    m_handingOver = nullptr;
    return more;
}

// Reads one image per turn of the loop. A continue jumps to the loop's condition, which looks at
// the Count that FinishImage has just filled in.
void PImport::TransferImages(HWND receiver)
{
    // The destructor clears the flag on each way out of the method; ProcessEvent turns messages
    // away while it is set.
    struct Flag
    {
        bool& flag;
        explicit Flag(bool& f) : flag(f) { flag = true; }
        ~Flag() { flag = false; }
    } transferring(m_transferring);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    TW_PENDINGXFERS pending{};
    do
    {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        pending.Count = 0;
        TW_IMAGEINFO info{};
        if (CallDSM(&m_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS)
            break;
        TW_SETUPMEMXFER setup{};
        CallDSM(&m_source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);

        // Every size in 64 bits, within limits; an image beyond them is not taken.
        if (info.ImageWidth <= 0 || info.ImageLength <= 0 || info.ImageWidth > kMaxSide ||
            info.ImageLength > kMaxSide || !KnownBitCount(info.BitsPerPixel))
        {
            SetCursor(arrow);
            Refuse("[Scan] The source described an image that cannot be taken.");
            if (!FinishImage(receiver, nullptr, pending))
                break;
            continue;
        }
        const uint64_t rowBytes =
            RowBytes(static_cast<uint64_t>(info.BitsPerPixel), static_cast<uint64_t>(info.ImageWidth));
        const uint64_t imageBytes = rowBytes * static_cast<uint64_t>(info.ImageLength);
        // A source without a preferred size gets a row a strip.
        const uint64_t preferred = setup.Preferred ? setup.Preferred : rowBytes;
        // Rounds up to whole strips, so the last one can be asked for at full length. 100000 bytes
        // in strips of 32768 give 3 + 1 strips, 131072 bytes; an exact multiple gets one spare
        // strip.
        const uint64_t bufferBytes = (imageBytes / preferred + 1) * preferred;
        if (imageBytes > kMaxImageBytes || bufferBytes > kMaxImageBytes + preferred)
        {
            SetCursor(arrow);
            Refuse("[Scan] The source's image is too large.");
            if (!FinishImage(receiver, nullptr, pending))
                break;
            continue;
        }
        // GHND clears the memory, so header fields not set below are 0. The colour table is
        // reserved at its full length because its real one is not known yet.
        HGLOBAL block =
            GlobalAlloc(GHND, static_cast<SIZE_T>(bufferBytes + kHeaderBytes + kColourTableBytes));
        auto* base = static_cast<uint8_t*>(GlobalLock(block));
        if (!base)
        {
            if (block)
                GlobalFree(block);
            break;
        }
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(base);
        header->biSize = kHeaderBytes;
        header->biWidth = info.ImageWidth;
        header->biHeight = info.ImageLength;
        header->biPlanes = 1;
        header->biBitCount = static_cast<WORD>(info.BitsPerPixel);
        header->biCompression = 0;
        header->biSizeImage = static_cast<DWORD>(bufferBytes);
        auto* colours = reinterpret_cast<RGBQUAD*>(base + kHeaderBytes);
        bool refused = false;
        switch (info.PixelType)
        {
        case TWPT_BW:
        {
            header->biClrUsed = 2;
            TW_CAPABILITY cap{ICAP_PIXELFLAVOR, TWON_DONTCARE16, nullptr};
            bool vanilla = false;
            // The container comes from the source, so its kind and size are checked before it is
            // read as a TW_ONEVALUE. If the question fails, index 0 is black and index 1 white.
            if (CallDSM(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap) == TWRC_SUCCESS &&
                cap.ConType == TWON_ONEVALUE && cap.hContainer &&
                GlobalSize(static_cast<HGLOBAL>(cap.hContainer)) >= sizeof(TW_ONEVALUE))
            {
                if (const auto* value =
                        static_cast<const TW_ONEVALUE*>(GlobalLock(static_cast<HGLOBAL>(cap.hContainer))))
                {
                    vanilla = value->Item != 0;
                    GlobalUnlock(static_cast<HGLOBAL>(cap.hContainer));
                }
            }
            // A container returned by a query is the program's to free, even when its value was
            // not usable.
            if (cap.hContainer)
                GlobalFree(static_cast<HGLOBAL>(cap.hContainer));
            colours[vanilla ? 0 : 1] = RGBQUAD{255, 255, 255, 0};
            colours[vanilla ? 1 : 0] = RGBQUAD{0, 0, 0, 0};
            break;
        }
        case TWPT_GRAY:
            header->biClrUsed = 256;
            for (int k = 0; k < 256; ++k)
                colours[k] = RGBQUAD{static_cast<BYTE>(k), static_cast<BYTE>(k), static_cast<BYTE>(k), 0};
            break;
        case TWPT_RGB:
            header->biClrUsed = 0;
            break;
        default:
        {
            TW_PALETTE8 palette{};
            if (CallDSM(&m_source, DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) == TWRC_SUCCESS)
            {
                // The table holds 256 entries: a longer palette is the source's error.
                if (palette.NumColors == 0 || palette.NumColors > 256)
                {
                    // The break leaves only the switch; the refusal is carried out below it.
                    refused = true;
                    break;
                }
                header->biClrUsed = palette.NumColors;
                // The source gives red in Channel1, while an RGBQUAD starts with blue, so the
                // channels go in backwards.
                for (int k = 0; k < palette.NumColors; ++k)
                    colours[k] = RGBQUAD{palette.Colors[k].Channel3, palette.Colors[k].Channel2,
                                         palette.Colors[k].Channel1, 0};
            }
            else
            {
                header->biClrUsed = 256;
                for (int k = 0; k < 256; ++k)
                    colours[k] = RGBQUAD{static_cast<BYTE>(k), static_cast<BYTE>(k), static_cast<BYTE>(k), 0};
            }
            break;
        }
        }
        // A colour table that does not fit the DIB's depth is none of a DIB.
        if (!refused && info.BitsPerPixel <= 8 && header->biClrUsed > (1u << info.BitsPerPixel))
            refused = true;
        // A 4-bit image can address 16 colours, so a palette of 20 ends up here. Only this image
        // is dropped; FinishImage lets the next page follow.
        if (refused)
        {
            GlobalUnlock(block);
            GlobalFree(block);
            SetCursor(arrow);
            Refuse("[Scan] The source's palette does not fit its image.");
            if (!FinishImage(receiver, nullptr, pending))
                break;
            continue;
        }
        // The pixels follow the entries in use, not the reserved table: with 2 colours they start
        // at byte 40 + 8 = 48. CheckedDib finds them by the same sum.
        uint8_t* bits = base + kHeaderBytes + size_t(header->biClrUsed) * 4;
        uint8_t* const end = bits + bufferBytes;
        if (CallDSM(&m_source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS)
        {
            GlobalUnlock(block);
            GlobalFree(block);
            break;
        }
        // This second answer may differ from the one the block was sized with, which is why each
        // strip is also limited to the room left.
        const uint64_t stripBytes = setup.Preferred ? setup.Preferred : rowBytes;
        uint8_t* write = bits;
        TW_UINT16 result = TWRC_FAILURE;
        int idle = 0;
        for (;;)
        {
            // Never more than the block holds, whatever the source asks for.
            const uint64_t room = static_cast<uint64_t>(end - write);
            TW_IMAGEMEMXFER xfer{};
            // The program owns the memory and passes it as a pointer, so the source writes
            // straight into the block.
            xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            xfer.Memory.Length = static_cast<TW_UINT32>(std::min(stripBytes, room));
            xfer.Memory.TheMem = write;
            // The block is full although the source has not reported the end of the image.
            if (xfer.Memory.Length == 0)
            {
                result = TWRC_FAILURE;
                refused = true;
                break;
            }
            result = CallDSM(&m_source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
            if (result != TWRC_SUCCESS && result != TWRC_XFERDONE)
                break;
            if (xfer.BytesWritten > xfer.Memory.Length)
            {
                // It claims more than it was given room for.
                result = TWRC_FAILURE;
                refused = true;
                break;
            }
            if (result == TWRC_XFERDONE)
                break;
            // Moves by what was written, not by what was offered, so short strips join without a
            // gap.
            write += xfer.BytesWritten;
            // A source that keeps sending nothing has stopped.
            if (xfer.BytesWritten == 0 && ++idle > 64)
            {
                result = TWRC_FAILURE;
                refused = true;
                break;
            }
        }
        GlobalUnlock(block);
        SetCursor(arrow);
        if (result == TWRC_XFERDONE)
        {
            if (!FinishImage(receiver, block, pending))
                break;
            continue;
        }
        // The block is dropped after a cancelled or failed transfer too, but the message below
        // appears only when the strips did not fit.
        GlobalFree(block);
        if (refused)
            Refuse("[Scan] The source's strips do not fit its image.");
        if (!FinishImage(receiver, nullptr, pending))
            break;
    } while (pending.Count != 0);
    SetCursor(arrow);
}

void PImport::EndSession()
{
    if (DisableSource() && CloseSource())
        CloseSourceManager();
    m_acquireMode = 0;
}

// Starts from the deepest state reached and works outwards; a source that will not be disabled
// stops it.
void PImport::Shutdown()
{
    if (m_sourceEnabled)
    {
        if (!DisableSource())
            return;
        if (CloseSource())
            CloseSourceManager();
    }
    else if (m_sourceOpen)
    {
        if (CloseSource())
            CloseSourceManager();
    }
    else if (m_managerOpen)
        CloseSourceManager();
}

// May be called again at any time, as each handle is set to null once freed. m_bits points into
// the block and owns nothing, so it goes with it.
void PImport::FreeDIB()
{
    if (m_dib)
    {
        GlobalFree(m_dib);
        m_dib = nullptr;
    }
    if (m_deviceBitmap)
    {
        DeleteObject(m_deviceBitmap);
        m_deviceBitmap = nullptr;
    }
    if (m_palette)
    {
        DeleteObject(m_palette);
        m_palette = nullptr;
    }
    m_bits = nullptr;
}

// The number of colour table entries, 0 for a picture without a table. A count given in the header
// is returned unchecked; CheckedDib does the limiting.
int PImport::GetColorCount(const BITMAPINFOHEADER& header)
{
    if (header.biSize == 12)
    {
        // A BITMAPCOREHEADER: its bit count sits at byte 10.
        WORD bits = 0;
        std::memcpy(&bits, reinterpret_cast<const uint8_t*>(&header) + 10, 2);
        return bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    }
    if (header.biClrUsed)
        return static_cast<int>(header.biClrUsed);
    switch (header.biBitCount)
    {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// Returns the header with the block still locked, so the caller must unlock it; on null it is
// already unlocked. The size is tested first because the other tests read the header. INT32_MIN is
// excluded since its absolute value does not fit an int.
const BITMAPINFOHEADER* PImport::CheckedDib(HGLOBAL block, const uint8_t*& bits)
{
    const SIZE_T size = GlobalSize(block);
    const auto* base = static_cast<const uint8_t*>(GlobalLock(block));
    if (!base)
        return nullptr;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(base);
    bool whole = size >= kHeaderBytes && header->biSize == kHeaderBytes && header->biPlanes == 1 &&
                 header->biCompression == 0 && KnownBitCount(header->biBitCount) && header->biWidth > 0 &&
                 header->biWidth <= kMaxSide && header->biHeight != 0 && header->biHeight != INT32_MIN &&
                 std::abs(header->biHeight) <= kMaxSide;
    if (whole)
    {
        const uint64_t colours = static_cast<uint64_t>(GetColorCount(*header));
        const uint64_t rows = static_cast<uint64_t>(std::abs(header->biHeight));
        // A 1-bit image of 100 x 50 needs 40 + 2 * 4 + 16 * 50 = 848 bytes. A count such as
        // 0xFFFFFFFF turns into a huge 64-bit number and fails the 256 limit below.
        const uint64_t needed = kHeaderBytes + colours * 4 +
                                RowBytes(header->biBitCount, static_cast<uint64_t>(header->biWidth)) * rows;
        whole = colours <= 256 && (header->biBitCount > 8 || colours <= (1u << header->biBitCount)) &&
                needed <= size;
        if (whole)
            bits = base + kHeaderBytes + colours * 4;
    }
    if (!whole)
    {
        GlobalUnlock(block);
        return nullptr;
    }
    return header;
}

// Builds a palette from the colour table, or a general one for 24 bits. It relies on CheckedDib
// having limited the count to 256, the number of entries allocated. Null means that the caller
// draws without a palette.
HPALETTE PImport::CreateDIBPalette(const BITMAPINFOHEADER* header)
{
    if (header->biSize != kHeaderBytes)
        return nullptr;
    const int count = GetColorCount(*header);
    const auto* table =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(header) + kHeaderBytes);
    std::vector<uint8_t> bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 256);
    auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
    palette->palVersion = 0x300;
    if (count > 0)
    {
        palette->palNumEntries = static_cast<WORD>(count);
        for (int i = 0; i < count; ++i)
            palette->palPalEntry[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
        return CreatePalette(palette);
    }
    if (header->biBitCount != 24)
        return nullptr;
    // A colour cube: red fastest in steps of 32, then green in 32, then blue in 64.
    palette->palNumEntries = 256;
    // 4 blues, 8 greens and 8 reds make exactly the 256 entries.
    int i = 0;
    for (int b = 0; b < 256; b += 64)
        for (int g = 0; g < 256; g += 32)
            for (int r = 0; r < 256; r += 32)
                palette->palPalEntry[i++] =
                    PALETTEENTRY{static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), 0};
    return CreatePalette(palette);
}

// Leaves the bitmap and the palette in members, which FreeDIB deletes. The palette is taken out of
// the device context before that context is released.
bool PImport::CreateDeviceBitmap(HWND window, const BITMAPINFOHEADER* header, const uint8_t* bits)
{
    HDC dc = GetDC(window);
    if (!dc)
        return false;
    m_palette = CreateDIBPalette(header);
    HPALETTE oldPalette = nullptr;
    if (m_palette)
    {
        oldPalette = SelectPalette(dc, m_palette, FALSE);
        RealizePalette(dc);
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(header);
    const int height = std::abs(header->biHeight);
    if (header->biBitCount == 1)
    {
        // A 1-bit image goes into a monochrome bitmap, filled in a second step; if no rows are
        // copied, the empty bitmap is thrown away.
        m_deviceBitmap = CreateBitmap(header->biWidth, height, 1, 1, nullptr);
        if (m_deviceBitmap &&
            SetDIBits(dc, m_deviceBitmap, 0, static_cast<UINT>(height), bits, info, DIB_RGB_COLORS) == 0)
        {
            DeleteObject(m_deviceBitmap);
            m_deviceBitmap = nullptr;
        }
    }
    else
        m_deviceBitmap = CreateDIBitmap(dc, header, CBM_INIT, bits, info, DIB_RGB_COLORS);
    if (oldPalette)
        SelectPalette(dc, oldPalette, FALSE);
    ReleaseDC(window, dc);
    return m_deviceBitmap != nullptr;
}

void PImport::OpenPicture(HWND window, const BITMAPINFOHEADER* header, int width, int height)
{
    BITMAPINFO sectionInfo{};
    sectionInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    sectionInfo.bmiHeader.biWidth = width;
    // Keeping the sign of the height keeps the rows in the block's order in memory, so row 0 of
    // the picture is the first row the source sent.
    sectionInfo.bmiHeader.biHeight = header->biHeight;
    sectionInfo.bmiHeader.biPlanes = 1;
    sectionInfo.bmiHeader.biBitCount = 32;
    void* sectionBits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &sectionInfo, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
    if (!section || !sectionBits)
    {
        if (section)
            DeleteObject(section);
        return;
    }
    HDC windowDC = GetDC(window);
    HDC from = CreateCompatibleDC(windowDC);
    HDC to = CreateCompatibleDC(windowDC);
    HGDIOBJ oldFrom = SelectObject(from, m_deviceBitmap);
    HGDIOBJ oldTo = SelectObject(to, section);
    BitBlt(to, 0, 0, width, height, from, 0, 0, SRCCOPY);
    // GDI may still hold the drawing back; it must be done before the section's memory is read
    // directly.
    GdiFlush();

    std::unique_ptr<BV::Picture> picture;
    try
    {
        picture = std::make_unique<BV::Picture>(GPoint(width, height));
    }
    catch (...)
    {
    }
    if (picture)
    {
        PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels(false);
        // RGB scans come red first: their red and blue trade places to show the true colours.
        const bool swap = GetColorCount(*header) == 0;
        const auto* in = static_cast<const uint8_t*>(sectionBits);
        for (int y = 0; y < height; ++y)
        {
            // Rows of 32-bit pixels need no padding, so a row is exactly width * 4 bytes.
            const uint8_t* row = in + size_t(y) * size_t(width) * 4;
            auto* out = reinterpret_cast<uint8_t*>(pixels->GetPixelPtr(0, y));
            for (int x = 0; x < width; ++x)
            {
                // Example: a source pixel of red 200, green 100, blue 50 was read by GDI as blue
                // 200 and red 50; the swap puts 50 back first and 200 third.
                out[4 * x] = swap ? row[4 * x + 2] : row[4 * x];
                out[4 * x + 1] = row[4 * x + 1];
                out[4 * x + 2] = swap ? row[4 * x] : row[4 * x + 2];
                // The copied pixels carry no usable alpha, so each is made opaque.
                out[4 * x + 3] = 255;
            }
        }
        GString name = LoadRStrGString(kUnnamed);
        GString number;
        number.Format("%d", g_importHost.NextUntitledNumber());
        name += number;
        picture->SetFileName(GFileName(name));
        // Without the hook the picture is not released, and its unique_ptr deletes it.
        if (g_importHost.openPictureWindow)
            g_importHost.openPictureWindow(picture.release());
    }
    // GDI does not delete a bitmap that is still selected, so the old objects go back in before
    // the section and, later, m_deviceBitmap are deleted.
    SelectObject(to, oldTo);
    SelectObject(from, oldFrom);
    DeleteDC(to);
    DeleteDC(from);
    ReleaseDC(window, windowDC);
    DeleteObject(section);
}

// Returns true when the message was this import's hand-over, which includes a null block: that is
// accepted but opens nothing.
bool PImport::ReceiveDIB(UINT message, WPARAM wParam, LPARAM)
{
    // Only this import's own hand-over: sent on this thread, for the block it hands over now.
    HGLOBAL block = reinterpret_cast<HGLOBAL>(wParam);
    if (message != kImageMessage || InSendMessage() || !m_handOverPending || block != m_handingOver)
        return false;
    // Tells the waiting FinishImage that the block has changed owner; without this it would be
    // freed twice.
    m_handOverPending = false;
    FreeDIB();
    m_dib = block;
    if (m_dib)
    {
        const uint8_t* bits = nullptr;
        if (const BITMAPINFOHEADER* header = CheckedDib(m_dib, bits))
        {
            m_bits = bits;
            HWND window = g_importHost.MainWindow();
            if (CreateDeviceBitmap(window, header, bits))
                OpenPicture(window, header, header->biWidth, std::abs(header->biHeight));
            GlobalUnlock(m_dib);
        }
        else
            Refuse("[Scan] The scanned image's block does not hold its image.");
    }
    // The picture has its own copy of the pixels, so the block, bitmap and palette are not kept.
    FreeDIB();
    return true;
}

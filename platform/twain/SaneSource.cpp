/*
 * Presents a SANE scanner to an application as a TWAIN data source. Entry routes the application's
 * requests, and the state climbs from Open through Enabled and Ready to Transferring; comparisons
 * rely on that order. OnScan starts a page and posts a message, which the application recognises
 * through Event; it then fetches rows with MemXfer and closes the page with PendingXfers, which
 * may start the feeder's next sheet. Single-frame pages of known height are read strip by strip on
 * demand, others whole at the start. SANE calls are made under the shared lock.
 */
#include "SaneSource.h"

#include "ScanWindow.h"
#include "SourceManager.h"
#include "windows.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace twain
{

namespace
{

// Strips of about this many bytes: few calls, little memory.
constexpr uint32_t kStripBytes = 256 * 1024;
// The largest page taken, in bytes of packed rows and per side, in pixels.
constexpr uint64_t kMaxPageBytes = uint64_t(1) << 31;
// 131072 pixels. With this bound, row sizes fit easily in 32 bits: 131072 RGB pixels take 393216
// bytes.
constexpr int kMaxSide = 1 << 17;
// How long the reader of a page that failed at once may take to finish before it is cancelled.
constexpr int kSettleMs = 30;

// Splits a number into TWAIN's whole part and 65536ths: 299.5 becomes Whole 299 and Frac 32768.
// Because floor rounds down, the fraction is not negative even for a negative value: -0.5 is -1
// plus 32768/65536.
TW_FIX32 Fix32(double value)
{
    TW_FIX32 f{};
    const double whole = std::floor(value);
    f.Whole = static_cast<TW_INT16>(whole);
    f.Frac = static_cast<TW_UINT16>(std::lround((value - whole) * 65536.0) & 0xFFFF);
    return f;
}

std::string Lower(std::string s)
{
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which bytes above 127 would give where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

uint16_t Sample16(const uint8_t* p)
{
    // Copied rather than read through a cast pointer, since a sample need not lie on an even
    // address.
    uint16_t v;
    std::memcpy(&v, p, 2); // SANE's 16-bit samples are in the machine's own byte order
    return v;
}

// A one-value container in a new global block for the application to free.
bool OneValue(TW_CAPABILITY* cap, TW_UINT16 type, TW_UINT32 item)
{
    // GHND gives a movable, zeroed block, so it has to be locked before it is written and unlocked
    // before the application gets it.
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    if (!value)
    {
        // The lock also fails when there was no block at all, so freeing depends on which of the
        // two steps failed.
        if (block)
            GlobalFree(block);
        return false;
    }
    value->ItemType = type;
    value->Item = item;
    GlobalUnlock(block);
    cap->ConType = TWON_ONEVALUE;
    cap->hContainer = block;
    return true;
}

} // namespace

SaneSource::SaneSource(const std::string& device, const TW_IDENTITY& identity)
    : m_device(device), m_identity(identity)
{
}

SaneSource::~SaneSource()
{
    // The window goes first, because its callbacks point to this object. A page under way is then
    // cancelled before the handle is closed, and the close happens here in the body, before the
    // members are destroyed.
    m_window.reset();
    if (m_handle)
    {
        std::lock_guard<std::recursive_mutex> hold(sane::Lock());
        if (m_state >= State::Ready)
            sane::Library()->cancel(m_handle);
        sane::Library()->close(m_handle);
    }
}

bool SaneSource::Open()
{
    // A working session comes first: without one the function table may be null. A good status
    // with a null handle also counts as a failure.
    if (!m_session.Ok())
        return false;
    std::lock_guard<std::recursive_mutex> hold(sane::Lock());
    return sane::Library()->open(m_device.c_str(), &m_handle) == sane::StatusGood && m_handle;
}

TW_UINT16 SaneSource::Fail(TW_UINT16 conditionCode)
{
    // Kept until the application reads it with DAT_STATUS; a later successful call does not clear
    // it.
    m_condition = conditionCode;
    return TWRC_FAILURE;
}

TW_UINT16 SaneSource::Entry(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // The handlers below rely on this check and use data without testing it again.
    if (!data && dat != DAT_NULL)
        return Fail(TWCC_BADVALUE);
    if (dg == DG_CONTROL)
    {
        switch (dat)
        {
        case DAT_CAPABILITY:
            return Capability(msg, static_cast<TW_CAPABILITY*>(data));
        case DAT_EVENT:
            if (msg != MSG_PROCESSEVENT)
                break;
            return Event(static_cast<TW_EVENT*>(data));
        case DAT_USERINTERFACE:
            return UserInterface(msg, static_cast<TW_USERINTERFACE*>(data));
        case DAT_SETUPMEMXFER:
            if (msg != MSG_GET)
                break;
            return SetupMemXfer(static_cast<TW_SETUPMEMXFER*>(data));
        case DAT_PENDINGXFERS:
            return PendingXfers(msg, static_cast<TW_PENDINGXFERS*>(data));
        case DAT_IDENTITY:
            if (msg != MSG_GET)
                break;
            *static_cast<TW_IDENTITY*>(data) = m_identity;
            return TWRC_SUCCESS;
        case DAT_STATUS:
        {
            if (msg != MSG_GET)
                break;
            auto* status = static_cast<TW_STATUS*>(data);
            status->ConditionCode = m_condition;
            status->Reserved = 0;
            // Reading the status resets it, so a second query without a new failure in between
            // reports success.
            m_condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        }
        default:
            break;
        }
    }
    else if (dg == DG_IMAGE)
    {
        if (dat == DAT_IMAGEINFO && msg == MSG_GET)
            return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
        if (dat == DAT_IMAGEMEMXFER && msg == MSG_GET)
            return MemXfer(static_cast<TW_IMAGEMEMXFER*>(data));
        // Pages come as grey, line art or RGB: there is never a palette to give.
    }
    // Unknown requests end here, and so do known ones with a message they do not support, by the
    // breaks above.
    return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 SaneSource::Capability(TW_UINT16 msg, TW_CAPABILITY* cap)
{
    const bool asks = msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
    switch (cap->Cap)
    {
    case ICAP_XFERMECH:
        if (asks)
            return OneValue(cap, TWTY_UINT16, TWSX_MEMORY) ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
        if (msg == MSG_SET)
        {
            // The transfer mechanism can be negotiated only before the source is enabled.
            if (m_state != State::Open)
                return Fail(TWCC_SEQERROR);
            const auto* value =
                cap->ConType == TWON_ONEVALUE
                    ? static_cast<const TW_ONEVALUE*>(GlobalLock(static_cast<HGLOBAL>(cap->hContainer)))
                    : nullptr;
            // The block must be big enough for the whole container before Item is read. The value
            // is a 16-bit type stored in a 32-bit field, so only the low half is compared.
            const bool memory = value &&
                                GlobalSize(static_cast<HGLOBAL>(cap->hContainer)) >= sizeof(TW_ONEVALUE) &&
                                static_cast<TW_UINT16>(value->Item) == TWSX_MEMORY;
            if (value)
                GlobalUnlock(static_cast<HGLOBAL>(cap->hContainer));
            // Memory is the one transfer this source makes.
            return memory ? TWRC_SUCCESS : Fail(TWCC_BADVALUE);
        }
        break;
    case ICAP_PIXELFLAVOR:
        if (asks)
        {
            // SANE's line art has white as 0; its grey, black as 0.
            const TW_UINT16 flavour =
                m_state >= State::Ready && m_pixelType == TWPT_BW ? TWPF_VANILLA : TWPF_CHOCOLATE;
            // Before a page has started its pixel type is not known, and the answer is chocolate.
            // An application that needs the flavour of a line-art page has to ask once the
            // transfer is ready.
            return OneValue(cap, TWTY_UINT16, flavour) ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
        }
        break;
    case CAP_XFERCOUNT:
        if (msg == MSG_SET)
            return TWRC_SUCCESS; // every page the device has comes
        // 0xFFFF is -1 as a signed 16-bit number, TWAIN's way of saying that as many pages as
        // there are will come.
        if (asks)
            return OneValue(cap, TWTY_INT16, 0xFFFF) ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
        break;
    default:
        break;
    }
    return Fail(TWCC_CAPUNSUPPORTED);
}

TW_UINT16 SaneSource::UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui)
{
    if (msg == MSG_ENABLEDS)
    {
        if (m_state != State::Open)
            return Fail(TWCC_SEQERROR);
        m_parent = static_cast<HWND>(ui->hParent);
        // Set before OnScan runs, which returns at once in another state.
        m_state = State::Enabled;
        if (!ui->ShowUI)
        {
            // Without a window the scan starts at once. If it fails, enabling still succeeds, and
            // the application is asked by message to close the source, as there is no window to
            // show the error.
            OnScan();
            if (m_state != State::Ready)
                Post(MSG_CLOSEDSREQ);
            return TWRC_SUCCESS;
        }
        const std::string vendor = m_identity.Manufacturer;
        const std::string title = m_identity.ProductName;
        const std::string line = (vendor.empty() ? title : vendor + " " + title) + " (" + m_device + ")";
        // The callbacks capture this, so the window must not outlive the source; disabling and the
        // destructor both reset it.
        m_window = std::make_unique<ScanWindow>(
            m_parent, title.empty() ? std::string("Scanner") : title, line, Settings(), [this] { OnScan(); },
            [this] { OnCancel(); });
        return TWRC_SUCCESS;
    }
    if (msg == MSG_DISABLEDS)
    {
        // Refused while a page is ready or being transferred: the application has to end that page
        // with PendingXfers first.
        if (m_state != State::Enabled)
            return Fail(TWCC_SEQERROR);
        m_window.reset();
        m_state = State::Open;
        return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 SaneSource::Event(TW_EVENT* event)
{
    const auto* message = static_cast<const MSG*>(event->pEvent);
    // Cleared first, so that a message that is not for this source leaves no stale request behind.
    event->TWMessage = MSG_NULL;
    // The registered message is shared by the sources, so the identity in lParam tells whose it
    // is. wParam carries the TWAIN message that Post put there.
    if (m_state < State::Enabled || !message || message->message != SourceEventMessage() ||
        static_cast<TW_UINT32>(message->lParam) != m_identity.Id)
        return TWRC_NOTDSEVENT;
    event->TWMessage = static_cast<TW_UINT16>(message->wParam);
    return TWRC_DSEVENT;
}

void SaneSource::Post(TW_UINT16 message)
{
    // Posted, not sent: the application finds it in its own message loop after the current call
    // has returned. With no parent window there is nowhere to post, and the message is dropped.
    if (m_parent)
        PostMessageA(m_parent, SourceEventMessage(), message, static_cast<LPARAM>(m_identity.Id));
}

void SaneSource::OnScan()
{
    // A second press while a page is ready or in transfer does nothing. After a successful start
    // the window stays busy until EndPage.
    if (m_state != State::Enabled)
        return;
    if (m_window)
        m_window->SetBusy(true);
    if (StartPage())
    {
        m_state = State::Ready;
        Post(MSG_XFERREADY);
        return;
    }
    if (m_window)
    {
        m_window->SetBusy(false);
        m_window->SetStatus("The scanner did not start: " + m_lastError);
    }
}

void SaneSource::OnCancel()
{
    // Only asks. The state changes when the application answers by disabling the source.
    if (m_state >= State::Enabled)
        Post(MSG_CLOSEDSREQ);
}

// Starts one page and fills in its description. It is called from OnScan for the first sheet and
// from PendingXfers for later ones. On false the scan has been cancelled after the failed step and
// m_lastError says why; the state is left to the caller.
bool SaneSource::StartPage()
{
    const sane::Functions* f = sane::Library();
    std::lock_guard<std::recursive_mutex> hold(sane::Lock());
    // Devices answer no option while they scan: what the page needs of them is read first (the
    // settings of the feeder's first sheet hold for the rest).
    if (m_state < State::Ready)
    {
        m_feeder = UsesFeeder();
        m_resolutionX = Resolution(false);
        m_resolutionY = Resolution(true);
    }
    const sane::Status started = f->start(m_handle);
    if (started != sane::StatusGood)
    {
        m_lastError = f->strstatus(started) ? f->strstatus(started) : "unknown";
        f->cancel(m_handle);
        return false;
    }
    sane::Parameters p{};
    // Asked after the start, because now the answer describes the actual page and not an estimate.
    if (f->get_parameters(m_handle, &p) != sane::StatusGood)
    {
        m_lastError = "no image information";
        f->cancel(m_handle);
        return false;
    }
    m_params = p;
    const bool colour = p.format == sane::FrameRgb || p.format == sane::FrameRed ||
                        p.format == sane::FrameGreen || p.format == sane::FrameBlue;
    const bool known =
        (p.format == sane::FrameGray || colour) && (p.depth == 1 || p.depth == 8 || p.depth == 16);
    // The delivered format, not the device's: 16-bit samples are cut to 8 bits, and a single
    // colour frame already counts as RGB because the passes are merged into one image.
    m_pixelType = colour ? TWPT_RGB : p.depth == 1 ? TWPT_BW : TWPT_GRAY;
    m_bitsPerPixel = colour ? 24 : p.depth == 1 ? 1 : 8;
    const int samples = p.format == sane::FrameRgb ? 3 : 1;
    // Every line must hold its pixels.
    const uint64_t lineBits =
        uint64_t(std::max(p.pixels_per_line, 0)) * uint64_t(samples) * uint64_t(std::max(p.depth, 0));
    // PackLine and ReadWholePage rely on this check to stay inside a line. A grey 1-bit line of
    // 2551 pixels needs 2551 bits, so 319 bytes (2552 bits) pass and 318 do not. A height of 0 is
    // refused, while a negative one means unknown and is accepted.
    if (!known || p.pixels_per_line <= 0 || p.pixels_per_line > kMaxSide || p.bytes_per_line <= 0 ||
        uint64_t(p.bytes_per_line) * 8 < lineBits || p.lines > kMaxSide || p.lines == 0)
    {
        m_lastError = "an image this program cannot take";
        f->cancel(m_handle);
        return false;
    }
    m_width = p.pixels_per_line;
    m_height = p.lines;
    // Rows are rounded up to a multiple of 4 bytes: 2551 pixels of 1 bit give (2551 + 31) / 32 * 4
    // = 320 bytes, and 5 RGB pixels give (120 + 31) / 32 * 4 = 16.
    m_rowBytes = static_cast<uint32_t>((uint64_t(m_bitsPerPixel) * uint64_t(m_width) + 31) / 32 * 4);
    m_rowsDone = 0;
    m_pageEnded = false;
    // ImageInfo must report the height, and RGB rows need all three colours. So a page of unknown
    // length or one that comes in separate colour frames is read completely before it is
    // announced.
    m_buffered = p.lines < 0 || !(p.format == sane::FrameGray || p.format == sane::FrameRgb);
    m_page.clear();
    // An unknown height is not tested here; ReadWholePage applies the same limit as the data
    // arrives.
    if (m_height > 0 && uint64_t(m_rowBytes) * uint64_t(m_height) > kMaxPageBytes)
    {
        m_lastError = "an image too large";
        f->cancel(m_handle);
        return false;
    }
    if (m_buffered && !ReadWholePage())
    {
        f->cancel(m_handle);
        return false;
    }
    return true;
}

// Fills out with size bytes, read in pieces of at most 1 MiB. got counts what the device really
// sent; after an early end the remainder is filled with white and the result is still true. If the
// page had already ended on entry, nothing is read and the whole buffer becomes white. The caller
// must hold the SANE lock.
bool SaneSource::ReadBytes(uint8_t* out, size_t size, size_t& got)
{
    const sane::Functions* f = sane::Library();
    got = 0;
    int idle = 0;
    while (got < size && !m_pageEnded)
    {
        sane::Int length = 0;
        const sane::Int ask = static_cast<sane::Int>(std::min<size_t>(size - got, 1 << 20));
        const sane::Status status = f->read(m_handle, out + got, ask, &length);
        if (status == sane::StatusEof)
        {
            m_pageEnded = true;
            break;
        }
        if (status != sane::StatusGood)
        {
            m_lastError = f->strstatus(status) ? f->strstatus(status) : "unknown";
            return false;
        }
        // The length is checked before it moves the write position, which must stay within size.
        if (length < 0 || length > ask)
        {
            m_lastError = "the device overran its buffer";
            return false;
        }
        got += static_cast<size_t>(length);
        // A blocking read that keeps bringing nothing has stopped.
        if (length == 0 && ++idle > 100000)
        {
            m_lastError = "the device stopped sending";
            return false;
        }
    }
    // A page that ended early is white below.
    const uint8_t white = m_params.format == sane::FrameGray && m_params.depth == 1 ? 0x00 : 0xFF;
    if (got < size)
        std::memset(out + got, white, size - got);
    return true;
}

// Reads the page into memory, up to three frames, and converts it into m_page in the packed row
// format. It sets m_height from the lines that arrived, replacing an announced or unknown height.
// Runs under the lock taken by StartPage.
bool SaneSource::ReadWholePage()
{
    const sane::Functions* f = sane::Library();
    // One plane per frame (three for three-pass colour), each of whole lines.
    std::vector<std::vector<uint8_t>> planes;
    std::vector<sane::Parameters> frames;
    sane::Parameters p = m_params;
    for (int frame = 0; frame < 3; ++frame)
    {
        const size_t line = static_cast<size_t>(p.bytes_per_line);
        std::vector<uint8_t> plane;
        m_pageEnded = false;
        for (;;)
        {
            // With a known height the frame stops at its last line; with an unknown one it runs
            // until the device reports the end.
            if (p.lines > 0 && plane.size() >= line * static_cast<size_t>(p.lines))
                break;
            if (plane.size() + line > kMaxPageBytes)
            {
                m_lastError = "an image too large";
                return false;
            }
            const size_t at = plane.size();
            plane.resize(at + line);
            size_t got = 0;
            if (!ReadBytes(plane.data() + at, line, got))
                return false;
            if (m_pageEnded)
            {
                // The part of a line that came still counts as a line; none at all, no line.
                if (got == 0)
                    plane.resize(at);
                break;
            }
        }
        planes.push_back(std::move(plane));
        frames.push_back(p);
        // Grey and RGB frames are complete images in themselves. A single-colour frame is followed
        // by another until the device marks the last one or three have been read.
        if (p.last_frame || p.format == sane::FrameGray || p.format == sane::FrameRgb)
            break;
        const sane::Status next = f->start(m_handle);
        // The planes are merged pixel by pixel below, so width, line length and depth must agree
        // with the first frame.
        if (next != sane::StatusGood || f->get_parameters(m_handle, &p) != sane::StatusGood ||
            p.pixels_per_line != m_width || p.bytes_per_line != frames[0].bytes_per_line ||
            p.depth != frames[0].depth)
        {
            m_lastError = "the colour frames do not match";
            return false;
        }
    }
    const size_t line = static_cast<size_t>(frames[0].bytes_per_line);
    size_t lines = planes[0].size() / line;
    // The shortest plane decides: frames of 3300, 3300 and 3299 lines give an image of 3299, so
    // that no colour is read past its end.
    for (const std::vector<uint8_t>& plane : planes)
        lines = std::min(lines, plane.size() / line);
    if (lines == 0 || lines > static_cast<size_t>(kMaxSide))
    {
        m_lastError = "an empty image";
        return false;
    }
    m_height = static_cast<int>(lines);
    if (uint64_t(m_rowBytes) * lines > kMaxPageBytes)
    {
        m_lastError = "an image too large";
        return false;
    }
    // Zeroed, so the padding at the end of rows has a defined value.
    m_page.assign(size_t(m_rowBytes) * lines, 0);
    if (planes.size() == 1)
    {
        for (size_t y = 0; y < lines; ++y)
            PackLine(planes[0].data() + y * line, m_page.data() + y * m_rowBytes);
        return true;
    }
    // Three passes: each frame says which colour it carries.
    const int depth = frames[0].depth;
    for (size_t i = 0; i < planes.size(); ++i)
    {
        // The position comes from the frame's own format and not from the order of arrival, so the
        // passes may come in another sequence.
        const int channel = frames[i].format == sane::FrameRed     ? 0
                            : frames[i].format == sane::FrameGreen ? 1
                                                                   : 2;
        for (size_t y = 0; y < lines; ++y)
        {
            const uint8_t* in = planes[i].data() + y * line;
            uint8_t* out = m_page.data() + y * m_rowBytes;
            for (int x = 0; x < m_width; ++x)
            {
                uint8_t v;
                // The high byte of a 16-bit sample is kept: 0xABCD becomes 0xAB.
                if (depth == 16)
                    v = static_cast<uint8_t>(Sample16(in + 2 * x) >> 8);
                else if (depth == 8)
                    v = in[x];
                else
                    v = (in[x / 8] >> (7 - x % 8)) & 1 ? 0xFF : 0x00;
                // Three bytes per pixel in the order red, green, blue: the green of pixel 4 goes
                // to byte 3 * 4 + 1 = 13.
                out[3 * x + channel] = v;
            }
        }
    }
    return true;
}

// Converts one device line into one delivered row of m_rowBytes. The input may be longer, through
// device padding or 16-bit samples, and only the part holding pixels is read. StartPage has
// checked that this part is there.
void SaneSource::PackLine(const uint8_t* in, uint8_t* out) const
{
    // Clears the padding too, so that no leftovers of the target buffer remain in it.
    std::memset(out, 0, m_rowBytes);
    const int depth = m_params.depth;
    if (m_params.format == sane::FrameGray)
    {
        // The bits are copied without inversion, so 0 stays white; Capability reports this as the
        // vanilla flavour. 2551 pixels take (2551 + 7) / 8 = 319 bytes.
        if (depth == 1)
            std::memcpy(out, in, (static_cast<size_t>(m_width) + 7) / 8);
        else if (depth == 8)
            std::memcpy(out, in, static_cast<size_t>(m_width));
        else
            for (int x = 0; x < m_width; ++x)
                out[x] = static_cast<uint8_t>(Sample16(in + 2 * x) >> 8);
        return;
    }
    const size_t samples = static_cast<size_t>(m_width) * 3;
    if (depth == 8)
        std::memcpy(out, in, samples);
    else if (depth == 16)
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<uint8_t>(Sample16(in + 2 * i) >> 8);
    else
        // Colour line art: a set bit is the sample at full strength.
        for (size_t i = 0; i < samples; ++i)
            out[i] = (in[i / 8] >> (7 - i % 8)) & 1 ? 0xFF : 0x00;
}

TW_UINT16 SaneSource::ImageInfo(TW_IMAGEINFO* info)
{
    // The page description is valid only between a successful start and the end of that page.
    if (m_state != State::Ready && m_state != State::Transferring)
        return Fail(TWCC_SEQERROR);
    std::memset(info, 0, sizeof *info);
    info->XResolution = Fix32(m_resolutionX);
    info->YResolution = Fix32(m_resolutionY);
    info->ImageWidth = m_width;
    info->ImageLength = m_height;
    info->SamplesPerPixel = m_pixelType == TWPT_RGB ? 3 : 1;
    // Describes the samples as delivered: a page scanned at 16 bits per sample is reported with 8.
    // The entries beyond the samples in use stay 0 from the memset.
    for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = m_pixelType == TWPT_BW ? 1 : 8;
    info->BitsPerPixel = static_cast<TW_INT16>(m_bitsPerPixel);
    info->Planar = 0;
    info->PixelType = m_pixelType;
    info->Compression = TWCP_NONE;
    return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::SetupMemXfer(TW_SETUPMEMXFER* setup)
{
    uint32_t rowBytes = m_rowBytes;
    if (m_state < State::Ready)
    {
        // Before a page: what SANE expects of the next one.
        sane::Parameters p{};
        std::lock_guard<std::recursive_mutex> hold(sane::Lock());
        if (sane::Library()->get_parameters(m_handle, &p) != sane::StatusGood || p.pixels_per_line <= 0 ||
            p.pixels_per_line > kMaxSide)
            return Fail(TWCC_OPERATIONERROR);
        // The same reduction of formats as in StartPage, so that the size given now matches the
        // rows delivered later, provided the settings stay the same.
        const int bits = p.format == sane::FrameGray ? (p.depth == 1 ? 1 : 8) : 24;
        rowBytes = static_cast<uint32_t>((uint64_t(bits) * uint64_t(p.pixels_per_line) + 31) / 32 * 4);
    }
    if (rowBytes == 0)
        return Fail(TWCC_OPERATIONERROR);
    setup->MinBufSize = rowBytes;
    // A whole number of rows and at least one. For rows of 7440 bytes, 262144 / 7440 gives 35
    // rows, a buffer of 260400 bytes; a row longer than the strip size gets a buffer of one row.
    setup->Preferred = rowBytes * std::max<uint32_t>(1, kStripBytes / rowBytes);
    setup->MaxBufSize = setup->Preferred;
    return TWRC_SUCCESS;
}

// Delivers the next rows of the page, as many whole ones as the application's buffer holds. They
// come from m_page for a buffered page and straight from the device otherwise. m_rowsDone is the
// position and moves on only after success.
TW_UINT16 SaneSource::MemXfer(TW_IMAGEMEMXFER* xfer)
{
    if (m_state != State::Ready && m_state != State::Transferring)
        return Fail(TWCC_SEQERROR);
    HGLOBAL block = nullptr;
    uint8_t* memory = nullptr;
    uint64_t length = xfer->Memory.Length;
    if (xfer->Memory.Flags & TWMF_HANDLE)
    {
        block = static_cast<HGLOBAL>(xfer->Memory.TheMem);
        memory = static_cast<uint8_t*>(GlobalLock(block));
        // For a handle the smaller of the stated length and the block's real size bounds the
        // write.
        length = std::min<uint64_t>(length, GlobalSize(block));
    }
    else if (xfer->Memory.Flags & TWMF_POINTER)
        memory = static_cast<uint8_t*>(xfer->Memory.TheMem);
    // Unlocks the application's block on each way out of the method, and only if it was locked.
    struct Unlock
    {
        HGLOBAL block;
        ~Unlock()
        {
            if (block)
                GlobalUnlock(block);
        }
    } unlock{memory ? block : nullptr};
    // Only whole rows are delivered: a buffer of 100000 bytes takes 13 rows of 7440. The divisor
    // is not 0, since StartPage accepts no page without width.
    const uint64_t fits = length / m_rowBytes;
    if (!memory || fits == 0)
        return Fail(TWCC_BADVALUE);
    const int rows = static_cast<int>(std::min<uint64_t>(fits, uint64_t(m_height - m_rowsDone)));
    // Set before the read, so a page whose transfer fails still counts as open and has to be ended
    // through PendingXfers.
    m_state = State::Transferring;
    if (m_buffered)
        std::memcpy(memory, m_page.data() + size_t(m_rowsDone) * m_rowBytes, size_t(rows) * m_rowBytes);
    else
    {
        const size_t line = static_cast<size_t>(m_params.bytes_per_line);
        // Device lines can differ in length from the delivered rows, so they are read here first
        // and packed one by one.
        m_staging.resize(line * static_cast<size_t>(rows));
        size_t got = 0;
        std::lock_guard<std::recursive_mutex> hold(sane::Lock());
        if (!ReadBytes(m_staging.data(), m_staging.size(), got))
            return Fail(TWCC_OPERATIONERROR);
        for (int y = 0; y < rows; ++y)
            PackLine(m_staging.data() + size_t(y) * line, memory + size_t(y) * m_rowBytes);
        // After the last row the device says the page is over: that read belongs to the page.
        if (m_rowsDone + rows >= m_height && !m_pageEnded)
        {
            uint8_t rest[256];
            size_t extra = 0;
            // Bounded to 64 rounds of 256 bytes, 16 KiB, so that a device that sends more than it
            // announced cannot hold the transfer. The bytes are discarded, and an error here is
            // ignored because the rows have already arrived.
            for (int i = 0; i < 64 && !m_pageEnded; ++i)
                if (!ReadBytes(rest, sizeof rest, extra))
                    break;
        }
    }
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = m_rowBytes;
    xfer->Columns = static_cast<TW_UINT32>(m_width);
    xfer->Rows = static_cast<TW_UINT32>(rows);
    xfer->XOffset = 0;
    xfer->YOffset = static_cast<TW_UINT32>(m_rowsDone);
    xfer->BytesWritten = static_cast<TW_UINT32>(rows) * m_rowBytes;
    m_rowsDone += rows;
    // XFERDONE comes with the last rows, not after them, so the application must still use the
    // data of that call.
    return m_rowsDone >= m_height ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 SaneSource::PendingXfers(TW_UINT16 msg, TW_PENDINGXFERS* pending)
{
    if (msg == MSG_GET)
    {
        // 0xFFFF says that more is coming but not how much; a feeder's number of sheets is not
        // known.
        pending->Count = m_state >= State::Ready ? 0xFFFF : 0;
        return TWRC_SUCCESS;
    }
    if (msg != MSG_ENDXFER && msg != MSG_RESET)
        return Fail(TWCC_BADPROTOCOL);
    if (m_state != State::Ready && m_state != State::Transferring)
        return Fail(TWCC_SEQERROR);
    // True when the last row has been handed over. Only then may the feeder go on to its next
    // sheet without a cancel in between.
    const bool whole = m_rowsDone >= m_height && m_height > 0;
    bool more = false;
    {
        std::lock_guard<std::recursive_mutex> hold(sane::Lock());
        // A reset gives up the whole batch, even if the current page was complete.
        if (!whole || msg == MSG_RESET)
        {
            // A page given up before its end: backends stop their reader thread wherever it is
            // when cancelled, and one stopped inside the memory allocator leaves its lock taken for
            // good. The reader of a page that failed at once is given a moment to finish first.
            if (m_rowsDone == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
            sane::Library()->cancel(m_handle);
        }
        // The state is still Ready or Transferring here, so StartPage keeps the settings read for
        // the first sheet. An empty feeder makes it fail, which simply means that no page is left.
        if (msg == MSG_ENDXFER && m_feeder)
            more = StartPage();
        else
            sane::Library()->cancel(m_handle);
    }
    pending->Count = more ? 0xFFFF : 0;
    pending->Reserved = 0;
    if (more)
    {
        m_state = State::Ready;
        return TWRC_SUCCESS;
    }
    // Back to Enabled rather than Open: the source stays usable for another scan until the
    // application disables it.
    EndPage();
    return TWRC_SUCCESS;
}

void SaneSource::EndPage()
{
    m_state = State::Enabled;
    m_page.clear();
    m_staging.clear();
    if (m_window)
    {
        m_window->SetBusy(false);
        m_window->SetStatus("Ready to scan.");
    }
}

sane::Int SaneSource::FindOption(const char* name, const sane::OptionDescriptor*& descriptor)
{
    constexpr sane::Int kInactive = 32;
    const sane::Functions* f = sane::Library();
    std::lock_guard<std::recursive_mutex> hold(sane::Lock());
    // Starts at 1 because option 0 of a SANE device holds the number of options. That leaves 0
    // free to mean not found, in which case descriptor is not touched. The upper limit ends the
    // search even if a device keeps answering.
    for (sane::Int i = 1; i < 512; ++i)
    {
        const sane::OptionDescriptor* d = f->get_option_descriptor(m_handle, i);
        if (!d)
            break;
        // Inactive options are passed over, as they have no usable value under the device's
        // present settings.
        if (d->name && std::strcmp(d->name, name) == 0 && !(d->cap & kInactive))
        {
            descriptor = d;
            return i;
        }
    }
    return 0;
}

// Builds the choices the scan window offers: mode, source and resolution, each only if the device
// has it, lets software set it and reports its current value. Every entry carries a callback that
// writes the new choice to the device.
std::vector<ScanWindow::Setting> SaneSource::Settings()
{
    constexpr sane::Int kSoftSelect = 1;
    constexpr int32_t kRange = 1, kWordList = 2, kStringList = 3;
    const sane::Functions* f = sane::Library();
    std::vector<ScanWindow::Setting> settings;
    std::lock_guard<std::recursive_mutex> hold(sane::Lock());
    // Lists of texts: the scan mode and the document source.
    for (const auto& [name, label] : {std::pair{"mode", "Mode"}, std::pair{"source", "Source"}})
    {
        const sane::OptionDescriptor* d = nullptr;
        const sane::Int option = FindOption(name, d);
        if (!option || d->type != sane::TypeString || d->constraint_type != kStringList ||
            !(d->cap & kSoftSelect) || d->size <= 0 || d->size > 4096 || !d->constraint.string_list)
            continue;
        // SANE writes up to the option's size into the buffer, so it is allocated in full and cut
        // at the first zero afterwards.
        std::string current(static_cast<size_t>(d->size), '\0');
        if (f->control_option(m_handle, option, sane::ActionGetValue, current.data(), nullptr) !=
            sane::StatusGood)
            continue;
        current.resize(std::strlen(current.c_str()));
        ScanWindow::Setting s;
        s.label = label;
        for (size_t i = 0; d->constraint.string_list[i] && i < 64; ++i)
        {
            s.values.push_back(d->constraint.string_list[i]);
            if (s.values.back() == current)
                s.selected = static_cast<int>(i);
        }
        if (s.values.empty())
            continue;
        // The callback runs long after this method, so it gets copies of the texts and the size
        // and not the descriptor, which belongs to SANE.
        const std::vector<std::string> values = s.values;
        const size_t size = static_cast<size_t>(d->size);
        s.onChange = [this, option, values, size](int index)
        {
            std::string value = values[static_cast<size_t>(index)];
            // The buffer has at least the option's size and room for the closing zero: "Gray" with
            // a size of 10 gives 10 bytes, and with a size of 4 gives 5.
            value.resize(std::max(size, value.size() + 1), '\0');
            std::lock_guard<std::recursive_mutex> again(sane::Lock());
            sane::Library()->control_option(m_handle, option, sane::ActionSetValue, value.data(), nullptr);
        };
        settings.push_back(std::move(s));
    }
    // The resolution: the device's own list, or the usual steps inside its range.
    const sane::OptionDescriptor* d = nullptr;
    const sane::Int option = FindOption("resolution", d);
    if (option && (d->type == sane::TypeInt || d->type == sane::TypeFixed) && d->size == sizeof(sane::Word) &&
        (d->cap & kSoftSelect))
    {
        const bool fixed = d->type == sane::TypeFixed;
        std::vector<sane::Word> words;
        if (d->constraint_type == kWordList && d->constraint.word_list)
        {
            // The first word of a SANE word list is the number of values after it: {3, 150, 300,
            // 600} offers three. The number is limited to 64.
            const sane::Word count = std::clamp<sane::Word>(d->constraint.word_list[0], 0, 64);
            words.assign(d->constraint.word_list + 1, d->constraint.word_list + 1 + count);
        }
        else if (d->constraint_type == kRange && d->constraint.range)
            for (int dpi : {50, 75, 100, 150, 200, 300, 600, 1200})
            {
                // Compared in the device's own units: for a fixed-point option 300 becomes
                // 19660800. A range from 75 to 600 then offers 75, 100, 150, 200, 300 and 600.
                const sane::Word w = fixed ? static_cast<sane::Word>(dpi * 65536) : dpi;
                if (w >= d->constraint.range->min && w <= d->constraint.range->max)
                    words.push_back(w);
            }
        sane::Word current = 0;
        if (!words.empty() &&
            f->control_option(m_handle, option, sane::ActionGetValue, &current, nullptr) == sane::StatusGood)
        {
            // A current value outside the list is added and sorted in, so that the window can show
            // what the device is really set to.
            if (std::find(words.begin(), words.end(), current) == words.end())
            {
                words.push_back(current);
                std::sort(words.begin(), words.end());
            }
            ScanWindow::Setting s;
            s.label = "Resolution";
            for (size_t i = 0; i < words.size(); ++i)
            {
                const double dpi = fixed ? sane::FixedToDouble(words[i]) : words[i];
                // Rounded for display only: 299.7 reads "300 dpi", while the callback writes back
                // the exact word.
                s.values.push_back(std::to_string(static_cast<int>(std::lround(dpi))) + " dpi");
                if (words[i] == current)
                    s.selected = static_cast<int>(i);
            }
            s.onChange = [this, option, words](int index)
            {
                sane::Word w = words[static_cast<size_t>(index)];
                std::lock_guard<std::recursive_mutex> again(sane::Lock());
                sane::Library()->control_option(m_handle, option, sane::ActionSetValue, &w, nullptr);
            };
            settings.push_back(std::move(s));
        }
    }
    return settings;
}

// Decides whether PendingXfers tries another sheet after a page. A device without a readable
// source option counts as having no feeder and gives one page per scan.
bool SaneSource::UsesFeeder()
{
    const sane::OptionDescriptor* d = nullptr;
    const sane::Int option = FindOption("source", d);
    if (!option || d->type != sane::TypeString || d->size <= 0 || d->size > 4096)
        return false;
    std::string value(static_cast<size_t>(d->size), '\0');
    std::lock_guard<std::recursive_mutex> hold(sane::Lock());
    if (sane::Library()->control_option(m_handle, option, sane::ActionGetValue, value.data(), nullptr) !=
        sane::StatusGood)
        return false;
    value.resize(std::strlen(value.c_str()));
    const std::string v = Lower(value);
    // Recognised by text, ignoring case: "Automatic Document Feeder" and "ADF Duplex" match,
    // "Flatbed" does not.
    return v.find("feeder") != std::string::npos || v.find("adf") != std::string::npos;
}

// Gives the resolution for one axis, or 0 if the device reports none. The general option is
// remembered while the search goes on, and the axis's own option overrides it wherever it stands:
// with resolution 300 and y-resolution 600, the vertical answer is 600 and the horizontal one 300.
double SaneSource::Resolution(bool vertical)
{
    const sane::Functions* f = sane::Library();
    std::lock_guard<std::recursive_mutex> hold(sane::Lock());
    double found = 0;
    for (sane::Int i = 1; i < 512; ++i)
    {
        const sane::OptionDescriptor* d = f->get_option_descriptor(m_handle, i);
        if (!d)
            break;
        if (!d->name || (d->type != sane::TypeInt && d->type != sane::TypeFixed) ||
            d->size != sizeof(sane::Word))
            continue;
        const bool own = std::strcmp(d->name, vertical ? "y-resolution" : "x-resolution") == 0;
        if (!own && std::strcmp(d->name, "resolution") != 0)
            continue;
        sane::Word w = 0;
        // An option that cannot be read now is skipped, and a value found earlier stays.
        if (f->control_option(m_handle, i, sane::ActionGetValue, &w, nullptr) != sane::StatusGood)
            continue;
        found = d->type == sane::TypeFixed ? sane::FixedToDouble(w) : static_cast<double>(w);
        if (own)
            break;
    }
    return found;
}

} // namespace twain

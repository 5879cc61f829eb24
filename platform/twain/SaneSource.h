// A TWAIN source over one SANE device, as the source manager opens it. It transfers by memory:
// rows as a packed DIB has them (padded to 4 bytes), red first, 8 bits a sample (16-bit samples
// keep their high byte) or 1 bit a pixel for line art, which it answers as TWPF_VANILLA (a zero
// bit is white). SANE's parameters after the start of a page are the image information. With
// ShowUI a small window offers Scan and Cancel; without, the first page starts as soon as the
// source is enabled. A document feeder's pages follow one another until SANE has no more.
//
// Its events (MSG_XFERREADY, MSG_CLOSEDSREQ) are posted to the application's window as
// SourceEventMessage() and recognised in DAT_EVENT.
#pragma once
#include "SaneLibrary.h"
#include "ScanWindow.h"
#include "twain.h"

#include <memory>
#include <string>
#include <vector>

namespace twain
{

class SaneSource
{
  public:
    // The identity the manager gave the source; the device by SANE's name.
    SaneSource(const std::string& device, const TW_IDENTITY& identity);
    ~SaneSource();
    SaneSource(const SaneSource&) = delete;
    SaneSource& operator=(const SaneSource&) = delete;

    // Opens the device; false when SANE refuses it.
    bool Open();
    const TW_IDENTITY& Identity() const { return m_identity; }
    bool IsEnabled() const { return m_state >= State::Enabled; }

    // One triplet sent to the source; sets the condition code DAT_STATUS reports.
    TW_UINT16 Entry(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  private:
    enum class State
    {
        Open = 4,
        Enabled = 5,
        Ready = 6,        // a page started, not read yet
        Transferring = 7, // its rows are being handed over
    };

    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* cap);
    TW_UINT16 UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui);
    TW_UINT16 Event(TW_EVENT* event);
    TW_UINT16 ImageInfo(TW_IMAGEINFO* info);
    TW_UINT16 SetupMemXfer(TW_SETUPMEMXFER* setup);
    TW_UINT16 MemXfer(TW_IMAGEMEMXFER* xfer);
    TW_UINT16 PendingXfers(TW_UINT16 msg, TW_PENDINGXFERS* pending);
    TW_UINT16 Fail(TW_UINT16 conditionCode);

    // Starts a page and takes its layout; false (with the reason in m_lastError) when SANE has
    // none or cannot start.
    bool StartPage();
    // Reads the whole page into m_page: pages of unknown height and three-pass colour.
    bool ReadWholePage();
    // Packs SANE's lines (of bytes_per_line) into rows of m_rowBytes.
    void PackLine(const uint8_t* line, uint8_t* row) const;
    // Reads `size` bytes of the page (`got` of them from the device); false on a failing read. Past
    // the page's end (m_pageEnded) the rest is white.
    bool ReadBytes(uint8_t* out, size_t size, size_t& got);
    void EndPage();
    bool UsesFeeder();
    // The device's active option of that name, 0 when it has none.
    sane::Int FindOption(const char* name, const sane::OptionDescriptor*& descriptor);
    // The settings the window offers: scan mode, document source and resolution.
    std::vector<ScanWindow::Setting> Settings();
    double Resolution(bool vertical);
    void Post(TW_UINT16 message);
    void OnScan();
    void OnCancel();

    std::string m_device;
    TW_IDENTITY m_identity;
    sane::Session m_session;
    sane::Handle m_handle = nullptr;
    State m_state = State::Open;
    TW_UINT16 m_condition = TWCC_SUCCESS;
    HWND m_parent = nullptr;
    std::unique_ptr<ScanWindow> m_window;

    // The page under way.
    sane::Parameters m_params{};
    int m_width = 0, m_height = 0;
    int m_bitsPerPixel = 0;
    TW_INT16 m_pixelType = TWPT_GRAY;
    uint32_t m_rowBytes = 0;
    int m_rowsDone = 0;
    bool m_pageEnded = false; // SANE said the page's data is over
    bool m_feeder = false;    // the page came from a document feeder
    double m_resolutionX = 0, m_resolutionY = 0;
    bool m_buffered = false;
    std::vector<uint8_t> m_page;    // rows of m_rowBytes, when buffered
    std::vector<uint8_t> m_staging; // SANE's lines of a strip
    std::string m_lastError;
};

} // namespace twain

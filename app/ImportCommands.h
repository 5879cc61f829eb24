// The main window's pictures from outside: the screen capture (File > Screenshot, its hot key)
// and scanning (File > TWAIN > Select source and Scan, the source's events and the scanned
// images). It owns the capture object and the scanner import, made and gone with the window.
#pragma once
#include "wintypes.h"

#include <memory>

class CaptureClass;
class PImport;
class TMainForm;
class TObject;
struct TMessage;

class ImportCommands
{
  public:
    explicit ImportCommands(TMainForm& form);
    ~ImportCommands();
    ImportCommands(const ImportCommands&) = delete;
    ImportCommands& operator=(const ImportCommands&) = delete;

    CaptureClass& Capture() const { return *m_capture; }
    PImport& Import() const { return *m_import; }

    // The capture dialog, then the capture armed: the program minimised and waiting for the hot
    // key or the delay, or, looped on the hot key, the status window until it is closed. A hot
    // key another program holds is said, and nothing waits.
    void FileCaptureItemClick(TObject* sender);
    void SelectSourceItemClick(TObject* sender);
    // Disables both scanning items, passes the window's messages to the import from now on and
    // acquires.
    void ScanItemClick(TObject* sender);
    // A scan has ended: the items come back, the messages no longer go to the import.
    void OnScanFinished();
    void EnableTwainCommands() { OnScanFinished(); }
    bool IsScanning() const { return m_scanning; }

    // The window procedure's share: the capture hot key, the scanned images and, while a scan
    // runs, every message to the source first. True when the message is handled and goes no
    // further.
    bool HandleMessage(TMessage& message);

  private:
    void EnableScanItems(bool enabled);

    TMainForm& m_form;
    std::unique_ptr<CaptureClass> m_capture;
    std::unique_ptr<PImport> m_import;
    bool m_scanning = false;
};

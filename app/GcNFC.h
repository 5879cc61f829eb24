// The news centre at the right end of the main tool-bar panel: a component of fixed size on which
// the news-feed host library draws its news indicator. It loads the library when started, hands
// the host the feed settings and the items' stored states, asks once per run, five minutes after
// the start, for an online update, reports updates the user asked for and opens the web links of
// news items. Without the library it stays idle: it shows only its background and calls nothing.
#pragma once
#include "GString.h"
#include "GTimer.h"
#include "GcComponent.h"
#include "INFCHost.h"
#include "INFCHostListener.h"
#include "wintypes.h"

#include <cstdint>
#include <functional>

class GcNFCListener;

class GcNFC : public INFCHostListener, public GcComponent
{
  public:
    static constexpr int kWidth = 86;
    static constexpr int kHeight = 17;
    // The host library's file in the program's folder.
    static constexpr const char* kHostLibrary = "libNVNFCHost.so";
    static constexpr int kUpdateDelayMs = 300000;
    // An online update is due when the last one is more than this many seconds ago.
    static constexpr int64_t kUpdatePeriod = 604800;
    static constexpr uint32_t kHostFlags = 0x3044;
    static constexpr const char* kBitmapFolder = "Bitmaps\\nvgui.4.0\\";
    static constexpr const char* kDialogFile = "NFCHostDlg_DLL.ini";
    static constexpr const char* kControlFile = "NewsFeedControlDlg.ini";

    // The feed address and the install date are handed on to the host; the listener stays the
    // caller's. The library is not loaded yet.
    GcNFC(GcComponent* owner, const GString& feedUrl, const GString& installDate, GcNFCListener* listener);
    GcNFC(const GcNFC&) = delete;
    GcNFC& operator=(const GcNFC&) = delete;
    // Disconnects from the host, lets the library delete it and unloads the library.
    ~GcNFC() override;

    // Loads the library, makes and starts the host with the items' states and arms the update
    // timer; false at the first step that fails, keeping what was done. Runs once.
    bool Init(const GString& itemStates);
    // The host's pop-up of pending news, when there is a host.
    void ShowPendingNews();
    // The host's item states as "id,state" pairs joined by ";"; empty without a host.
    GString GetItemStatesText() const;
    // Hands the pairs of such a text to the host; true when there was nothing to hand over or
    // every pair was read. A text with one unreadable part hands nothing over.
    bool SetItemStatesText(const GString& text);
    // The timer's tick: the one update of the run, due when the last one is a week old.
    void OnUpdateTimer(GTimer* timer);

    void OnStatusChanged(uint8_t* flags) override;
    void OnMessage(NFCHostMessage* message) override;
    void OnIndicatorText(const char* text, int* length) override;
    void OnQueryPaths(NFCHostPaths* paths) override;

    bool IsHostLoaded() const { return m_host != nullptr; }
    bool IsLibraryLoaded() const { return m_library != nullptr; }
    bool IsStarted() const { return m_started; }
    const GString& GetFeedUrl() const { return m_feedUrl; }
    const GString& GetInstallDate() const { return m_installDate; }
    // The states handed to Init.
    const GString& GetItemStates() const { return m_itemStates; }
    GcNFCListener* GetListener() const { return m_listener; }
    GTimer& GetUpdateTimer() { return m_updateTimer; }

    // Seconds since 1970; the system's clock unless replaced (tests).
    void SetClock(std::function<int64_t()> now) { m_now = std::move(now); }

    // path cut to at most limit bytes without splitting a UTF-8 character, then zero-ended in field.
    static void CopyPath(char* field, int fieldSize, const GString& path);

  private:
    GString m_feedUrl;
    GString m_installDate;
    GString m_itemStates;
    GcNFCListener* m_listener;
    HMODULE m_library = nullptr;
    INFCHost* m_host = nullptr;
    GTimer m_updateTimer;
    bool m_started = false;
    std::function<int64_t()> m_now;
};

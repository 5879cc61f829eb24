// The news centre at the right end of the main tool-bar panel: a component of fixed size that,
// once started, loads the news-feed host library beside the program. Without the library it stays
// idle: it shows only its background and calls nothing.
#pragma once
#include "GString.h"
#include "GcComponent.h"
#include "wintypes.h"

class GcNFCListener;

class GcNFC : public GcComponent
{
  public:
    // It sits 11 pixels below the top of the main tool-bar panel, inside the panel's 32 pixels.
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 20;
    // The host library's name; the platform finds it as libNVNFCHost.so in the program's folder.
    static constexpr const char* kHostLibrary = "NVNFCHost";

    // The feed address and the install date are handed on to the host; the listener stays the
    // caller's.
    GcNFC(GcComponent* owner, const GString& feedUrl, const GString& installDate, const GString& feedPath,
          GcNFCListener* listener);
    GcNFC(const GcNFC&) = delete;
    GcNFC& operator=(const GcNFC&) = delete;
    ~GcNFC() override;

    // Loads the host library with the states of the news items; false, idle, when it is missing,
    // cannot be loaded or lacks the host's entry points. A second start does nothing more.
    bool Start(const GString& itemStates);
    bool IsHostLoaded() const { return m_library != nullptr; }
    bool IsStarted() const { return m_started; }

    const GString& GetFeedUrl() const { return m_feedUrl; }
    const GString& GetInstallDate() const { return m_installDate; }
    const GString& GetFeedPath() const { return m_feedPath; }
    const GString& GetItemStates() const { return m_itemStates; }
    GcNFCListener* GetListener() const { return m_listener; }

  private:
    GString m_feedUrl;
    GString m_installDate;
    GString m_feedPath;
    GString m_itemStates;
    GcNFCListener* m_listener;
    HMODULE m_library = nullptr;
    bool m_started = false;
};

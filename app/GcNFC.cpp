/*
 * Runs the news host out of a library loaded at run time and answers its callbacks. Init loads the
 * library, makes the host, hands over the item states, registers this object as listener and
 * starts the timer, whose tick asks for one update. When the host reports a synchronisation,
 * OnStatusChanged writes the time to the install settings, and OnUpdateTimer of a later run reads
 * it back to decide whether an update is due. m_host stays null until Init has made a host, so the
 * methods that use it check it first.
 */
#include "GcNFC.h"

#include "GFunctor.h"
#include "GIniFile.h"
#include "GTime.h"
#include "GcNFCListener.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ServiceLinks.h"
#include "ShowMessageBox.h"
#include "TWinControl.h"
#include "module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

GcNFC::GcNFC(GcComponent* owner, const GString& feedUrl, const GString& installDate, GcNFCListener* listener)
    : GcComponent(owner, 0), m_feedUrl(feedUrl), m_installDate(installDate), m_listener(listener),
      m_updateTimer(new GFunctor1_void<GcNFC, GTimer*>(this, &GcNFC::OnUpdateTimer), kUpdateDelayMs),
      m_now([] { return static_cast<int64_t>(GTime::Now().GetValue()); })
{
    SetFixedSize(GPoint(kWidth, kHeight));
    SetSize(kWidth, kHeight);
    SetParentColor(true);
}

GcNFC::~GcNFC()
{
    // The order matters: the timer stops first so that no tick reaches a dying host, the listener
    // goes before the shutdown so that the host does not call back into a half-destroyed object,
    // and the library is freed last because the host's code lives in it.
    m_updateTimer.Stop();
    if (!m_library)
        return;
    if (m_host)
    {
        m_host->RemoveListener(this);
        m_host->Shutdown();
        if (auto destroy = reinterpret_cast<DeleteNFCHostFn>(GetProcAddress(m_library, "DeleteNFCHost")))
            destroy(&m_host);
        // Without the export the host cannot be deleted: it is dropped with the library.
        m_host = nullptr;
    }
    FreeLibrary(m_library);
}

bool GcNFC::Init(const GString& itemStates)
{
    // A repeated call loads nothing, even after a failure; it only reports whether there is a host
    // with the timer still running.
    if (m_started)
        return m_host != nullptr && m_updateTimer.IsRunning();
    m_started = true;
    m_itemStates = itemStates;
    // Looked for beside the program only, never on a search path.
    GFileName path = GetProgramFolder();
    path.AppendSeparator();
    m_library = LoadLibraryA((path + kHostLibrary).GetData());
    if (!m_library)
        return false;
    auto instantiate =
        reinterpret_cast<InstantiateNFCHostFn>(GetProcAddress(m_library, "InstantiateNFCHost"));
    if (!instantiate)
        return false;
    if (instantiate(&m_host) != 0)
    {
        // A failed start leaves nothing to delete.
        m_host = nullptr;
        return false;
    }
    // Empty settings go as empty texts, never as null.
    NFCHostInitParams params{};
    params.parent = GetPeer() ? GetPeer()->GetHandle() : nullptr;
    params.feedUrl = m_feedUrl.GetData();
    params.bitmapFolder = kBitmapFolder;
    params.dialogFile = kDialogFile;
    params.controlFile = kControlFile;
    params.installDate = m_installDate.GetData();
    params.reserved1 = 0;
    params.flags = kHostFlags;
    params.reserved2 = 0;
    // An unreadable text does not stop the start: the result is not looked at, and the host simply
    // gets no states.
    SetItemStatesText(itemStates);
    if (!m_host || !m_host->AddListener(this))
        return false;
    // A failure here keeps the host and the listener registration; the destructor undoes both.
    if (m_host->Initialize(&params) != 0)
        return false;
    m_updateTimer.SetInterval(kUpdateDelayMs);
    m_updateTimer.Start();
    return true;
}

void GcNFC::ShowPendingNews()
{
    if (m_host)
        m_host->ShowNewsPopUp();
}

GString GcNFC::GetItemStatesText() const
{
    if (!m_host)
        return GString();
    NFCItemState* states = nullptr;
    const int count = m_host->GetItemStates(&states);
    std::string text;
    for (int i = 0; states && i < count; ++i)
    {
        // Two 32-bit numbers take at most 10 digits each, so with the comma and the zero byte a
        // pair needs 22 bytes.
        char pair[32];
        std::snprintf(pair, sizeof pair, "%u,%u", states[i].itemId, states[i].state);
        if (i > 0)
            text += ';';
        text += pair;
    }
    return GString(text.c_str());
}

bool GcNFC::SetItemStatesText(const GString& text)
{
    if (!m_host)
        return true;
    // Every part counts, an empty last one too: "5,1;" does not read.
    const std::string whole = text.GetData();
    if (whole.empty())
        return true;
    std::vector<std::string> parts;
    // For "5,1;7,2" the first pass finds the separator at 3 and stores "5,1"; the second starts at
    // 4, finds none, stores "7,2" and ends.
    for (size_t start = 0;;)
    {
        const size_t end = whole.find(';', start);
        parts.push_back(whole.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // All parts are read into this array before the host is called, so a bad part leaves the
    // host's states as they were.
    std::vector<NFCItemState> states(parts.size(), NFCItemState{0xFFFFFFFFu, 0});
    for (size_t i = 0; i < parts.size(); ++i)
    {
        unsigned id = 0;
        unsigned state = 0;
        if (std::sscanf(parts[i].c_str(), "%u,%u", &id, &state) != 2)
            return false;
        states[i] = NFCItemState{id, state};
    }
    NFCItemState* array = states.data();
    m_host->SetItemStates(&array, static_cast<int>(states.size()));
    return true;
}

void GcNFC::OnUpdateTimer(GTimer* timer)
{
    // Once per run.
    timer->Stop();
    if (!m_host)
        return;
    bool due = false;
    const std::unique_ptr<GIniFile> install(OpenInstallCfg());
    // A file that cannot be read makes no update due.
    GFileName installFile = GetProgramFolder();
    installFile.AppendSeparator();
    installFile += "Install.cfg";
    // With a last update at 1000000 the first due second is 1604801, as the difference must exceed
    // 604800. A missing entry reads as 0, which makes the update due by the system's clock.
    if (install && std::ifstream(installFile.GetData()).is_open())
        due = m_now() - install->ReadInt("NFC", "LastOnlineUpdate", 0) > kUpdatePeriod;
    m_host->RequestUpdate(due);
}

void GcNFC::OnStatusChanged(uint8_t* flags)
{
    if (!flags)
        return;
    const uint8_t status = *flags;
    if (status & kAskedFromNewsCentre)
    {
        const bool updated = (status & kSynchronised) && (status & kNewItems);
        ShowMessageBox(LoadRStrGString(updated ? 50395 : 50396), MsgButtonsOk, MsgIconWarning, false,
                       GString());
    }
    // The time is stored whether or not the user asked, so a manual update also puts off the next
    // timed one.
    if (status & kSynchronised)
        if (const std::unique_ptr<GIniFile> install(OpenInstallCfg()); install)
            install->WriteInt("NFC", "LastOnlineUpdate", static_cast<int>(m_now()));
}

void GcNFC::OnMessage(NFCHostMessage* message)
{
    if (!message)
        return;
    switch (message->kind)
    {
    case 1:
        // The feed comes from outside: only a web address is opened, never a program or a file.
        OpenWebAddress(GString(message->text));
        break;
    case 3:
        if (m_listener)
            m_listener->OnShowHelp();
        break;
    case 4:
        if (m_host)
            m_host->RequestUpdate(true);
        break;
    default:
        break;
    }
}

void GcNFC::OnIndicatorText(const char*, int*) {}

void GcNFC::CopyPath(char* field, int fieldSize, const GString& path)
{
    if (!field || fieldSize <= 0)
        return;
    const size_t total = static_cast<size_t>(std::max(path.GetLength(), 0));
    // One byte is kept for the closing zero. With fieldSize 5 and the six bytes of "abc", C3 A9
    // and "d", length starts at 4; byte 4 is A9, a continuation byte, so length drops to 3, where
    // C3 ends the loop and "abc" is copied.
    size_t length = std::min(total, static_cast<size_t>(fieldSize - 1));
    // A cut inside a character would leave half of it: the cut moves back to its first byte.
    if (length < total)
        while (length > 0 && (static_cast<unsigned char>(path.GetData()[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(field, path.GetData(), length);
    field[length] = '\0';
}

void GcNFC::OnQueryPaths(NFCHostPaths* paths)
{
    if (!paths)
        return;
    const GFileName userData = GetUserDataFolder();
    CopyPath(paths->paths[0], NFCHostPaths::kPathLength, GString());
    CopyPath(paths->paths[1], NFCHostPaths::kPathLength, GString());
    CopyPath(paths->paths[2], NFCHostPaths::kPathLength, userData);
    CopyPath(paths->paths[3], NFCHostPaths::kPathLength, userData);
}

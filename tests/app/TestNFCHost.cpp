// A news-feed host library for the tests: it records what the program hands it and answers as
// the test tells it to.
#include "TestNFCHostRecord.h"

#include <algorithm>

namespace
{

// The host object and the three exported functions all work on this one record, so what the test
// steers here decides the next answer, and what was recorded can still be read after DeleteNFCHost
// has deleted the host. The counters and the call list only grow in this library.
TestNFCHostRecord g_record;

class TestHost : public INFCHost
{
  public:
    int Initialize(const NFCHostInitParams* p) override
    {
        g_record.calls.push_back("Initialize");
        // A call without parameters is still listed in calls, but it is answered with 1 before
        // initialized is set.
        if (!p)
            return 1;
        g_record.initialized = true;
        g_record.words[0] = reinterpret_cast<uintptr_t>(p->parent);
        const char* texts[5] = {p->feedUrl, p->bitmapFolder, p->dialogFile, p->controlFile, p->installDate};
        for (int i = 0; i < 5; ++i)
        {
            // The five texts take words 1 to 5, between the parent in word 0 and reserved1 in word
            // 6. The address shows which pointer was passed; the copy beside it stays readable
            // once the caller has released the text.
            g_record.words[i + 1] = reinterpret_cast<uintptr_t>(texts[i]);
            g_record.texts[i] = texts[i] ? texts[i] : "(null)";
        }
        g_record.words[6] = p->reserved1;
        g_record.words[7] = p->flags;
        g_record.words[8] = p->reserved2;
        return g_record.initializeResult;
    }
    int Shutdown() override
    {
        g_record.calls.push_back("Shutdown");
        return 0;
    }
    HWND GetWindowHandle() override { return nullptr; }
    void EnableUpdates(bool) override {}
    bool RequestUpdate(bool due) override
    {
        g_record.updateRequests.push_back(due);
        return true;
    }
    bool IsUpdateDue() override { return false; }
    void RefreshNewsIndicator() override {}
    uint32_t GetFlags() override { return 0; }
    int ForwardToNewsView(int) override { return 0; }
    int GetItemStates(NFCItemState** states) override
    {
        // The states are copied into a member because the caller gets a bare pointer to them. It
        // stays good after the return, until the next call here or the deletion of the host, even
        // if the test changes statesToReport meanwhile.
        m_reported = g_record.statesToReport;
        *states = m_reported.empty() ? nullptr : m_reported.data();
        return static_cast<int>(m_reported.size());
    }
    void SetItemStates(NFCItemState** states, int count) override
    {
        ++g_record.setStatesCalls;
        // Such a call is counted above, but the states of the last proper call are kept.
        if (!states || count < 1)
            return;
        g_record.statesSet.assign(*states, *states + count);
    }
    bool PreTranslateMessage(void*) override { return false; }
    int GetNewItemCount() override { return 0; }
    bool ShowNewsPopUp() override
    {
        ++g_record.popUps;
        return true;
    }
    bool HasPendingNews() override { return false; }
    bool AddListener(INFCHostListener* listener) override
    {
        g_record.calls.push_back("AddListener");
        // A refused listener is not kept, so a listener in the record is one that was accepted.
        if (g_record.addListenerResult)
            g_record.listener = listener;
        return g_record.addListenerResult;
    }
    bool RemoveListener(INFCHostListener* listener) override
    {
        g_record.calls.push_back("RemoveListener");
        // Removing a listener other than the recorded one leaves the record as it is; the answer
        // is true either way.
        if (g_record.listener == listener)
            g_record.listener = nullptr;
        return true;
    }

  private:
    std::vector<NFCItemState> m_reported;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int InstantiateNFCHost(INFCHost** host)
{
    // A steered failure makes no host: the caller gets a null pointer together with the code.
    if (g_record.instantiateResult != 0)
    {
        *host = nullptr;
        return g_record.instantiateResult;
    }
    *host = new TestHost();
    g_record.host = *host;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int DeleteNFCHost(INFCHost** host)
{
    g_record.calls.push_back("Delete");
    // The pointer is cleared after the deletion, so a second call with the same variable only adds
    // another "Delete" to the list.
    if (host && *host)
    {
        delete *host;
        *host = nullptr;
    }
    g_record.host = nullptr;
    return 0;
}

extern "C" __attribute__((visibility("default"))) TestNFCHostRecord* TestNFCHostRecordOf()
{
    return &g_record;
}

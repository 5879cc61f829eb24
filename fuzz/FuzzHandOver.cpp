// A libFuzzer target for the records of the single-instance hand-over: what another instance sends
// in a WM_COPYDATA message reaches the main window's receiver. The first input byte is the
// message's code (its dwData), the rest the record.
//
// Beyond what the sanitizers catch, findings are: a request taken from a record of the wrong size,
// a text longer than its field or holding a zero byte, an editor rectangle that is not normalised,
// a request that does not make a record reading back as itself, and a taken request that the
// receiver does not hand on unchanged.
#include "FuzzSupport.h"
#include "HandOverReceiver.h"

#include <cstring>
#include <vector>

namespace
{
class Target : public HandOverTarget
{
  public:
    bool IsHandOverBlocked() override { return false; }
    void HandleHandOverRequest(const HandOverRequest& request) override { handled.push_back(request); }
    std::vector<HandOverRequest> handled;
};

bool Same(const HandOverRequest& a, const HandOverRequest& b)
{
    return a.code == b.code && a.file == b.file && a.secondFile == b.secondFile && a.layout == b.layout &&
           a.last == b.last && a.page == b.page && a.mode == b.mode && a.editorWindow == b.editorWindow &&
           a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void CheckText(const GString& text, unsigned field)
{
    if (text.GetLength() < 0 || unsigned(text.GetLength()) > field - 1)
        fuzz::Finding("a text of %d bytes from a field of %u", text.GetLength(), field);
    if (std::memchr(text.GetData(), 0, size_t(text.GetLength())))
        fuzz::Finding("a text holding a zero byte");
}

unsigned RecordSize(unsigned code)
{
    switch (code)
    {
    case kHandOverOpen:
    case kHandOverPrintLayout:
    case kHandOverAssistant:
    case kHandOverSkinEditor:
        return kHandOverFileRecord;
    case kHandOverDvdLayout:
        return kHandOverDvdLayoutRecord;
    case kHandOverDvdLayoutBackground:
        return kHandOverBackgroundRecord;
    case kHandOverTemplateEditor:
        return kHandOverTemplateRecord;
    case kHandOverVantorOpen:
    case kHandOverVantorStart:
        return kHandOverVantorRecord;
    default:
        return 0;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The receiver gets a copy of exactly the record's bytes, as the platform hands it over.
    std::vector<unsigned char> record(data + 1, data + size);
    COPYDATASTRUCT cds{};
    cds.dwData = data[0];
    cds.cbData = DWORD(record.size());
    cds.lpData = record.empty() ? nullptr : record.data();

    Target target;
    HandOverReceiver receiver(target);
    const bool taken = receiver.OnCopyData(nullptr, reinterpret_cast<LPARAM>(&cds)) == TRUE;
    const std::optional<HandOverRequest> request =
        HandOverRequest::FromRecord(cds.dwData, cds.lpData, cds.cbData);
    if (taken != request.has_value())
        fuzz::Finding("the receiver and the record reader disagree");
    if (!request)
        return 0;
    if (record.size() != RecordSize(request->code))
        fuzz::Finding("a request of code %u taken from %zu bytes", request->code, record.size());
    CheckText(request->file, kHandOverFileField);
    CheckText(request->secondFile, kHandOverFileField);
    CheckText(request->layout, kHandOverLayoutField);
    if (request->left > request->right || request->top > request->bottom)
        fuzz::Finding("an editor rectangle that is not normalised");

    const std::optional<std::vector<unsigned char>> again = request->ToRecord();
    if (!again)
        fuzz::Finding("a request taken in does not make a record");
    const std::optional<HandOverRequest> back =
        HandOverRequest::FromRecord(request->code, again->data(), unsigned(again->size()));
    if (!back || !Same(*back, *request))
        fuzz::Finding("a request does not read back from its own record");

    receiver.Drain();
    if (target.handled.size() != 1 || !Same(target.handled[0], *request))
        fuzz::Finding("the receiver did not hand on the request it took");
    // The drain message the receiver posted to the thread's queue.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
    }
    return 0;
}

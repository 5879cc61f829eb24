/*
 * Turns a command line into hand-over requests and sends them to the running instance's window.
 * The first argument picks the option, which fixes how many arguments there must be and which
 * fields they fill. Build makes the list, and DeliverHandOverRequest sends each entry and sorts
 * the outcome into taken, refused or unanswered. IsFileArgument repeats the counts and positions
 * used in Build, so the two must change together. Paths have to be made absolute before the
 * requests are built, because the requests copy the arguments.
 */
#include "ForwardCommandLine.h"

#include "ForwardTaskCommand.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// How long a running instance may take to accept one request before the hand-over counts as failed.
constexpr UINT kSendTimeoutMs = 5000;

// One place of the field stays free: a field of 8 takes 7 characters, not 8.
bool Fits(const GString& text, unsigned field)
{
    return static_cast<unsigned>(text.GetLength()) <= field - 1;
}

// One request per argument from index first on; too long ones are left out and counted.
void PerArgument(const GStringVector& args, size_t first, unsigned code, std::vector<HandOverRequest>& out,
                 int& skipped)
{
    for (size_t i = first; i < args.size(); ++i)
    {
        if (!Fits(args[i], kHandOverFileField))
        {
            ++skipped;
            continue;
        }
        HandOverRequest r;
        r.code = code;
        r.file = args[i];
        out.push_back(r);
    }
    // The receiver shows the print layout on the flag, so it must travel even when the list's
    // own last argument was too long to go.
    if ((code == kHandOverOpen || code == kHandOverPrintLayout) && !out.empty())
        out.back().last = true;
}

// The record is built only as a test of whether the fields fit and is then dropped; sending builds
// it again.
void Single(const HandOverRequest& r, std::vector<HandOverRequest>& out, int& skipped)
{
    if (r.ToRecord())
        out.push_back(r);
    else
        ++skipped;
}

// A known option with the wrong number of arguments gives an empty list with nothing counted as
// skipped; it does not fall through to being opened as a file. The option is compared without
// regard to case.
std::vector<HandOverRequest> Build(const GStringVector& args, int& skipped)
{
    std::vector<HandOverRequest> out;
    skipped = 0;
    if (args.empty())
        return out;
    const GString option = args[0].ToLower();
    const size_t n = args.size();
    if (option == "-dvdlayoutbackground")
    {
        if (n == 4)
        {
            HandOverRequest r;
            r.code = kHandOverDvdLayoutBackground;
            r.file = args[1];
            r.secondFile = args[2];
            r.layout = args[3];
            Single(r, out, skipped);
        }
    }
    else if (option == "-dvdlayout")
    {
        if (n == 3)
        {
            HandOverRequest r;
            r.code = kHandOverDvdLayout;
            r.file = args[1];
            r.layout = args[2];
            Single(r, out, skipped);
        }
    }
    else if (option == "-assi")
    {
        if (n == 3)
        {
            HandOverRequest r;
            r.code = kHandOverAssistant;
            r.file = args[2];
            // Only the low byte is kept: "12" gives page 12, while "256" or a text without a
            // number gives 0 and thus no request.
            r.page = static_cast<unsigned char>(std::strtol(args[1].GetData(), nullptr, 10) & 0xFF);
            if (r.page != 0)
                Single(r, out, skipped);
        }
    }
    else if (option == "-skineditor")
        PerArgument(args, 1, kHandOverSkinEditor, out, skipped);
    else if (option == "-templateeditor")
    {
        if (n == 4)
        {
            // The handle is read as hexadecimal. The extra %c catches leftovers: "1A2F" converts
            // one value and passes, "1A2Fz" converts two and is rejected.
            unsigned handle = 0;
            int l = 0, t = 0, rr = 0, b = 0;
            char rest = 0;
            // Both must read completely: nothing may follow the last value.
            if (std::sscanf(args[1].GetData(), "%x%c", &handle, &rest) == 1 &&
                std::sscanf(args[2].GetData(), "%d,%d,%d,%d%c", &l, &t, &rr, &b, &rest) == 4)
            {
                HandOverRequest r;
                r.code = kHandOverTemplateEditor;
                r.file = args[3];
                r.editorWindow = handle;
                // Puts the corners in order: 300,20,100,80 becomes left 100, top 20, right 300,
                // bottom 80.
                r.left = l < rr ? l : rr;
                r.right = l < rr ? rr : l;
                r.top = t < b ? t : b;
                r.bottom = t < b ? b : t;
                Single(r, out, skipped);
            }
        }
    }
    else if (option == "-vantoropen" || option == "-vantorstart")
    {
        const unsigned code = option == "-vantoropen" ? kHandOverVantorOpen : kHandOverVantorStart;
        // An empty result does not tell a wrong form from a file name that is too long, so the
        // next branch checks the form again and counts only the latter.
        if (std::optional<HandOverRequest> r = BuildTaskCommand(args, code))
            out.push_back(*r);
        else if (n == 2 || (n == 4 && args[1].ToLower() == "-task"))
            ++skipped; // the right form, but the file name does not fit
    }
    else if (option == "-p")
        PerArgument(args, 1, kHandOverPrintLayout, out, skipped);
    else
        PerArgument(args, 0, kHandOverOpen, out, skipped);
    return out;
}

// Which arguments name files, by the option table.
bool IsFileArgument(const GStringVector& args, size_t i)
{
    // Reads the first argument, so the list must not be empty.
    const GString option = args[0].ToLower();
    const size_t n = args.size();
    if (option == "-dvdlayoutbackground")
        return n == 4 && (i == 1 || i == 2);
    if (option == "-dvdlayout")
        return n == 3 && i == 1;
    if (option == "-assi")
        return n == 3 && i == 2;
    if (option == "-templateeditor")
        return n == 4 && i == 3;
    if (option == "-vantoropen" || option == "-vantorstart")
        return (n == 2 && i == 1) || (n == 4 && i == 3 && args[1].ToLower() == "-task");
    if (option == "-skineditor" || option == "-p")
        return i >= 1;
    // Without a known option even the first argument is a file.
    return true;
}

} // namespace

std::vector<HandOverRequest> BuildHandOverRequests(const GStringVector& args, int* skipped)
{
    int left = 0;
    // Counted in a local variable first, so that callers may pass no counter.
    std::vector<HandOverRequest> requests = Build(args, left);
    if (skipped)
        *skipped = left;
    return requests;
}

HandOverDelivery DeliverHandOverRequest(HWND window, const HandOverRequest& request)
{
    // Checked before the window: a request that does not fit is refused even when there is no
    // window, and so never lands among the unanswered ones to be sent again.
    std::optional<std::vector<unsigned char>> record = request.ToRecord();
    if (!record)
        return HandOverDelivery::Refused;
    if (!window)
        return HandOverDelivery::Unanswered;
    COPYDATASTRUCT cds;
    cds.dwData = request.code;
    cds.cbData = static_cast<DWORD>(record->size());
    // Points into the record, which must live until the send has returned.
    cds.lpData = record->data();
    const LPARAM lParam = reinterpret_cast<LPARAM>(&cds);
    // A window of this very thread is called directly, without a time limit; the limit below is
    // for windows of other threads.
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        return SendMessageA(window, WM_COPYDATA, 0, lParam) != 0 ? HandOverDelivery::Taken
                                                                 : HandOverDelivery::Refused;
    DWORD_PTR result = 0;
    // Cleared so that an error left by an earlier call is not taken for the reason of this
    // failure.
    SetLastError(0);
    if (!SendMessageTimeoutA(window, WM_COPYDATA, 0, lParam, SMTO_NORMAL, kSendTimeoutMs, &result))
    {
        // Another user's process, or a request the platform cannot carry, stays refused however
        // often it is sent; anything else may go through to the instance that answers next.
        const DWORD error = GetLastError();
        return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_PARAMETER
                   ? HandOverDelivery::Refused
                   : HandOverDelivery::Unanswered;
    }
    // The message arrived, so a zero here is the window's own no.
    return result != 0 ? HandOverDelivery::Taken : HandOverDelivery::Refused;
}

bool SendHandOverRequest(HWND window, const HandOverRequest& request)
{
    return DeliverHandOverRequest(window, request) == HandOverDelivery::Taken;
}

// A failure does not stop the loop. With one request taken, one refused and one unanswered, sent
// is 1, failed is 2, and unanswered holds just the last one.
HandOverResult SendHandOverRequests(HWND window, const std::vector<HandOverRequest>& requests)
{
    HandOverResult result;
    for (const HandOverRequest& r : requests)
    {
        switch (DeliverHandOverRequest(window, r))
        {
        case HandOverDelivery::Taken:
            ++result.sent;
            break;
        case HandOverDelivery::Unanswered:
            result.unanswered.push_back(r);
            ++result.failed;
            break;
        case HandOverDelivery::Refused:
            ++result.failed;
            break;
        }
    }
    return result;
}

HandOverResult ForwardCommandLine(HWND window, const GStringVector& args)
{
    if (!window || args.empty())
        return HandOverResult();
    int skipped = 0;
    const std::vector<HandOverRequest> requests = BuildHandOverRequests(args, &skipped);
    HandOverResult result = SendHandOverRequests(window, requests);
    // Added afterwards, as the sending only sees the requests that were built.
    result.skipped = skipped;
    return result;
}

// With the folder "/home/me", "a.png" becomes "/home/me/a.png"; a path that starts with "/" stays.
// Rewriting the first argument does not change how the later ones are judged: it happens only when
// that argument is no option, and with a "/" in it, it cannot match one afterwards.
void MakeFileArgumentsAbsolute(GStringVector& args, const GString& currentFolder)
{
    for (size_t i = 0; i < args.size(); ++i)
        if (!args[i].IsEmpty() && args[i][0] != '/' && IsFileArgument(args, i))
            args[i] = currentFolder + "/" + args[i];
}

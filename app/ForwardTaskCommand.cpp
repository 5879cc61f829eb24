/*
 * Turns the arguments of one option into a HandOverRequest and sends it only when it could be
 * built, so a wrong form never reaches the window.
 */
#include "ForwardTaskCommand.h"

#include "ForwardCommandLine.h"

std::optional<HandOverRequest> BuildTaskCommand(const GStringVector& args, unsigned code)
{
    HandOverRequest r;
    r.code = code;
    if (args.size() == 2)
        r.file = args[1];
    else if ((args.size() == 3 || args.size() == 4) && args[1].ToLower() == "-task")
    {
        if (args.size() == 4)
            r.file = args[3];
        // A task name not listed here leaves mode and page at 0 and still gives a request.
        const GString task = args[2].ToLower();
        if (task == "quickopt")
            r.mode = 1;
        else if (task == "detailededit")
            r.mode = 2;
        else if (task == "alienation")
            r.mode = 3;
        else if (task == "redeyes")
            r.page = 9;
    }
    else
        return std::nullopt;
    // ToRecord serves only as a check here: it fails on an unknown code or a file name of 260
    // bytes or more.
    if (!r.ToRecord())
        return std::nullopt;
    return r;
}

bool ForwardTaskCommand(HWND window, const GStringVector& args, unsigned code)
{
    const std::optional<HandOverRequest> r = BuildTaskCommand(args, code);
    return r && SendHandOverRequest(window, *r);
}

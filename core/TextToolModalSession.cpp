/*
 * Runs the text tool's confirmation: Start shows the buttons, and Finish hides them and turns the
 * typed text into an action already carried out.
 */
#include "TextToolModalSession.h"

#include "Core.h"
#include "CoreHost.h"
#include "RStr.h"
#include "ToolService.h"

TextToolModalSession::TextToolModalSession(BV::Picture* picture)
    : ToolModalSession(picture, LoadRStrGString(50365))
{
}

bool TextToolModalSession::Start()
{
    g_coreHost.ShowOkCancel(this, LoadRStrGString(50350), LoadRStrGString(50352));
    return true;
}

PictureAction* TextToolModalSession::Finish(bool commit, bool)
{
    g_coreHost.HideOkCancel(this);
    ToolService* tools = Core::GetToolModeSrv();
    PictureAction* action = tools ? tools->CommitText(commit) : nullptr;
    // Toggle runs only after Prepare succeeded; if either fails, the action is deleted here and
    // the caller gets none.
    if (action && (!action->Prepare() || !action->Toggle()))
    {
        delete action;
        action = nullptr;
    }
    return action;
}

bool TextToolModalSession::DisablesCommand(BV::CommandID command) const
{
    // The base rule leaves 130 usable but already blocks 129.
    return command == 130 || ToolModalSession::DisablesCommand(command);
}

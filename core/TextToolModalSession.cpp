#include "TextToolModalSession.h"

#include "Core.h"
#include "RStr.h"
#include "TMainForm.h"
#include "TextToolMode.h"
#include "ToolModeSrv.h"
#include "ToolParamsTb.h"

TextToolModalSession::TextToolModalSession(BV::Picture* picture)
    : ToolModalSession(picture, LoadRStrGString(50365))
{
}

bool TextToolModalSession::Start()
{
    if (MainForm && MainForm->GetToolParamsTb())
        MainForm->GetToolParamsTb()->ShowOkCancel(LoadRStrGString(50350), LoadRStrGString(50352));
    return true;
}

PictureAction* TextToolModalSession::Finish(bool commit, bool)
{
    if (MainForm && MainForm->GetToolParamsTb())
        MainForm->GetToolParamsTb()->HideOkCancel();
    ToolModeSrv* tools = Core::GetToolModeSrv();
    TextToolMode* textTool = tools ? dynamic_cast<TextToolMode*>(tools->GetMode(TextToolMode::kId)) : nullptr;
    PictureAction* action = textTool ? textTool->CommitText(commit) : nullptr;
    if (action && (!action->Prepare() || !action->Toggle()))
    {
        delete action;
        action = nullptr;
    }
    return action;
}

bool TextToolModalSession::DisablesCommand(BV::CommandID command) const
{
    return command == 130 || ToolModalSession::DisablesCommand(command);
}

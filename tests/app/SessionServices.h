// The services of the session tests that need the main window and the tool service.
#pragma once
#include "PlainToolMode.h"
#include "SessionTestSupport.h"
#include "TMainForm.h"
#include "ToolModeSrv.h"
#include "ToolParamsTb.h"

namespace sessiontest
{

// The services the sessions reach: the session service with the main window's default session,
// the effect registry, the tool service with a few tools, the main window with its
// tool-parameter bar. Everything is put back when the object goes.
class Services
{
  public:
    Services()
    {
        UsePixelMemory();
        Core::SetSessionSrv(&sessions);
        Core::SetEffectSrv(&effects);
        Core::SetToolModeSrv(&tools);
        mainForm.SetToolParamsTb(&toolParams);
        // As after the start-up: the window refreshes its controls from the sessions.
        mainForm.LayoutReady = true;
        MainForm = &mainForm;
        for (ToolModeId id : {1, 3, 13, 101, 104})
            tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupView));
        for (ToolModeId id : {4, 5, 6})
            tools.AddMode(new testenv::PlainToolMode(id, ToolMode::GroupSelection));
    }
    ~Services()
    {
        // Pictures go before the services, as in the program.
        mainForm.SetActivePicture(nullptr);
        pictures.clear();
        MainForm = nullptr;
        Core::SetToolModeSrv(nullptr);
        Core::SetEffectSrv(nullptr);
        while (Core::GetPushedToolMode() != 0)
            Core::PopToolMode();
    }

    // A picture with its default modal session, active in the main window.
    BV::Picture* OpenPicture(const GPoint& size)
    {
        pictures.push_back(std::make_unique<BV::Picture>(size));
        BV::Picture* picture = pictures.back().get();
        picture->PushDefaultModalSession();
        mainForm.SetActivePicture(picture);
        return picture;
    }

    BV::SessionSrv sessions;
    TestEffectSrv effects;
    ToolModeSrv tools;
    ToolParamsTb toolParams;
    TMainForm mainForm{nullptr, MainFormServices{.tools = &tools}};
    std::vector<std::unique_ptr<BV::Picture>> pictures;
};

} // namespace sessiontest

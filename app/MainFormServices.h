// The program's services that the main window and the windows it makes reach directly, handed in
// when the window is made. The program hands all of them; a test may leave out those it does not
// need.
#pragma once

class BrushSrv;
class EffectSrv;
class LoaderSrv;
class ToolModeSrv;

struct MainFormServices
{
    LoaderSrv* loader = nullptr;
    ToolModeSrv* tools = nullptr;
    EffectSrv* effects = nullptr;
    BrushSrv* brushes = nullptr;
};

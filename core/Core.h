// The application object that owns the services and the open pictures. For now it holds only
// the start-up helpers around the user's data folder and start count.
#pragma once

class EffectSrv;
namespace BV
{
class SessionSrv;
}

class Core
{
  public:
    // Makes the user data folder and copies the content folders ("albums", "brushes", "fx",
    // "gradients", "scripts") that the user does not have yet; false ends start-up.
    static bool CreateUserFolders();
    // Counts one more start in the user ini ([Statistics] "StartCount").
    static void IncrementStartCount();
    // 0 when never counted.
    static int GetStartCount();

    // The program-wide session service (null until one is set; the start-up sets it).
    static BV::SessionSrv* GetSessionSrv();
    static void SetSessionSrv(BV::SessionSrv* sessionSrv);
    // True while any picture has an effect session (a session of type 6 on the session stack).
    static bool IsEffectSessionActive();

    // The program's effect registry (null until one is set; the start-up sets it).
    static EffectSrv* GetEffectSrv();
    static void SetEffectSrv(EffectSrv* effectSrv);
};

/*
 * Connects the picture model's hooks to the core's effect and session services. The lambdas look
 * the service up on each call, so they may be installed before the services are set. While a
 * service is missing, no effect is made and session notices are dropped.
 */
#include "CorePictureHost.h"

#include "ActnBackupDeformationBaseWrapper.h"
#include "Core.h"
#include "EffectFactory.h"
#include "PictureHost.h"
#include "SessionSrv.h"

#include <new>

namespace
{

// Replaces action only after every step has succeeded; on false the caller's pointer is unchanged.
bool WrapDeformationBackup(BV::Picture* picture, PictureAction*& action)
{
    ActnBackupDeformationBaseWrapper* wrapper =
        new (std::nothrow) ActnBackupDeformationBaseWrapper(picture, action);
    if (!wrapper)
        return false;
    if (!wrapper->Prepare() || !wrapper->Toggle())
    {
        delete wrapper;
        return false;
    }
    if (!wrapper->AppendWrapped())
    {
        // The bases were given up already: they come back before the wrapper goes.
        wrapper->Toggle();
        delete wrapper;
        return false;
    }
    action = wrapper;
    return true;
}

} // namespace

void InstallCorePictureHost()
{
    g_pictureHost.isEffectSessionActive = [] { return Core::IsEffectSessionActive(); };
    g_pictureHost.createEffect = [](EffectId id) -> Effect*
    {
        EffectFactory* effects = Core::GetEffectSrv();
        // Preset -1 leaves the new effect without a selected preset.
        return effects ? effects->CreateEffect(id, true, -1) : nullptr;
    };
    g_pictureHost.sessionStarted = [](BV::Session* session)
    {
        if (BV::SessionSrv* sessions = Core::GetSessionSrv())
            sessions->AddSession(session);
    };
    g_pictureHost.sessionEnded = [](BV::Session* session)
    {
        if (BV::SessionSrv* sessions = Core::GetSessionSrv())
            sessions->RemoveSession(session);
    };
    g_pictureHost.wrapDeformationBackup = WrapDeformationBackup;
}

#include "Core.h"

#include "GIniFile.h"
#include "ProgramFolders.h"
#include "Session.h"
#include "SessionSrv.h"

#include <climits>
#include <memory>

namespace
{
const char* const kStatistics = "Statistics";
const char* const kStartCount = "StartCount";

BV::SessionSrv* s_sessionSrv = nullptr;
EffectSrv* s_effectSrv = nullptr;
} // namespace

bool Core::CreateUserFolders()
{
    const GFileName userFolder = GetUserDataFolder();
    if (!userFolder.DirExists() && !userFolder.CreateDirectories())
        return false;
    const GFileName defaultFolder = GetDefaultContentFolder();
    for (const char* name : {"albums", "brushes", "fx", "gradients", "scripts"})
        if (!EnsureUserSubfolder(defaultFolder, userFolder, name))
            return false;
    return true;
}

void Core::IncrementStartCount()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    const int count = ini->ReadInt(kStatistics, kStartCount, 0);
    // A count at the top of the range stays there rather than wrapping to negative.
    ini->WriteInt(kStatistics, kStartCount, count < INT_MAX ? count + 1 : count);
}

int Core::GetStartCount()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    return ini ? ini->ReadInt(kStatistics, kStartCount, 0) : 0;
}

BV::SessionSrv* Core::GetSessionSrv()
{
    return s_sessionSrv;
}

void Core::SetSessionSrv(BV::SessionSrv* sessionSrv)
{
    s_sessionSrv = sessionSrv;
}

bool Core::IsEffectSessionActive()
{
    return s_sessionSrv && s_sessionSrv->HasSession(BV::Session::TypeEffectModal);
}

EffectSrv* Core::GetEffectSrv()
{
    return s_effectSrv;
}

void Core::SetEffectSrv(EffectSrv* effectSrv)
{
    s_effectSrv = effectSrv;
}

/*
 * Makes the loader service and the codec bridge, and publishes the loader through Core for as long
 * as this object lives.
 */
#include "LoaderServices.h"

#include "Bridge.h"
#include "Core.h"
#include "LoaderSrv.h"
#include "ProgramFolders.h"

LoaderServices::LoaderServices()
{
    GFileName settings = GetUserDataFolder();
    settings.AppendSeparator();
    settings += "ImportExport.ini";
    m_loaderSrv = std::make_unique<LoaderSrv>(settings);
    Core::SetLoaderSrv(m_loaderSrv.get());
    bool ok = false;
    // The bridge reports its success through ok.
    m_bridge = std::make_unique<Bridge>(ok);
    m_ok = ok;
}

LoaderServices::~LoaderServices()
{
    Core::SetLoaderSrv(nullptr);
    m_bridge.reset();
    m_loaderSrv.reset();
}

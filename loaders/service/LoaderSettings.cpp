/*
 * Reads three switches from two sections of the settings, each replacing the member's earlier
 * value.
 */
#include "LoaderSettings.h"

#include "GIniFile.h"

void LoaderSettings::Read(const GIniFile& ini)
{
    applyJPX = ini.ReadBool("Dialogs", "JPX", true);
    jpxImportDescription = ini.ReadBool("Dialogs", "JPXImportDescription", true);
    readExif = ini.ReadBool("Misc", "ReadExif", true);
}

/*
 * Copies the given folder name into the service when it is constructed.
 */
#include "PresetSrv.h"

PresetSrv::PresetSrv(const GFileName& folder) : m_folder(folder) {}

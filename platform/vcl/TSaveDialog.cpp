/*
 * Supplies GetSaveFileNameA as the dialog that TOpenDialog's RunDialog step runs.
 */
#include "TSaveDialog.h"

BOOL TSaveDialog::RunDialog(OPENFILENAMEA& ofn)
{
    return GetSaveFileNameA(&ofn);
}

/*
 * Passes the base dialog its layout and the 63-character name limit.
 */
#include "TPSaveDialog.h"

TPSaveDialog::TPSaveDialog(TComponent* owner)
    : SettingsNameDialog(owner, Layout{65, 80, 137, 40, 73, 32, 120}, kMaxNameLength)
{
}

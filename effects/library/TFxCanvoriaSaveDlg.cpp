/*
 * Passes the dialog's fixed layout and the 64-character limit to SettingsNameDialog.
 */
#include "TFxCanvoriaSaveDlg.h"

TFxCanvoriaSaveDlg::TFxCanvoriaSaveDlg(TComponent* owner)
    : SettingsNameDialog(owner, Layout{40, 56, 162, 38, 75, 32, 119}, kMaxNameLength)
{
}

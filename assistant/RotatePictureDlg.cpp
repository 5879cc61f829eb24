/*
 * Registers four buttons by template name, binds them and then ties each to a command number of
 * the main window, so a click needs no handler in this class. The pointers start null and are used
 * only after BindOrThrow.
 */
#include "RotatePictureDlg.h"

#include "GcButton.h"

namespace
{
// The main window's turns: 90° left, 90° right, 180° and the free rotation dialog.
constexpr int kLeftCommand = 11, kRightCommand = 12, kHalfCommand = 13, kFreeCommand = 14;
} // namespace

RotatePictureDlg::RotatePictureDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("BtRotate90Left", BtRotate90Left);
    RequireComponent("BtRotate90Right", BtRotate90Right);
    RequireComponent("BtRotate180", BtRotate180);
    RequireComponent("BtRotateFree", BtRotateFree);
    BindOrThrow(templateName);
    BindCommandButton(BtRotate90Left, kLeftCommand);
    BindCommandButton(BtRotate90Right, kRightCommand);
    BindCommandButton(BtRotate180, kHalfCommand);
    BindCommandButton(BtRotateFree, kFreeCommand);
}

RotatePictureDlg::~RotatePictureDlg() = default;

/*
 * Sets up a task page whose two buttons are each tied to a command number; the buttons are
 * required by name, bound to the template and then given their commands.
 */
#include "MirrorPictureDlg.h"

#include "GcButton.h"

namespace
{
constexpr int kHorizontalCommand = 15, kVerticalCommand = 16;
} // namespace

MirrorPictureDlg::MirrorPictureDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("BtMirrorHorz", BtMirrorHorz);
    RequireComponent("BtMirrorVert", BtMirrorVert);
    BindOrThrow(templateName);
    BindCommandButton(BtMirrorHorz, kHorizontalCommand);
    BindCommandButton(BtMirrorVert, kVerticalCommand);
}

MirrorPictureDlg::~MirrorPictureDlg() = default;

#include "OptSharpenDlg.h"

#include "GcButton.h"
#include "GcButtonGroup.h"

namespace
{
// "Sharp" 0, 1 and 2.
constexpr int kLightCommand = 6, kMediumCommand = 7, kStrongCommand = 8;
} // namespace

OptSharpenDlg::OptSharpenDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("BtSharpLight", BtSharpLight);
    RequireComponent("BtSharpMedium", BtSharpMedium);
    RequireComponent("BtSharpStrong", BtSharpStrong);
    BindOrThrow(templateName);
    // The group belongs to its members and goes with the last of them.
    auto* group = new GcButtonGroup();
    for (GcButton* button : {BtSharpLight, BtSharpMedium, BtSharpStrong})
        button->SetGroup(group);
    // The effect starts at its strongest: shown down, nothing sent.
    BtSharpStrong->SetDown(true);
    BindCommandButton(BtSharpLight, kLightCommand);
    BindCommandButton(BtSharpMedium, kMediumCommand);
    BindCommandButton(BtSharpStrong, kStrongCommand);
}

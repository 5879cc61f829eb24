#include "ExtractObjectsDlg.h"

#include "GcButton.h"
#include "GcButtonGroup.h"

namespace
{
// The lasso freehand, and following edges.
constexpr int kFreehandCommand = 9, kEdgeCommand = 10;
} // namespace

ExtractObjectsDlg::ExtractObjectsDlg(GcContainer* parent, const char* templateName, Tutor* tutor)
    : TutorPageDlg(parent, templateName, tutor)
{
    RequireComponent("BtPolygonLasso", BtPolygonLasso);
    RequireComponent("BtMagneticLasso", BtMagneticLasso);
    BindOrThrow(templateName);
    // The group belongs to its members and goes with the last of them.
    auto* group = new GcButtonGroup();
    BtPolygonLasso->SetGroup(group);
    BtMagneticLasso->SetGroup(group);
    // The session started the lasso freehand already.
    BtPolygonLasso->SetDown(true);
    BindCommandButton(BtPolygonLasso, kFreehandCommand);
    BindCommandButton(BtMagneticLasso, kEdgeCommand);
}

ExtractObjectsDlg::~ExtractObjectsDlg() = default;

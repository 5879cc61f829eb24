#include "ToolModeTable.h"

#include "CloneToolMode.h"
#include "CropToolMode.h"
#include "DarkenToolMode.h"
#include "DecolorToolMode.h"
#include "DeformationToolMode.h"
#include "FloodFillToolMode.h"
#include "GradientToolMode.h"
#include "HorizonToolMode.h"
#include "LightenToolMode.h"
#include "PaintBrushToolMode.h"
#include "PaintPenToolMode.h"
#include "PipetteToolMode.h"
#include "PushToolMode.h"
#include "RedEyesToolMode.h"
#include "SelFormToolMode.h"
#include "SelLassoToolMode.h"
#include "SelMagicWandToolMode.h"
#include "SelPaintToolMode.h"
#include "SharpenToolMode.h"
#include "SmoothToolMode.h"
#include "TextToolMode.h"
#include "WhiteBalanceToolMode.h"
#include "ZoomToolMode.h"

namespace
{

// One line per tool mode, naming the factory of the mode's own class, in the order the tools are
// made: 3, 13, 14, 9, 15, 4, 5, 6, 7, 11, 12, 10, 8, 1, 100, 101, 102, 103, 104, 16, 200, 105,
// 106, 107, 2 (each tool takes its place there when it is built). An explicit table rather than
// registrars in each file: the linker drops object files of a static library that nothing
// references, and their registrars with them.
const ToolModeRegistration kToolModes[] = {
    {ZoomToolMode::kId, &ZoomToolMode::Create},
    {PaintBrushToolMode::kId, &PaintBrushToolMode::Create},
    {PaintPenToolMode::kId, &PaintPenToolMode::Create},
    {SelMagicWandToolMode::kId, &SelMagicWandToolMode::Create},
    {PipetteToolMode::kId, &PipetteToolMode::Create},
    {SelFormToolMode::kRectId, &SelFormToolMode::CreateRect},
    {SelFormToolMode::kEllipseId, &SelFormToolMode::CreateEllipse},
    {SelLassoToolMode::kFreehandId, &SelLassoToolMode::CreateFreehand},
    {SelLassoToolMode::kEdgeId, &SelLassoToolMode::CreateEdge},
    {TextToolMode::kId, &TextToolMode::Create},
    {GradientToolMode::kId, &GradientToolMode::Create},
    {CropToolMode::kId, &CropToolMode::Create},
    {SelPaintToolMode::kId, &SelPaintToolMode::Create},
    {DeformationToolMode::kId, &DeformationToolMode::Create},
    {FloodFillToolMode::kId, &FloodFillToolMode::Create},
    {RedEyesToolMode::kId, &RedEyesToolMode::Create},
    {SmoothToolMode::kId, &SmoothToolMode::Create},
    {SharpenToolMode::kId, &SharpenToolMode::Create},
    {CloneToolMode::kId, &CloneToolMode::Create},
    {HorizonToolMode::kId, &HorizonToolMode::Create},
    {WhiteBalanceToolMode::kId, &WhiteBalanceToolMode::Create},
    {LightenToolMode::kId, &LightenToolMode::Create},
    {DarkenToolMode::kId, &DarkenToolMode::Create},
    {DecolorToolMode::kId, &DecolorToolMode::Create},
    {PushToolMode::kId, &PushToolMode::Create},
};

} // namespace

std::span<const ToolModeRegistration> GetToolModes()
{
    return kToolModes;
}

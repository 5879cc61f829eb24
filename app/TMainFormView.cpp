// View commands, zoom steps and window fitting.
#include "TMainForm.h"

#include "GcPictureFramePanel.h"
#include "Picture.h"
#include "TPicFrame.h"

#include <algorithm>

// Filled in by view.
void TMainForm::FitPictureToWindow(TPicFrame* frame, bool forced)
{
    const BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture || !FramePanel)
        return;
    const GPoint area = FramePanel->GetSize();
    if (frame->IsRestored())
        frame->SetPosition(GPoint(0, 0));
    const GPoint size = picture->GetSize();
    const int frameWidth = frame->GetFrameWidth(false);
    const int frameHeight = frame->GetFrameHeight(false);
    if (!forced && size.x + frameWidth < area.x && size.y + frameHeight < area.y)
        frame->SetZoom(1.0, true);
    else
        frame->SetZoom(std::min(double(area.x - frameWidth) / size.x, double(area.y - frameHeight) / size.y), true);
}

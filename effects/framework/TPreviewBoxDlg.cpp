#include "TPreviewBoxDlg.h"

#include "Effect.h"

// Placeholder until the preview box exists: an empty window that keeps the copy.
TPreviewBoxDlg::TPreviewBoxDlg(TComponent* owner, TEffectParameterDlg* panel, Effect* workingCopy,
                               BV::Layer* layer)
    : ResizeSkinForm(owner), m_panel(panel), m_workingCopy(workingCopy), m_layer(layer)
{
}

TPreviewBoxDlg::~TPreviewBoxDlg()
{
    delete m_workingCopy;
}

void TPreviewBoxDlg::RequestPreview() {}

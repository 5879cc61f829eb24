/*
 * Puts the zoomable preview box behind the wizard's before/after interface. The constructor builds
 * the box, Start gives it the two maps, and ChangeTarget then rewrites the target and asks for a
 * new preview. Install registers the function that makes these views.
 */
#include "JpegWizardPreviewBox.h"

#include "GRect.h"
#include "PixMapARGB32.h"
#include "TLabel.h"
#include "TPreviewBoxEx3.h"
#include "TPreviewBoxEx3Thread.h"

#include <mutex>

namespace
{
// The wizard's box starts 1:1; showing the whole picture then picks the zoom that fits it.
constexpr int kStartZoom = 15;
} // namespace

JpegWizardPreviewBox::JpegWizardPreviewBox(TWinControl* parent, int left, int top, int width, int height,
                                           const GString& before, const GString& after)
    : m_left(left), m_top(top), m_width(width), m_height(height)
{
    m_box = new TPreviewBoxEx3(parent);
    m_box->SetParent(parent);
    m_box->SetBounds(left, top, width, height);
    m_box->SetZoom(kStartZoom);
    m_box->GetBeforeLabel()->SetCaption(before.GetData());
    m_box->GetAfterLabel()->SetCaption(after.GetData());
    // The box's third caption tells an effect's mix, which a JPEG has none of.
    m_box->GetMixLabel()->SetVisible(false);
}

JpegWizardPreviewBox::~JpegWizardPreviewBox()
{
    delete m_box;
}

void JpegWizardPreviewBox::Start(PixMapARGB32* source, PixMapARGB32* target)
{
    if (!source)
        return;
    // The area is the whole source: a map of 640 by 480 gives GRect(0, 0, 640, 480).
    m_box->StartCallbackPreview(GRect(0, 0, source->GetWidth(), source->GetHeight()), source, target, &m_env,
                                m_width, m_height, m_left, m_top);
}

void JpegWizardPreviewBox::ChangeTarget(const std::function<void()>& write)
{
    {
        // The write runs under the preview thread's mutex, so the thread does not read a
        // half-written map. The block ends the lock before the new preview is requested.
        std::lock_guard<std::mutex> lock(m_box->GetThread()->GetMutex());
        write();
    }
    m_box->RequestPreview();
}

void JpegWizardPreviewBox::Install()
{
    JpegWizardPreview::SetMaker(
        [](TWinControl* parent, int left, int top, int width, int height, const GString& before,
           const GString& after) -> std::unique_ptr<JpegWizardPreview>
        { return std::make_unique<JpegWizardPreviewBox>(parent, left, top, width, height, before, after); });
}

/*
 * Lets the user tune JPEG quality, progressive coding and EXIF keeping while watching the outcome.
 * Each control's handler stores its setting and restarts a short timer, whose tick runs Compress
 * and then FillTexts. Compress sends the source pixels through JPEG into a separate target pixmap,
 * which the view shows beside the source, and keeps the byte count from which the size, ratio and
 * download texts are worked out. The loader's options and the picture's EXIF block change only in
 * OkClicked.
 */
#include "TJPEGWizard.h"

#include "ExifTags.h"
#include "GImageLoaderJPG.h"
#include "GParamSet.h"
#include "GcButton.h"
#include "JpegMemory.h"
#include "JpegWizardPreview.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TGroupBox.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TStaticText.h"
#include "TTimer.h"
#include "TTrackBar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int kTextOk = 49860;
constexpr int kTextCancel = 49185;
// The wait after the last change before compressing, so that dragging the slider does not start a
// pass at each step.
constexpr unsigned kDelayMs = 150;
constexpr int kPreviewWidth = 409;
constexpr int kPreviewHeight = 233;
constexpr int kDownloadTexts[4] = {49159, 49160, 49161, 49162};
// Line speeds in bits per second, in the same order as kDownloadTexts: DownloadText uses one index
// for both.
constexpr float kDownloadBits[4] = {56000.0f, 64000.0f, 128000.0f, 384000.0f};

void AddLabel(TWinControl* parent, TComponent* owner, int left, int top, int textId)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(LoadRStrGString(textId).GetData());
}

TCheckBox* AddCheckBox(TWinControl* parent, TComponent* owner, int left, int top, int width, int textId)
{
    auto* box = new TCheckBox(owner);
    box->SetParent(parent);
    box->SetBounds(left, top, width, 17);
    box->SetCaption(LoadRStrGString(textId).GetData());
    return box;
}

TStaticText* AddOutput(TWinControl* parent, TComponent* owner, int left, int top, int width)
{
    auto* text = new TStaticText(owner);
    text->SetParent(parent);
    text->SetAutoSize(false);
    text->SetBounds(left, top, width, 17);
    text->SetSunken(true);
    return text;
}

// The format must take exactly one floating-point value; a result over 255 characters is cut.
GString Format(const GString& format, double a)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format.GetData(), a);
    return GString(buffer);
}

// The program's texts with "\t" written as two characters: the tab they stand for.
GString Tabs(GString text)
{
    std::string out;
    for (const char* p = text.GetData(); *p; ++p)
    {
        // Both characters are consumed for one tab. A backslash before anything else is copied as
        // it is, also at the end of the text, where p[1] is the terminator.
        if (p[0] == '\\' && p[1] == 't')
        {
            out += '\t';
            ++p;
        }
        else
            out += *p;
    }
    return GString(out.c_str());
}

} // namespace

TJPEGWizard::TJPEGWizard(TComponent* owner, BV::Picture* picture, LoaderSrv* loaderSrv)
    : DialogSkinForm(owner), m_picture(picture), m_loaderSrv(loaderSrv)
{
    // The controls and the timer must exist before the settings are put into them below.
    BuildForm();
    if (m_loaderSrv)
        if (const GParamSet* options = m_loaderSrv->GetEncodeOptions(ImageFormatJPG))
        {
            options->GetInt("Quality", m_quality);
            options->GetBool("Progressive", m_progressive);
            options->GetBool("HoldExif", m_keepExif);
        }
    // Stored options may hold any number; the slider and the edit take 1 to 100.
    m_quality = std::clamp(m_quality, 1, 100);
    if (m_picture && m_picture->GetLayer(0))
        m_source = m_picture->GetLayer(0)->GetPixels();
    // Compress writes into this clone, so the picture's own pixels stay untouched and both pixmaps
    // have the same size.
    if (m_source)
        m_target.reset(PixMapARGB32::Clone(*m_source));
    // The view is optional: without a maker m_view stays empty and Compress writes the target
    // directly.
    if (m_source && m_target)
        if (const JpegWizardPreview::Maker& make = JpegWizardPreview::GetMaker())
        {
            m_view = make(this, 0, 0, kPreviewWidth, kPreviewHeight, LoadRStrGString(49875),
                          LoadRStrGString(49642));
            if (m_view)
                m_view->Start(m_source, m_target.get());
        }

    QualityBar->SetPosition(m_quality);
    m_qualityEdit->SetPosition(QualityBar->GetPosition());
    ProgressiveBox->SetChecked(m_progressive);
    ExifBox->SetChecked(m_keepExif);
    // Setting the controls is no change of the user's.
    m_timer->SetEnabled(false);
    Compress();
    // The figures of the first compression show at once, not only after a change.
    FillTexts();
}

TJPEGWizard::~TJPEGWizard()
{
    // The view reads the target: it goes first.
    m_view.reset();
    OkButton.reset();
    CancelButton.reset();
    // Holds a block only when no OK handed it to the picture; otherwise it is null and nothing is
    // freed. It comes from malloc in Compress, hence free.
    std::free(m_exifBlock);
}

void TJPEGWizard::BuildForm()
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(409);
    SetClientHeight(520);
    PlaceOverMainWindow();
    SetCaption((GString(LoadRStrGString(49522).GetData()) + "...").GetData());

    m_timer = new TTimer(this);
    m_timer->SetEnabled(false);
    m_timer->SetInterval(kDelayMs);
    m_timer->OnTimer = [this](TObject* sender) { TimerTick(sender); };

    auto* group = new TGroupBox(this);
    group->SetName("GroupBox");
    group->SetParent(this);
    group->SetBounds(4, 236, 401, 109);
    group->SetCaption(LoadRStrGString(49643).GetData());
    AddLabel(group, this, 16, 16, 49171);
    AddLabel(group, this, 8, 56, 50246);
    AddLabel(group, this, 160, 16, 50247);
    AddLabel(group, this, 160, 56, 50248);
    QualityBar = new TTrackBar(this);
    QualityBar->SetParent(group);
    QualityBar->SetBounds(24, 32, 241, 25);
    QualityBar->SetMin(1);
    QualityBar->SetMax(100);
    QualityBar->SetFrequency(5);
    QualityBar->SetTickMarks(tmBottomRight);
    // Attached after the range is set, so that no change reported by SetMin or SetMax reaches
    // QualityBarChange, which uses m_qualityEdit before it is created.
    QualityBar->OnChange = [this](TObject* sender) { QualityBarChange(sender); };
    m_qualityEdit = new TIntEdit(this);
    m_qualityEdit->SetParent(group);
    m_qualityEdit->SetBounds(266, 32, 25, 21);
    // The same range as the slider's, as each control passes its value to the other.
    m_qualityEdit->SetMin(1);
    m_qualityEdit->SetMax(100);
    m_qualityEdit->SetTabOrder(1);
    m_qualityEdit->OnChange = [this](TObject* sender) { QualityEditChange(sender); };
    ProgressiveBox = AddCheckBox(group, this, 8, 76, 145, 49916);
    ProgressiveBox->OnClick = [this](TObject* sender) { ProgressiveBoxClick(sender); };

    ExifBox = AddCheckBox(this, this, 8, 348, 305, 50167);
    ExifBox->OnClick = [this](TObject* sender) { ExifBoxClick(sender); };

    auto* output = new TGroupBox(this);
    output->SetName("GroupBox2");
    output->SetParent(this);
    output->SetBounds(4, 368, 401, 120);
    output->SetCaption(LoadRStrGString(49249).GetData());
    OutputLabel = AddOutput(output, this, 8, 16, 347);
    OutputLabel->SetCaption(LoadRStrGString(49547).GetData());
    CompressionLabel = AddOutput(output, this, 8, 36, 347);
    CompressionLabel->SetCaption((GString(LoadRStrGString(49644).GetData()) + ":").GetData());
    DownLabel = AddOutput(output, this, 8, 56, 164);
    DownLabel->SetCaption((GString(LoadRStrGString(49388).GetData()) + ":").GetData());
    m_downLabels[0] = AddOutput(output, this, 8, 76, 164);
    m_downLabels[1] = AddOutput(output, this, 192, 76, 164);
    m_downLabels[2] = AddOutput(output, this, 8, 96, 164);
    m_downLabels[3] = AddOutput(output, this, 192, 96, 164);

    // The buttons get no owner, unlike the controls above: the unique_ptr members alone delete
    // them.
    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(113, 492, 75, 25);
    OkButton->SetCaption(LoadRStrGString(kTextOk));
    OkButton->SetOnClick(new GFunctor1_void<TJPEGWizard, GcButton*>(this, &TJPEGWizard::OkClicked));
    OkButton->Show();
    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(209, 492, 75, 25);
    CancelButton->SetCaption(LoadRStrGString(kTextCancel));
    CancelButton->SetOnClick(new GFunctor1_void<TJPEGWizard, GcButton*>(this, &TJPEGWizard::CancelClicked));
    CancelButton->Show();
}

// The index is 1-based, as in DownloadText; outside 1 to 4 the result is null.
TStaticText* TJPEGWizard::GetDownLabel(int index) const
{
    return index >= 1 && index <= 4 ? m_downLabels[index - 1] : nullptr;
}

// Switching the timer off and on restarts its countdown: changes at 0, 100 and 200 ms lead to one
// tick at about 350 ms.
void TJPEGWizard::Changed()
{
    m_timer->SetEnabled(false);
    m_timer->SetEnabled(true);
}

void TJPEGWizard::QualityBarChange(TObject*)
{
    m_quality = QualityBar->GetPosition();
    m_qualityEdit->SetPosition(m_quality);
    Changed();
}

// The number goes through the slider and is read back, so that m_quality is what the slider
// accepted.
void TJPEGWizard::QualityEditChange(TObject*)
{
    QualityBar->SetPosition(m_qualityEdit->GetPosition());
    m_quality = QualityBar->GetPosition();
    Changed();
}

void TJPEGWizard::ProgressiveBoxClick(TObject*)
{
    m_progressive = ProgressiveBox->GetChecked();
    Changed();
}

void TJPEGWizard::ExifBoxClick(TObject*)
{
    m_keepExif = ExifBox->GetChecked();
    Changed();
}

// The timer would go on ticking every 150 ms; switching it off makes a run of changes cost one
// pass. The texts come last because they read the m_size that Compress sets.
void TJPEGWizard::TimerTick(TObject*)
{
    Compress();
    m_timer->SetEnabled(false);
    FillTexts();
}

void TJPEGWizard::Compress()
{
    if (!m_source || !m_target)
        return;
    ++m_compressions;
    // The picture's own block stays as it is until OK: the round trip works on a copy.
    unsigned char* exif = nullptr;
    // m_source is only ever taken from a layer of m_picture, so the picture is not null past the
    // check above.
    const ExifTags* tags = m_picture->GetExifTags();
    if (m_keepExif && tags && tags->GetRawBlock() && tags->GetRawLength() >= 2)
    {
        exif = static_cast<unsigned char*>(std::malloc(tags->GetRawLength()));
        // When the copy cannot be allocated, exif stays null and the pass runs without the
        // metadata.
        if (exif)
            std::memcpy(exif, tags->GetRawBlock(), tags->GetRawLength());
    }
    uint32_t length = 0;
    bool done = false;
    // Works on this call's locals by reference, so ChangeTarget has to run it before returning:
    // done, length and exif are read right after.
    const auto roundTrip = [&]
    {
        done = JpegRoundTrip(m_source->GetBits(), m_target->GetBits(), uint32_t(m_source->GetWidth()),
                             uint32_t(m_source->GetHeight()), m_quality, m_progressive, length,
                             exif ? &exif : nullptr);
    };
    // The view's pass must not read the target while it is written.
    if (m_view)
        m_view->ChangeTarget(roundTrip);
    else
        roundTrip();
    // A failed pass leaves m_size and m_exifBlock from the last good one. A good pass replaces
    // both, and the block becomes null when no EXIF was passed.
    if (done)
    {
        m_size = int(length);
        std::free(m_exifBlock);
        m_exifBlock = exif;
        // The member owns the block now; without this the free below would release it too.
        exif = nullptr;
    }
    std::free(exif);
}

// The program's text must take an integer and then a floating-point value: 1536 bytes are given as
// 1536 and 1.5.
GString TJPEGWizard::OutputText(int s)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, Tabs(LoadRStrGString(49548)).GetData(), s,
                  double(float(s) / 1024.0f));
    return GString(buffer);
}

GString TJPEGWizard::CompressionText(int s, int w, int h)
{
    // Compares with three bytes per pixel: 800 x 600 pixels are 1,440,000 bytes, so a 96,000-byte
    // file shows 1/15.0. A size of 0, as before any good pass, gives 0.0 instead of a division by
    // zero.
    const float factor = s > 0 ? float(w) * float(h) * 3.0f / float(s) : 0.0f;
    return GString(LoadRStrGString(49644).GetData()) + Format(Tabs(": \\t 1/%.1f "), double(factor));
}

GString TJPEGWizard::DownloadText(int index, int s)
{
    if (index < 1 || index > 4)
        return GString();
    // Seconds to transfer s bytes: 96,000 bytes are 768,000 bits, which take 6 seconds at index 3
    // (128,000 bits per second) and 2 at index 4.
    return Format(LoadRStrGString(kDownloadTexts[index - 1]),
                  double(float(s) * 8.0f / kDownloadBits[index - 1]));
}

void TJPEGWizard::FillTexts()
{
    // Without a source the width and height count as 0, so the texts can still be filled.
    const int w = m_source ? m_source->GetWidth() : 0;
    const int h = m_source ? m_source->GetHeight() : 0;
    OutputLabel->SetCaption(OutputText(m_size).GetData());
    CompressionLabel->SetCaption(CompressionText(m_size, w, h).GetData());
    for (int i = 1; i <= 4; ++i)
        m_downLabels[i - 1]->SetCaption(DownloadText(i, m_size).GetData());
}

void TJPEGWizard::OkClicked(GcButton*)
{
    if (m_loaderSrv)
        if (GParamSet* options = m_loaderSrv->GetEncodeOptions(ImageFormatJPG))
        {
            options->SetInt("Quality", m_quality);
            options->SetBool("Progressive", m_progressive);
            options->SetBool("HoldExif", m_keepExif);
        }
    // The block rebuilt for the saved size replaces the picture's only now.
    if (m_keepExif && m_exifBlock && m_picture->GetExifTags())
    {
        m_picture->GetExifTags()->SetRawBlock(m_exifBlock);
        // The picture has taken the block over; clearing the member keeps the destructor from
        // freeing it.
        m_exifBlock = nullptr;
    }
    SetModalResult(mrOk);
}

// Nothing has to be undone: the passes worked on the clone and on a copy of the EXIF block, which
// the destructor frees.
void TJPEGWizard::CancelClicked(GcButton*)
{
    SetModalResult(mrCancel);
}

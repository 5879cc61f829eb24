/*
 * Builds the shadow dialog in code and turns its values into a shadow for the picture's current
 * object. The direction lives in two controls, an edit in degrees and a direction control in
 * hundredths of a degree, whose change handlers copy it across. A preview is a real layer in the
 * picture, tracked by m_preview, so it must come out before the next preview, on closing and on
 * destruction. OK and Cancel just set the modal result, which the close handler reads to decide
 * whether a shadow is added. Without a frame there is no picture, and the picture work is skipped.
 */
#include "TShadowDialog.h"

#include "ColorButtonGlyph.h"
#include "EffectEnvProcs.h"
#include "GcButton.h"
#include "GcNumEdit.h"
#include "MonitorGammaTable.h"
#include "Object.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "RStr.h"
#include "TBitBtn.h"
#include "TDirectionControl.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TPicFrame.h"

namespace
{

constexpr int kTitle = 49984;
constexpr int kPosition = 49908;
constexpr int kDirection = 49956;
constexpr int kDistance = 49187;
constexpr int kPixels = 50284;
constexpr int kAppearance = 49259;
constexpr int kTransparency = 50088;
constexpr int kEdgeBlur = 49931;
constexpr int kShadowColor = 49986;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;
constexpr int kPreview = 50169;

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, int x, int y, const AnsiString& caption)
{
    auto* label = new TLabel(owner);
    label->SetParent(parent);
    label->SetAutoSize(true);
    label->SetBounds(x, y, 40, 13);
    label->SetCaption(caption);
    return label;
}

// The edit has no owner component, so the returned pointer alone frees it. The range goes in
// before the value, which is then set against 0..maximum.
std::unique_ptr<GcNumEdit> MakeEdit(TWinControl* parent, int x, int y, int width, int maximum, int value)
{
    auto edit = std::make_unique<GcNumEdit>(nullptr);
    edit->SetParentWindow(parent);
    edit->SetBounds(x, y, width, 21);
    edit->SetRange(0, maximum);
    edit->SetValue(value);
    edit->Show();
    return edit;
}

} // namespace

TShadowDialog::TShadowDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(389);
    SetClientHeight(142);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(kTitle) + "...");

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(4, 0, 161, 105);
    GroupBox1->SetCaption(LoadRStr(kPosition));
    Label2 = MakeLabel(this, GroupBox1, 8, 16, LoadRStr(kDirection) + ":");
    DirEdit = MakeEdit(GroupBox1, 8, 34, 33, 359, 135);
    // Connected after MakeEdit has set 135: at this point Direction is still null, and
    // DirEditChange would write through it.
    DirEdit->SetOnChange(new GFunctor1_void<TShadowDialog, GcNumEdit*>(this, &TShadowDialog::DirEditChange));
    Label9 = MakeLabel(this, GroupBox1, 44, 38, "\xC2\xB0");
    Direction = new TDirectionControl(this, 0);
    Direction->SetParent(GroupBox1);
    Direction->SetBounds(66, 16, 39, 39);
    // 135 degrees in hundredths, matching DirEdit. It is set before OnChange is assigned, so it
    // isn't copied back to the edit.
    Direction->SetDirection(13500);
    Direction->OnChange = [this](TObject*) { DirectionChange(); };
    Label1 = MakeLabel(this, GroupBox1, 8, 72, LoadRStr(kDistance) + ":");
    DistanceEdit = MakeEdit(GroupBox1, 66, 68, 43, 100, 15);
    Label6 = MakeLabel(this, GroupBox1, 112, 72, LoadRStr(kPixels));

    GroupBox2 = new TGroupBox(this);
    GroupBox2->SetParent(this);
    GroupBox2->SetBounds(172, 0, 213, 105);
    GroupBox2->SetCaption(LoadRStr(kAppearance));
    Label3 = MakeLabel(this, GroupBox2, 8, 24, LoadRStr(kTransparency) + ":");
    TransparencyEdit = MakeEdit(GroupBox2, 118, 20, 43, 100, 25);
    Label7 = MakeLabel(this, GroupBox2, 164, 24, "%");
    Label4 = MakeLabel(this, GroupBox2, 8, 48, LoadRStr(kEdgeBlur));
    SmoothEdit = MakeEdit(GroupBox2, 118, 44, 43, 100, 12);
    Label8 = MakeLabel(this, GroupBox2, 164, 48, LoadRStr(kPixels));
    Label5 = MakeLabel(this, GroupBox2, 8, 76, LoadRStr(kShadowColor) + ":");
    ColorButton = new TBitBtn(this);
    ColorButton->SetParent(GroupBox2);
    ColorButton->SetBounds(116, 72, 29, 21);
    ColorButton->OnClick = [this](TObject*) { ColorButtonClick(); };

    auto button = [this](int x, int caption, void (TShadowDialog::*click)(GcButton*))
    {
        auto made = std::make_unique<GcButton>(nullptr);
        made->SetParentWindow(this);
        made->SetBounds(x, 112, 73, 25);
        made->SetCaption(LoadRStrGString(caption));
        made->SetOnClick(new GFunctor1_void<TShadowDialog, GcButton*>(this, click));
        made->Show();
        return made;
    };
    OkButton = button(6, kOk, &TShadowDialog::OkClick);
    CancelButton = button(86, kCancel, &TShadowDialog::CancelClick);
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);
    PreviewButton = button(310, kPreview, &TShadowDialog::PreviewClick);

    OnShow = [this](TObject*) { FormShow(); };
    OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
    DrawSwatch();
}

// If the dialog never closed, RemovePreview still asks the frame for its picture, so the frame
// must outlive the dialog in that case. The skinned controls are freed here while the form and the
// group boxes they lie in still exist.
TShadowDialog::~TShadowDialog()
{
    // A dialog that never closed must not leave its preview in the picture.
    if (!m_closed)
        RemovePreview();
    PreviewButton.reset();
    CancelButton.reset();
    OkButton.reset();
    SmoothEdit.reset();
    TransparencyEdit.reset();
    DistanceEdit.reset();
    DirEdit.reset();
}

// The frame is borrowed, not owned, and is asked for its picture again on each use.
void TShadowDialog::SetPictureWindow(TPicFrame* frame)
{
    m_frame = frame;
}

// The top byte is dropped: 0xFF112233 is kept as 0x112233.
void TShadowDialog::SetShadowColor(uint32_t color)
{
    m_color = color & 0xFFFFFF;
    DrawSwatch();
}

BV::Picture* TShadowDialog::Picture() const
{
    return m_frame ? m_frame->GetPicture() : nullptr;
}

// Hundredths to whole degrees: 13500 shows as 135.
void TShadowDialog::DirectionChange()
{
    DirEdit->SetValue(Direction->GetDirection() / 100);
}

// The way back: a typed 90 becomes 9000.
void TShadowDialog::DirEditChange(GcNumEdit* edit)
{
    Direction->SetDirection(edit->GetIntValue() * 100);
}

void TShadowDialog::ColorButtonClick()
{
    m_color = PickColorProc(m_color) & 0xFFFFFF;
    DrawSwatch();
}

// The monitor correction is applied to the swatch alone; m_color stays uncorrected, and that is
// what MakeShadow passes on.
void TShadowDialog::DrawSwatch()
{
    SetColorButtonGlyph(ColorButton, ApplyChannelTables(m_color, MonitorGammaTable.data()));
}

void TShadowDialog::FormShow()
{
    if (m_frame)
        DrawSwatch();
}

// The result is not yet in the picture: the caller has to insert it or dispose of it. The
// direction is read from the direction control, not from DirEdit.
BV::Object* TShadowDialog::MakeShadow() const
{
    BV::Picture* picture = Picture();
    if (!picture || !picture->GetCurrentObject())
        return nullptr;
    return picture->MakeShadowObject(picture->GetCurrentObject(), DistanceEdit->GetIntValue(),
                                     Direction->GetDirection() / 100, TransparencyEdit->GetIntValue(),
                                     static_cast<int>(m_color), SmoothEdit->GetIntValue());
}

// m_preview is cleared even if the frame no longer has a picture, so a second call does nothing.
void TShadowDialog::RemovePreview()
{
    if (!m_preview)
        return;
    if (BV::Picture* picture = Picture())
        picture->RemoveLayer(m_preview, true);
    m_preview = nullptr;
}

void TShadowDialog::RepaintWindow()
{
    if (!m_frame)
        return;
    m_frame->InvalidateAll();
    m_frame->Update();
}

void TShadowDialog::PreviewClick(GcButton*)
{
    BV::Picture* picture = Picture();
    if (!picture || !picture->GetCurrentObject())
        return;
    // The old preview goes first, so that previews don't pile up and the index below is taken from
    // the layers without it.
    RemovePreview();
    m_preview = MakeShadow();
    if (m_preview && !picture->InsertLayer(m_preview, picture->IndexOfLayer(picture->GetCurrentObject())))
    {
        // A refused layer still belongs to the dialog, so it is deleted, and the pointer cleared
        // so RemovePreview won't use it.
        delete m_preview;
        m_preview = nullptr;
    }
    // Needed even if no new shadow was made, because the old preview may just have gone.
    RepaintWindow();
}

void TShadowDialog::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TShadowDialog::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

// Does its work once. Setting m_closed also tells the destructor that the preview has been dealt
// with.
void TShadowDialog::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // The preview may be older than the values shown: it only ever served to look, and OK adds a
    // shadow of what the dialog shows now.
    RemovePreview();
    BV::Picture* picture = Picture();
    if (GetModalResult() == mrOk && picture && picture->GetCurrentObject())
    {
        // The index is looked up after the preview was removed, so the layer order is the one the
        // user had.
        if (BV::Object* shadow = MakeShadow())
            PictureCommands::AddShadow(*picture, shadow, picture->IndexOfLayer(picture->GetCurrentObject()));
    }
    RepaintWindow();
}

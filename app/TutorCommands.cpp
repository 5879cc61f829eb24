#include "TutorCommands.h"

#include "EffectCommands.h"
#include "PictureMenuCommands.h"
#include "TMainForm.h"

#include "Brush.h"
#include "BrushSrv.h"
#include "Core.h"
#include "Effect.h"
#include "EffectModalSession.h"
#include "GParamSet.h"
#include "Layer.h"
#include "ModalSession.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "SelLassoToolMode.h"
#include "SessionSrv.h"
#include "TMenuItem.h"
#include "TPicFrame.h"
#include "ToolModeSrv.h"
#include "Tutor.h"
#include "TutorMenuSession.h"
#include "TutorPageModalSession.h"

#include <memory>
#include <new>
#include <vector>

namespace
{

struct TaskRow
{
    unsigned char category;
    unsigned char page;
};

// Tasks 1 to 20.
constexpr TaskRow kTasks[] = {
    {2, 0}, {1, 7}, {1, 8},  {2, 6},  {3, 11}, {3, 12}, {3, 9},  {2, 5},  {1, 1},  {1, 4},
    {1, 3}, {0, 2}, {0, 10}, {0, 13}, {0, 14}, {0, 15}, {0, 16}, {0, 17}, {0, 18}, {0, 19},
};

// The brush commands hand over brushes 3 to 6 of the brush set.
constexpr int kFirstPageBrush = 3;

// The keys of the parameter commands 0 to 27; the first three set three keys at once.
const char* const kParamKeys[][3] = {
    {"LowRed", "LowGreen", "LowBlue"},
    {"MedRed", "MedGreen", "MedBlue"},
    {"HighRed", "HighGreen", "HighBlue"},
    {"Brightness"},
    {"Contrast"},
    {"Gamma"},
    {"Red"},
    {"Green"},
    {"Blue"},
    {"Radius"},
    {"Threshold"},
    {"PaperRelief"},
    {"BrushDensity"},
    {"MinSize"},
    {"MaxSize"},
    {"MinOrient"},
    {"MaxOrient"},
    {"ColorHVar"},
    {"ColorSVar"},
    {"ColorBVar"},
    {"Distance"},
    {"Direction"},
    {"Inclination"},
    {"EnvLight"},
    {"Depth"},
    {"Glanz"},
    {"Smooth"},
    {"Metal"},
};
constexpr int kGammaCommand = 5;

// The effect of the active picture's current layer; none without one.
Effect* CurrentEffect(BV::Picture* picture)
{
    BV::Layer* layer = picture ? picture->GetCurrentLayer() : nullptr;
    return layer ? layer->GetEffect() : nullptr;
}

// The effect's parameters with the integer key set to the value, taken back and told.
void SetIntParam(Effect& effect, const char* key, int value)
{
    GParamSet params;
    effect.SaveParamsToSet(params);
    params.SetInt(key, value);
    effect.LoadParamsFromSet(params);
    effect.NotifyParamsChanged();
}

} // namespace

TutorCommands::TutorCommands(TMainForm& form) : m_form(form) {}

TutorCommands::~TutorCommands() = default;

unsigned char TutorCommands::TutorCategoryForTask(int task)
{
    return task >= 1 && task <= 20 ? kTasks[task - 1].category : 0;
}

unsigned char TutorCommands::TutorPageForTask(int task)
{
    return task >= 1 && task <= 20 ? kTasks[task - 1].page : 0;
}

void TutorCommands::StartTutorTask(int task)
{
    const unsigned char category = TutorCategoryForTask(task);
    if (category != 0 && m_form.TutorPanel)
        m_form.TutorPanel->SetMenuGroup(category);
    StartTutorPage(TutorPageForTask(task));
}

bool TutorCommands::StartTutorPage(unsigned char page)
{
    BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (!sessions)
        return false;
    if (!sessions->HasSession(BV::Session::TypeTutorMenu))
    {
        std::unique_ptr<BV::TutorMenuSession> menu(new (std::nothrow) BV::TutorMenuSession());
        if (!menu || !sessions->StartSession(menu.get()))
            return false;
        // The session service owns it now.
        menu.release();
    }
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture || page == 0)
        return true;
    // One page at a time: the panel shows one.
    if (FindTutorPagePicture())
        return false;
    // The page works on its picture's window, shown as large as the picture area allows.
    if (TPicFrame* frame = m_form.GetActiveFrame())
        frame->Maximize();
    if (!picture->PushModalSession(new (std::nothrow)
                                       TutorPageModalSession(picture, page, m_form.TutorPanel)))
        return false;
    // A page whose dialog could not be built would leave its session running with nothing to end
    // it: it is taken back at once, the picture read back from its snapshot.
    if (!m_form.TutorPanel || m_form.TutorPanel->GetPage() != page)
    {
        PopTutorPagesOf(*picture, false);
        return false;
    }
    // The isolating page's lasso starts freehand, whatever the user last chose for it.
    if (page == 6)
        TutorControlCommand(9);
    if (picture->GetTopModalSession() &&
        picture->GetTopModalSession()->GetType() == BV::Session::TypeEffectModal)
        m_form.Effects().PrepareQuickPreview();
    return true;
}

BV::Picture* TutorCommands::FindTutorPagePicture() const
{
    BV::Picture* active = m_form.GetActivePicture();
    if (active && active->FindModalSession(BV::Session::TypeTutorPageModal))
        return active;
    const std::unique_ptr<std::vector<BV::Picture*>> pictures(m_form.GetOpenPictures());
    if (pictures)
        for (BV::Picture* picture : *pictures)
            if (picture && picture->FindModalSession(BV::Session::TypeTutorPageModal))
                return picture;
    return nullptr;
}

void TutorCommands::PopTutorPages(bool commit)
{
    // The page's own picture, also when another picture's window is the active one.
    if (BV::Picture* picture = FindTutorPagePicture())
        PopTutorPagesOf(*picture, commit);
}

void TutorCommands::CancelPageOf(BV::Picture& picture)
{
    if (picture.FindModalSession(BV::Session::TypeTutorPageModal))
        PopTutorPagesOf(picture, false);
}

void TutorCommands::PopTutorPagesOf(BV::Picture& picture, bool commit)
{
    while (const ModalSession* top = picture.GetTopModalSession())
    {
        const unsigned char type = top->GetType();
        if (type == BV::Session::TypeDefaultModal)
            break;
        // A parameter change still waiting for its undo step is part of what is applied.
        if (commit && type == BV::Session::TypeEffectModal)
            if (auto* effect = dynamic_cast<EffectModalSession*>(picture.GetTopModalSession()))
                effect->FlushParamsStep();
        if (!picture.PopModalSession(commit ? BV::Picture::PopCommit : BV::Picture::PopCancel))
            break;
        if (type == BV::Session::TypeTutorPageModal)
            break;
    }
    m_form.Effects().ReleaseQuickPreview();
}

void TutorCommands::EndTutorMenuSession()
{
    BV::SessionSrv* sessions = Core::GetSessionSrv();
    if (BV::Session* menu = sessions ? sessions->FindSession(BV::Session::TypeTutorMenu) : nullptr)
        sessions->EndSession(menu);
}

void TutorCommands::TutorControlCommand(int command)
{
    BV::Picture* picture = m_form.GetActivePicture();
    switch (command)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    {
        // A brush set without that brush changes nothing.
        const BrushSrv* brushes = m_form.GetServices().brushes;
        const size_t index = size_t(kFirstPageBrush + command);
        if (brushes && index < brushes->GetCount())
            Core::SetToolBrush(brushes->GetBrush(index).Clone().release());
        break;
    }
    case 4:
    case 5:
        RunAutoCorrection(command == 5);
        break;
    case 6:
    case 7:
    case 8:
        if (Effect* effect = CurrentEffect(picture))
            SetIntParam(*effect, "Sharp", command - 6);
        break;
    case 9:
    case 10:
    {
        ToolModeSrv* tools = m_form.GetServices().tools;
        if (auto* lasso = dynamic_cast<SelLassoToolMode*>(tools ? tools->GetCurrentMode(false) : nullptr))
            lasso->SetLiveWire(command == 10);
        break;
    }
    case 11:
        m_form.PictureMenu().Pic90LeftItemClick(nullptr);
        break;
    case 12:
        m_form.PictureMenu().Pic90RightItemClick(nullptr);
        break;
    case 13:
        m_form.PictureMenu().Pic180ItemClick(nullptr);
        break;
    case 14:
        m_form.PictureMenu().PicRotateItemClick(nullptr);
        break;
    case 15:
        m_form.PictureMenu().PicFlipHorzItemClick(nullptr);
        break;
    case 16:
        m_form.PictureMenu().PicFlipVertItemClick(nullptr);
        break;
    default:
        DebugTrace("[Tutor] Unkown tutor page control command: " + GString(command), __FILE__, __LINE__);
        break;
    }
}

void TutorCommands::RunAutoCorrection(bool colour)
{
    BV::Picture* picture = m_form.GetActivePicture();
    BV::Layer* layer = picture ? picture->GetCurrentLayer() : nullptr;
    Effect* effect = layer ? layer->GetEffect() : nullptr;
    // The page sends it only over its own effect.
    if (!effect)
        return;
    effect->ResetParams();
    effect->NotifyParamsChanged();
    // The reset's undo step renders the layer now, before the correction: made later, it would
    // render over the corrected pixels.
    auto* session = dynamic_cast<EffectModalSession*>(picture->GetTopModalSession());
    if (session && session->GetLayer() == layer)
        session->FlushParamsStep();
    const bool done = colour ? PictureCommands::AutoColor(*picture) : PictureCommands::AutoContrast(*picture);
    // The effect renders from the layer's pixels as they were when it started: it takes the
    // corrected ones, so that the next parameter change builds on the correction.
    PixMapARGB32* before = layer->GetPixels(true);
    if (done && before && layer->GetEffect() == effect)
    {
        before->Copy(*layer->GetPixels());
        layer->ApplyEffectToRect(layer->GetEffectRect());
        picture->NotifyPictureChanged(false);
    }
}

void TutorCommands::TutorSetEffectParam(int command, int value)
{
    if (command < 0 || command >= int(std::size(kParamKeys)))
        return;
    Effect* effect = CurrentEffect(m_form.GetActivePicture());
    if (!effect)
        return;
    GParamSet params;
    effect->SaveParamsToSet(params);
    if (command == kGammaCommand)
        params.SetFloat(kParamKeys[command][0], static_cast<float>(value) / 100.0f);
    else
        for (const char* key : kParamKeys[command])
            if (key)
                params.SetInt(key, value);
    effect->LoadParamsFromSet(params);
    effect->NotifyParamsChanged();
}

void TutorCommands::OnAssiMIClick(TObject* sender)
{
    if (auto* item = dynamic_cast<TMenuItem*>(sender))
        StartTutorPage(static_cast<unsigned char>(item->GetTag()));
}

void TutorCommands::OpenTutorMIClick(TObject*)
{
    StartTutorPage(0);
}

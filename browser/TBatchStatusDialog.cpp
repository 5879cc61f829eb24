/*
 * Carries out a batch job inside its own window. Showing the window calls StartBatch, which
 * prepares the destination and starts the timer; each tick passes one input to RunBatch, and the
 * tick that finds none left calls FinishBatch. Cancel and a failed start end in FinishBatch too,
 * so it is the one place where the run is closed. m_next is the index of the input being worked
 * on, m_started tells whether the destination was ready, and m_finished stops further ticks and
 * lets the window close.
 */
#include "TBatchStatusDialog.h"

#include "BatchJob.h"
#include "BatchOperations.h"
#include "DialogControls.h"
#include "EffectFactory.h"
#include "Forms.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "StdCtrls.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TProgressBar.h"
#include "TStaticText.h"
#include "TTimer.h"

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace
{

constexpr int kCaption = 50800;
constexpr int kStateOfAllFiles = 50801;
constexpr int kConvertImageNo = 50802;
constexpr int kRead = 50803;
constexpr int kFileNotFound = 49357;
constexpr int kFormatUnknown = 50804;
constexpr int kProcessImage = 50805;
constexpr int kAlreadyPresent = 50806;
constexpr int kReplaceExisting = 50807;
constexpr int kWrite = 50808;
constexpr int kErrorWhileWriting = 50809;
constexpr int kCompleted = 50810;
constexpr int kAborted = 50811;
constexpr int kOneConverted = 50812;
constexpr int kManyConverted = 50813;
constexpr int kNoTarget = 49496;
constexpr int kCannotCreate = 50814;
constexpr int kReading = 50815;
constexpr int kScale = 50015;
constexpr int kPageSize = 50007;
constexpr int kRotate = 49392;
constexpr int kMirrorVertical = 50147;
constexpr int kMirrorHorizontal = 49585;
constexpr int kOk = 49860;
constexpr int kCancel = 49185;

const char* const kIndent = "   ";

GString Text(int id)
{
    return LoadRStrGString(id);
}

// The same file, by identity: names that differ in spelling may still name one file.
bool SameFile(const GString& a, const GString& b)
{
    // The overload with an error code does not throw. A path that does not exist or cannot be
    // examined gives false, so it counts as a different file.
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(a.GetData()), std::filesystem::path(b.GetData()),
                                       error) &&
           !error;
}

} // namespace

TBatchStatusDialog::TBatchStatusDialog(TComponent* owner, GImageFormat format, LoaderSrv& loader,
                                       EffectFactory& effects)
    : DialogSkinForm(owner), m_loader(loader), m_effects(effects), m_format(format)
{
    SetColor(clBtnFace);
    SetBorderIcons(TBorderIcons());
    HandleNeeded();
    SetClientWidth(377);
    SetClientHeight(288);
    PlaceOverMainWindow();
    SetCaption(Text(kCaption));

    Log = new TMemo(this);
    Log->SetParent(this);
    Log->SetBounds(8, 8, 361, 177);
    Log->SetReadOnly(true);
    // One line per entry, as long as it is.
    Log->SetWordWrap(false);
    Log->SetScrollBars(ssBoth);
    StateLabel = MakeLabel(this, this, 8, 192, Text(kStateOfAllFiles));
    ProgressBar = new TProgressBar(this);
    ProgressBar->SetParent(this);
    ProgressBar->SetBounds(8, 208, 361, 17);
    ProgressBar->SetMin(0);
    // Only a starting range; StartBatch replaces it with the number of inputs.
    ProgressBar->SetMax(100);
    StatusLine = new TStaticText(this);
    StatusLine->SetParent(this);
    StatusLine->SetAutoSize(false);
    StatusLine->SetBounds(8, 232, 361, 17);
    StatusLine->SetCaption("");

    OkButton = MakeButton(this, 8, 256, 73, kOk);
    OkButton->SetOnClick(
        new GFunctor1_void<TBatchStatusDialog, GcButton*>(this, &TBatchStatusDialog::OkClick));
    CancelButton = MakeButton(this, 90, 256, 73, kCancel);
    CancelButton->SetOnClick(
        new GFunctor1_void<TBatchStatusDialog, GcButton*>(this, &TBatchStatusDialog::CancelClick));

    Timer = new TTimer(this);
    Timer->SetEnabled(false);
    // The interval is a pause between files, not a fixed rate, because TimerTimer stops the timer
    // while a file is in work.
    Timer->SetInterval(100);
    Timer->OnTimer = [this](TObject* sender) { TimerTimer(sender); };
    // Showing the window starts the run. Without a job StartBatch takes the same exit as for a job
    // without a destination.
    OnShow = [this](TObject* sender) { FormShow(sender); };
    // The window closes only through OK, once the run has finished.
    OnCloseQuery = [this](TObject*, bool& canClose) { canClose = m_finished; };
}

TBatchStatusDialog::~TBatchStatusDialog()
{
    // Stopped first, so that no tick reaches a window that is being taken apart.
    if (Timer)
        Timer->SetEnabled(false);
    // A window torn down mid-run still gives the process its folder back.
    if (m_started && !m_finished && !m_savedFolder.IsEmpty())
        m_savedFolder.SetCurrentDir();
    OkButton.reset();
    CancelButton.reset();
}

// Reads the timer and not the flags, so it gives false while RunBatch is busy with a file,
// although the run goes on afterwards.
bool TBatchStatusDialog::IsRunning() const
{
    return Timer->GetEnabled();
}

void TBatchStatusDialog::AddLog(const GString& line)
{
    Log->GetLines()->Add(line.GetData());
}

void TBatchStatusDialog::SetStatus(const GString& text)
{
    StatusLine->SetCaption(text.GetData());
    // Repaints at once: RunBatch works through its steps without returning to the message loop, so
    // the text would otherwise appear too late.
    StatusLine->Update();
}

void TBatchStatusDialog::FormShow(TObject*)
{
    // Must come before StartBatch, which may finish the run at once and enable the button again.
    OkButton->SetEnabled(false);
    StartBatch();
}

void TBatchStatusDialog::StartBatch()
{
    // Saved before any early exit: FromStart resolves relative names against it and FinishBatch
    // changes back to it.
    m_savedFolder = GetCurrentDir();
    m_started = false;
    const GString text = m_job ? m_job->GetDestinationText() : GString();
    if (text.IsEmpty())
    {
        AddLog(Text(kNoTarget));
        FinishBatch();
        return;
    }
    // Taken from the folder the run started in: the run changes into the destination, so a
    // relative name would otherwise point below itself.
    GFileName folder = FromStart(text);
    // One folder only: its parent must be there.
    if (!folder.DirExists() && (::mkdir(folder.GetData(), 0777) != 0 || !folder.DirExists()))
    {
        AddLog(FormatRStr(kCannotCreate, text));
        FinishBatch();
        return;
    }
    // From here on relative names mean files in the destination, so job names have to go through
    // FromStart. The separator is appended because OutputName simply joins folder and name.
    folder.SetCurrentDir();
    folder.AppendSeparator();
    m_destination = folder;
    m_total = m_job->GetInputCount();
    m_next = 0;
    m_converted = 0;
    // Set only once the folder is ready. FinishBatch needs it to report completion, and the
    // destructor to know that the current folder was changed.
    m_started = true;
    ProgressBar->SetMax(m_total);
    ProgressBar->SetPosition(0);
    // With no inputs the first tick finds 0 < 0 false and finishes; as m_next equals m_total, that
    // is logged as completed.
    Timer->SetEnabled(true);
}

void TBatchStatusDialog::TimerTimer(TObject*)
{
    // Off while the file is processed: MayReplace can open a message box, and a tick arriving
    // meanwhile would start the same index again, since m_next is raised only afterwards.
    Timer->SetEnabled(false);
    if (m_finished)
        return;
    if (m_next < m_total)
    {
        RunBatch(m_next);
        // Raised whether the file was converted or not, so a failed input moves the bar too and is
        // not tried again. With 3 inputs, three ticks run indexes 0 to 2 and the fourth finishes.
        ++m_next;
        ProgressBar->SetPosition(m_next);
        // Cancel may have ended the run during RunBatch; then the timer must stay off.
        if (!m_finished)
            Timer->SetEnabled(true);
    }
    else
        FinishBatch();
}

GFileName TBatchStatusDialog::OutputName(const GString& input, const GFileName& destination,
                                         const GString& extension)
{
    // On this system only the separator ends a folder: a colon is part of a file name.
    const int slash = input.FindLast(kPathSeparator);
    GString name = slash >= 0 ? input.Mid(slash + 1) : input;
    const int dot = name.FindLast(".");
    // Only a dot after the first character starts an extension: "photo.old.jpg" becomes
    // "photo.old", while ".profile" stays whole.
    if (dot > 0)
        name = name.Left(dot);
    // A name still ending in a dot gets no second one: "a..jpg" is cut to "a." and with "png"
    // gives "a.png".
    if (name.IsEmpty() || name.GetData()[name.GetLength() - 1] != '.')
        name = name + ".";
    return GFileName(destination + name + extension);
}

GFileName TBatchStatusDialog::FromStart(const GString& name) const
{
    // The empty test comes first because the next one reads the first character. Absolute names
    // pass through unchanged.
    if (name.IsEmpty() || name.GetData()[0] == '/' || m_savedFolder.IsEmpty())
        return GFileName(name);
    return GFileName(m_savedFolder + name);
}

bool TBatchStatusDialog::MayReplace(const GFileName& output)
{
    if (!output.FileExists())
        return true;
    bool ask = m_job->IsOverwriteWarned();
    // Compares with every input, not just the current one, because an output may hit a file still
    // to be read. With inputs a.png and a.jpg and JPEG output into their own folder, converting
    // a.png would write over a.jpg. The loop is skipped when the user is to be asked anyway.
    for (int i = 0, n = m_job->GetInputCount(); !ask && i < n; ++i)
        ask = SameFile(output, FromStart(m_job->GetInputName(i)));
    if (!ask)
        return true;
    const GString question = output + " " + Text(kAlreadyPresent) + "\n" + Text(kReplaceExisting);
    return ShowMessageBox(question, MsgButtonsYesNo, MsgIconWarning, false, GString()) == MsgAnswerYes;
}

// Each early return gives up this file only; TimerTimer then moves on to the next one.
void TBatchStatusDialog::RunBatch(int index)
{
    AddLog(Text(kConvertImageNo) + GString(index + 1));
    const GFileName name(m_job->GetInputName(index));
    if (name.IsEmpty())
        return;
    AddLog(kIndent + Text(kRead) + " '" + name + "'");
    // The log shows the name as the job gives it, but the file is opened through the starting
    // folder, since the current folder is now the destination.
    const GFileName file = FromStart(name);
    if (!file.FileExists())
    {
        AddLog(kIndent + FormatRStr(kFileNotFound, name));
        return;
    }
    SetStatus(Text(kReading));
    BV::Picture* loaded = nullptr;
    if (m_loader.Load(file, loaded, 0, m_loader.GetSettings().readExif, false, nullptr) !=
            LoaderSrv::ResultOk ||
        !loaded)
    {
        AddLog(kIndent + Text(kFormatUnknown) + " ' " + name + "' !");
        return;
    }
    std::unique_ptr<BV::Picture> picture(loaded);
    // Done before the actions, so that they already work on the single layer that will be saved.
    if (!m_loader.CanStoreLayers(m_format) && picture->GetLayerCount() > 1)
        picture->FlattenLayers();

    const BatchActionVector& actions = m_job->GetActions();
    if (!actions.empty())
        AddLog(kIndent + Text(kProcessImage) + "...");
    const size_t count = actions.size();
    for (size_t i = 0; i < count; ++i)
    {
        const BatchAction* action = actions[i].get();
        if (!action)
            continue;
        // Each action changes the picture in place, so the next one works on its result and the
        // order in the job matters.
        switch (action->GetKind())
        {
        case BatchAction::kEffect:
            BatchApplyEffect(*picture, *action, m_effects, [this](const GString& text) { SetStatus(text); });
            break;
        case BatchAction::kScale:
            SetStatus(Text(kScale) + "...");
            BatchScale(*picture, *action);
            break;
        case BatchAction::kPageSize:
            SetStatus(Text(kPageSize) + "...");
            BatchPageSize(*picture, *action);
            break;
        case BatchAction::kRotate:
            SetStatus(Text(kRotate) + "...");
            BatchRotate(*picture, *action);
            break;
        case BatchAction::kMirrorVertical:
            SetStatus(Text(kMirrorVertical) + "...");
            BatchMirrorVertical(*picture, *action);
            break;
        case BatchAction::kMirrorHorizontal:
            SetStatus(Text(kMirrorHorizontal) + "...");
            BatchMirrorHorizontal(*picture, *action);
            break;
        default:
            break;
        }
    }

    const GFileName output = OutputName(name, m_destination, m_loader.GetFirstExtension(m_format));
    bool written = false;
    // Asked only after loading and processing. If the user declines, nothing is written and the
    // file is not counted as converted.
    if (MayReplace(output))
    {
        AddLog(kIndent + Text(kWrite) + ": '" + output + "'");
        SetStatus(Text(kWrite) + "...");
        if (m_loader.Save(output, picture.get(), m_format, nullptr, false, false) == LoaderSrv::ResultOk)
            written = true;
        else
            AddLog(kIndent + Text(kErrorWhileWriting) + " '" + output + "'");
    }
    picture.reset();
    SetStatus(GString());
    if (written)
        ++m_converted;
}

void TBatchStatusDialog::FinishBatch()
{
    Timer->SetEnabled(false);
    // Makes a second call harmless: the closing log lines appear once and the folder is restored
    // once.
    if (m_finished)
        return;
    m_finished = true;
    // Cancel pressed after the last file but before the closing tick still logs completion,
    // because m_next has already reached m_total.
    AddLog(Text(m_started && m_next == m_total ? kCompleted : kAborted));
    AddLog(GString(m_converted) + " " + Text(m_converted == 1 ? kOneConverted : kManyConverted));
    if (!m_savedFolder.IsEmpty())
        m_savedFolder.SetCurrentDir();
    OkButton->SetEnabled(true);
    CancelButton->SetEnabled(false);
}

void TBatchStatusDialog::OkClick(GcButton*)
{
    if (m_finished)
        SetModalResult(mrOk);
}

// Ends the run but leaves the window open, so the log can be read until OK closes it. Files
// already written stay.
void TBatchStatusDialog::CancelClick(GcButton*)
{
    FinishBatch();
}

/*
 * Writes pictures through the loader service and updates the picture, the window captions and the
 * picture browser after a save. SavePicture is the core: it flattens a copy or applies the
 * overwrite-or-copy rule, depending on the picture's kind, then writes and lets the picture
 * remember the new name. Saving in place and save as both end there, and a format that cannot be
 * written leads from there back to save as. The web save goes its own way through the JPEG wizard
 * and writes directly. Both dialog paths share AskSaveName, which changes the current folder, so
 * each of them restores it afterwards.
 */
#include "SavePicture.h"

#include "Core.h"
#include "FileCommands.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "GParamSet.h"
#include "GcMessageDlg.h"
#include "GcPictureFramePanel.h"
#include "LoaderSrv.h"
#include "MainFormSettings.h"
#include "PicBrowser.h"
#include "Picture.h"
#include "RStr.h"
#include "SaveDialogEx.h"
#include "SaveFileDlgFilter.h"
#include "ShowMessageBox.h"
#include "TJPEGWizard.h"
#include "TMainForm.h"
#include "TPicFrame.h"

#include <memory>

namespace
{

constexpr int kSaveError = 49495;
constexpr int kOutOfMemory = 50381;
constexpr int kCopyWord = 50432;
constexpr int kOverwriteQuestion = 50383;
constexpr int kOverwrite = 50446;
constexpr int kCreateCopy = 50447;
constexpr int kCancel = 49185;
constexpr int kQuestionWidth = 350;
constexpr int kMergeButton = 49432;
constexpr int kDoNotInclude = 50434;
constexpr int kObjectsNotSaved = 49854;
constexpr int kIncludeObjects = 50433;

void UpdateCaptionOf(TMainForm& form, const BV::Picture* picture)
{
    if (!form.FramePanel)
        return;
    // Goes through all the frames without stopping at the first match, so several windows on the
    // same picture all get the new caption. Windows that are not picture frames are skipped by the
    // cast.
    for (SkinForm* window : form.FramePanel->GetFrames())
        if (auto* frame = dynamic_cast<TPicFrame*>(window); frame && frame->GetPicture() == picture)
            frame->UpdateCaption();
}

// Overwrite, create copy or cancel; a remembered answer is taken without asking.
int AskOverwriteOrCopy(TMainForm& form)
{
    // Yes stands for overwriting and No for creating a copy; SavePicture interprets the answer by
    // these two values.
    const GcMessageDlg::ButtonVector buttons = {{GcMessageDlg::Yes, LoadRStrGString(kOverwrite)},
                                                {GcMessageDlg::No, LoadRStrGString(kCreateCopy)},
                                                {GcMessageDlg::Cancel, LoadRStrGString(kCancel)}};
    try
    {
        GcMessageDlg dialog(&form, kQuestionWidth, buttons, 0, kOverwriteQuestionId,
                            LoadRStrGString(kOverwriteQuestion));
        return dialog.Execute();
    }
    catch (...)
    {
        // A question that cannot be shown keeps the original safe.
        return GcMessageDlg::No;
    }
}

// The options the kind is written with; none for the kinds written as they are.
std::unique_ptr<GParamSet> OptionsOfKind(unsigned char kind, GImageFormat format)
{
    // The background layout kind is written flattened too, but gets no options.
    if (kind != kPictureKindLayoutAlpha && kind != kPictureKindHandedOver)
        return nullptr;
    auto options = std::make_unique<GParamSet>();
    options->SetBool("EncodeAlpha", true);
    // The compression level is set only for a handed-over picture that goes out as PNG; in other
    // formats that kind carries just the alpha option.
    if (kind == kPictureKindHandedOver && format == ImageFormatPNG)
        options->SetInt("CompressionLevel", 0);
    return options;
}

bool IsWrittenFlattened(unsigned char kind)
{
    return kind == kPictureKindLayoutAlpha || kind == kPictureKindLayoutBackground ||
           kind == kPictureKindHandedOver;
}

} // namespace

void ShowSaveErrorBox()
{
    ShowErrorBox(LoadRStrGString(kSaveError));
}

// Splits the name into folder, title and extension and puts the suffix between the last two. If
// the copy word is "Copy", "Cat.jpg" becomes "Cat_Copy.jpg", while "Cat_Copy.jpg" comes back
// unchanged, so repeated copies do not pile up suffixes.
GFileName CopyFileName(const GFileName& name)
{
    const GString suffix = "_" + LoadRStrGString(kCopyWord);
    const GString title = name.GetFileName(false);
    if (title.GetLength() >= suffix.GetLength() && title.Right(suffix.GetLength()) == suffix)
        return name;
    // What is left of the full file name behind the title: the extension with its dot, or nothing
    // when there is none.
    const GString extension = name.GetFileName(true).Mid(title.GetLength());
    return GFileName(name.GetDirectory() + title + suffix + extension);
}

unsigned char SavePicture(TMainForm& form, BV::Picture* picture, const GFileName& name, GImageFormat format,
                          unsigned char mode, bool remember)
{
    LoaderSrv* loader = form.GetServices().loader;
    if (!picture || !loader)
        return kSaveFailed;
    // The name, mode and remember flag given here are dropped on this path: the user chooses a new
    // name, and SavePictureAs calls back with remember set.
    if (!loader->CanSave(format))
        return SavePictureAs(form, picture);

    const unsigned char kind = picture->GetKind();
    GFileName target = name;
    // Points at the open picture or at the flattened copy. The copy is owned by the variable below
    // and lives until the function returns, so it outlasts the write.
    BV::Picture* written = picture;
    std::unique_ptr<BV::Picture> flattened;
    if (IsWrittenFlattened(kind))
    {
        // The open picture keeps its objects: a failed or cancelled save must not cost them.
        if (picture->GetLayerCount() > 1)
        {
            flattened.reset(picture->Clone());
            if (!flattened || !flattened->FlattenLayers())
            {
                ShowErrorBox(LoadRStrGString(kOutOfMemory));
                return kSaveFailed;
            }
            // Reached only with more than one layer. A picture with a single layer is written
            // itself, so it can count as saved.
            written = flattened.get();
        }
    }
    else if (mode == kSaveAsCopy || mode == kSaveAsk)
    {
        const GFileName copy = CopyFileName(name);
        // When the title already ends in the copy word, both names are equal: nothing is asked and
        // the file is written under its own name, even in copy mode.
        if (copy != name)
        {
            const int answer = mode == kSaveAsCopy ? int(GcMessageDlg::No) : AskOverwriteOrCopy(form);
            if (answer == GcMessageDlg::Cancel)
                return kSaveCancelled;
            // Only an explicit Yes overwrites. Any answer other than Yes and Cancel goes to the
            // copy name.
            if (answer != GcMessageDlg::Yes)
                target = copy;
        }
    }

    const std::unique_ptr<GParamSet> options = OptionsOfKind(kind, format);
    // A flattened copy does not hold the picture: the picture stays modified.
    const unsigned char result =
        loader->Save(target, written, format, options.get(), false, remember && written == picture);
    // Callers see only done, failed or cancelled: every other result of the loader is folded into
    // failed. Returning here also leaves the picture's name and format as they were.
    if (result != kSaveDone)
        return result == kSaveCancelled ? kSaveCancelled : kSaveFailed;
    if (remember)
    {
        picture->SetFormatId(format);
        picture->SetFileName(target);
        UpdateCaptionOf(form, picture);
    }
    // Its name, and its "*" once the picture counts as saved.
    if (form.PicBrowserForm)
        form.PicBrowserForm->UpdatePictureName(picture);
    return kSaveDone;
}

unsigned char SavePictureInPlace(TMainForm& form, BV::Picture* picture, unsigned char mode)
{
    if (!picture)
        return kSaveFailed;
    return SavePicture(form, picture, picture->GetFileName(), picture->GetFormatId(), mode, true);
}

namespace
{

// The save dialog on the name with the format's filter entry chosen, opened in the folder of the
// name (or SaveDir), which becomes the current folder. On OK: true with the chosen name and format,
// DefaultSaveFormat and SaveDir updated. failed: the dialog could not be made.
bool AskSaveName(LoaderSrv& loader, const GFileName& name, GImageFormat preselected, GFileName& chosen,
                 GImageFormat& format, bool& failed)
{
    // Declared before the dialog, which is built on a reference to it, so that the dialog is
    // destroyed first.
    std::unique_ptr<SaveFileDlgFilter> filter;
    std::unique_ptr<SaveDialogEx> dialog;
    try
    {
        filter = std::make_unique<SaveFileDlgFilter>(loader);
        dialog = std::make_unique<SaveDialogEx>(loader, *filter);
    }
    catch (...)
    {
        failed = true;
        return false;
    }
    // From here on a false return means that the user cancelled, and the caller tells the two
    // cases apart by this flag.
    failed = false;
    dialog->SetFileName(name);
    // A format without a filter entry gives a negative index; the first entry is chosen then.
    const int index = filter->IndexOfFormat(preselected);
    dialog->SetFilterIndex(index >= 0 ? index : 0);
    // The dialog starts in the current folder.
    const GFileName folder =
        name.GetDirectory().IsEmpty() ? g_config.saveDir : GFileName(name.GetDirectory());
    if (!folder.IsEmpty())
        folder.SetCurrentDir();
    if (!dialog->Execute())
        return false;
    // The format follows from the filter entry chosen in the dialog, not from the extension of the
    // name.
    format = filter->FormatAt(dialog->GetFilterIndex());
    chosen = dialog->GetFileName();
    g_config.defaultSaveFormat = format;
    g_config.saveDir = chosen.GetDirectory();
    return true;
}

} // namespace

unsigned char SavePictureAs(TMainForm& form, BV::Picture* picture)
{
    LoaderSrv* loader = form.GetServices().loader;
    if (!picture || !loader)
        return kSaveFailed;
    const GFileName& fileName = picture->GetFileName();
    const GImageFormat remembered = picture->GetFormatId();
    // A format id of 0 means that the picture has no remembered format.
    const bool known = remembered != 0 && loader->CanSave(remembered);
    // Without a usable format the extension is dropped from the proposed name, since the file will
    // be written in another format.
    const GFileName name =
        known ? fileName : GFileName(fileName.GetDirectory() + fileName.GetFileName(false));
    // AskSaveName may change the current folder of the whole process, so it is noted here and set
    // back whatever the outcome.
    const GFileName previous = GetCurrentDir();
    GFileName chosen;
    GImageFormat format = 0;
    bool failed = false;
    unsigned char result = kSaveCancelled;
    if (AskSaveName(*loader, name, known ? remembered : static_cast<GImageFormat>(g_config.defaultSaveFormat),
                    chosen, format, failed))
    {
        // The name was just chosen by the user, so this mode skips the overwrite-or-copy question.
        // Kinds written flattened are still flattened.
        result = SavePicture(form, picture, chosen, format, kSaveUnderName, true);
        if (result == kSaveDone)
            form.Files().AddRecentFile(chosen, false);
    }
    else if (failed)
        result = kSaveFailed;
    if (!previous.IsEmpty())
        previous.SetCurrentDir();
    return result;
}

unsigned char SavePictureForWeb(TMainForm& form, BV::Picture* picture)
{
    LoaderSrv* loader = form.GetServices().loader;
    if (!picture || !loader)
        return kSaveFailed;
    // What the wizard and the loader get: the open picture, or its merged copy once flattening has
    // succeeded.
    BV::Picture* working = picture;
    std::unique_ptr<BV::Picture> flattened;
    if (picture->GetLayerCount() > 1)
    {
        const GcMessageDlg::ButtonVector buttons = {{GcMessageDlg::Yes, LoadRStrGString(kMergeButton)},
                                                    {GcMessageDlg::No, LoadRStrGString(kDoNotInclude)},
                                                    {GcMessageDlg::Cancel, LoadRStrGString(kCancel)}};
        int answer = GcMessageDlg::Cancel;
        try
        {
            GcMessageDlg question(&form, kQuestionWidth, buttons, 0, 0,
                                  LoadRStrGString(kObjectsNotSaved) + "\n" +
                                      LoadRStrGString(kIncludeObjects));
            answer = question.Execute();
        }
        catch (...)
        {
            return kSaveFailed;
        }
        // Any answer besides the two choices counts as a cancel.
        if (answer != GcMessageDlg::Yes && answer != GcMessageDlg::No)
            return kSaveCancelled;
        if (answer == GcMessageDlg::Yes)
        {
            // Merged in a copy; without memory for one, the picture goes as it is.
            try
            {
                flattened.reset(picture->Clone());
            }
            catch (...)
            {
                flattened.reset();
            }
            if (flattened && flattened->FlattenLayers())
                working = flattened.get();
        }
    }
    {
        // The block ends the wizard's life before the save dialog opens.
        std::unique_ptr<TJPEGWizard> wizard;
        try
        {
            wizard = std::make_unique<TJPEGWizard>(&form, working, loader);
        }
        catch (...)
        {
            return kSaveFailed;
        }
        if (wizard->RunModal() != mrOk)
            return kSaveCancelled;
    }
    const GFileName previous = GetCurrentDir();
    GFileName chosen;
    GImageFormat format = 0;
    bool failed = false;
    unsigned char result = kSaveCancelled;
    // The proposed name is the picture's own, and a cancel here still leaves the result at
    // kSaveCancelled.
    if (AskSaveName(*loader, picture->GetFileName(), ImageFormatJPG, chosen, format, failed))
    {
        // The picture keeps its own name and format: this is a copy for the web.
        if (loader->Save(chosen, working, format, nullptr, false, false) == 0)
        {
            result = kSaveDone;
            form.Files().AddRecentFile(chosen, false);
            if (form.PicBrowserForm)
                form.PicBrowserForm->UpdatePictureName(picture);
        }
        else
        {
            result = kSaveFailed;
            ShowSaveErrorBox();
        }
    }
    else if (failed)
        result = kSaveFailed;
    if (!previous.IsEmpty())
        previous.SetCurrentDir();
    UpdateCaptionOf(form, picture);
    return result;
}

// The main window's file commands: new pictures, opening files into picture windows (from the open
// dialog, the recent files, other instances and drops), saving them, and the recent files.
#pragma once
#include "HandOverReceiver.h"

#include <memory>

class GFileName;
class PrintCommands;
class TMainForm;
class TObject;
class TPicFrame;
namespace BV
{
class Picture;
} // namespace BV

class FileCommands : public HandOverTarget
{
  public:
    // Works on the form's picture area and menu; the form's dialogs and menu items are its own.
    explicit FileCommands(TMainForm& form);
    ~FileCommands() override;
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    // The number for the next untitled picture; every call counts it up by one.
    int NextUntitledNumber();

    // ---- Picture windows

    // The window of the file, compared exactly; none when it is not open.
    TPicFrame* FindFrameByFileName(const GFileName& fileName) const;
    // Opens the file into a picture window (or brings its open window to the front); none with
    // the error shown when it cannot be loaded.
    TPicFrame* OpenFile(const GFileName& fileName);
    // A picture window for a picture in memory, which the window takes over; none when refused
    // (the picture is then deleted).
    TPicFrame* OpenPictureWindow(BV::Picture* picture);
    // Names the picture "Screenshot<n>", marks it modified and opens a window for it.
    void OpenUntitledPicture(BV::Picture* picture, bool bringToFront);

    // ---- The File menu

    // New picture: "Unnamed<n>" (the number is used up even when the dialog is cancelled) of the
    // size, resolution and paper colour chosen in the new-picture dialog.
    void FileNew1Execute(TObject* sender);
    void FileOpen1Execute(TObject* sender);
    // Closes the active picture window; the window asks about its changes itself.
    void FileClose1Execute(TObject* sender);
    // Saves the active picture under its name, asking whether to overwrite or create a copy; a
    // layout picture is not saved by name: its window closes instead.
    void FileSaveItemClick(TObject* sender);
    void FileSaveAsItemClick(TObject* sender);
    // Save for web: the JPEG wizard, then a copy written under a name the user chooses.
    void JPEGWizardItemClick(TObject* sender);
    // Panorama pictures: the panorama dialog; on OK its inputs merged into a new picture window.
    void PicMergeItemClick(TObject* sender);
    // The save-a-copy button: the active picture saved as its copy, without a question.
    void SaveCopyButtonClick();
    void FileExit1Execute(TObject* sender);

    // Puts the path at the top of the recent files, or with remove takes it out; the submenu follows.
    void AddRecentFile(const GFileName& path, bool remove);
    // Rebuilds the recent-files submenu from the user settings; hidden when the list is empty.
    void UpdateRecentMenu();
    // The list's new length clamped to what the preferences offer; the slots beyond a lowered length
    // are deleted. The result is the length from now on.
    int updateRecentFiles(int newCount, int oldCount);
    // Opens the file of the recent-files item.
    void RecentFileClick(TObject* sender);

    // ---- Printing

    PrintCommands& Print() { return *m_print; }

    // ---- Requests of other instances and dropped files

    HandOverReceiver& GetHandOverReceiver() { return m_handOver; }
    bool IsHandOverBlocked() override;
    // The request's action (FileCommandsHandOver.cpp): opening the file (1), adding it to the
    // print layout (2), the DVD layout program's pictures (4 and 5), the skin editor's (10) and the template
    // editor's (11); a task-assistant request (code 3) opens its file and starts its task on it; the sibling
    // program's requests (12 and 13) open its picture and show the assistant's category or start
    // its task.
    void HandleHandOverRequest(const HandOverRequest& request) override;
    // The window of the file, its name compared without regard to case; none when it is not open.
    TPicFrame* FindFrameByFileNameNoCase(const GFileName& fileName) const;
    // Has the waiting requests of other instances handed on once the window handles messages.
    void ResumeHandOver();
    // Requests that wait for the active picture's mode to end: the user is told once why their
    // files do not open yet.
    void TellWhyHandOverWaits();
    // Opens every file of a drop, then lets the drop go. While the active picture is in a mode the
    // drop is refused with a message: a new window would take the activation and end the mode,
    // and the user's unfinished work with it.
    void OpenDroppedFiles(WPARAM drop);

  private:
    // The loaded file as a plain picture (with its alpha when asked), none when it cannot be
    // loaded; the loader says why where it says anything.
    BV::Picture* LoadPlain(const GFileName& fileName, bool alpha);
    void OpenDvdLayout(const HandOverRequest& request);
    void OpenDvdLayoutBackground(const HandOverRequest& request);
    void OpenSkinEditorPicture(const HandOverRequest& request);
    void OpenTemplateEditorPicture(const HandOverRequest& request);

    // Code 12: an open window of the file comes to the front and nothing more; otherwise the file
    // opens as the sibling program's picture, and its task starts, or its category shows.
    void OpenSiblingPicture(const HandOverRequest& request);
    TMainForm& m_form;
    // Starts at 1.
    int m_untitledCounter = 1;
    HandOverReceiver m_handOver{*this};
    std::unique_ptr<PrintCommands> m_print;
    // The user was told that the waiting requests wait for a mode; cleared once none waits.
    bool m_handOverWaitTold = false;
};

/*
 * Carries out the screen capture and scan commands of the main form. A capture click asks for the
 * parameters in a dialog, gives them to CaptureClass and, in repeat mode, shows a modal status
 * dialog before it ends the capture mode. A scan lasts from ScanItemClick to OnScanFinished; in
 * between m_scanning is set, the scan items are disabled and HandleMessage passes the window's
 * messages on to PImport. HandleMessage also routes the hot key to the capture and the image
 * message to the import.
 */
#include "ImportCommands.h"

#include "CaptureClass.h"
#include "PImport.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "TCaptureDialog.h"
#include "TCaptureStatusDialog.h"
#include "TMainForm.h"
#include "TMenuItem.h"

namespace
{

constexpr int kHotkeyNames = 49184;
constexpr int kHotkeyTaken = 50900;
constexpr int kScreenUnreadable = 50901;

// The name of the hot key of an index, as the dialog lists it.
GString HotkeyName(int index)
{
    GString names = LoadRStrGString(kHotkeyNames);
    names.UnescapeNewlines();
    std::string all = names.GetData();
    // Each pass cuts off one name: with the lines A, B and C, index 1 removes A and the first
    // remaining line, B, is returned. An index past the last line gives an empty text.
    for (int i = 0; i < index; ++i)
    {
        const size_t at = all.find('\n');
        if (at == std::string::npos)
            return GString();
        all.erase(0, at + 1);
    }
    return GString(all.substr(0, all.find('\n')).c_str());
}

} // namespace

ImportCommands::ImportCommands(TMainForm& form)
    : m_form(form), m_capture(std::make_unique<CaptureClass>()), m_import(std::make_unique<PImport>())
{
}

ImportCommands::~ImportCommands() = default;

void ImportCommands::FileCaptureItemClick(TObject*)
{
    CaptureParams params;
    m_capture->GetParams(params);
    {
        std::unique_ptr<TCaptureDialog> dialog(new TCaptureDialog(&m_form, params));
        if (dialog->RunModal() != mrOk)
            return;
        dialog->GetParams(params);
    }
    // Nothing would come of the waiting where the screen cannot be read.
    if (!CaptureClass::CanReadScreen())
    {
        ShowErrorBox(LoadRStrGString(kScreenUnreadable));
        return;
    }
    if (!m_capture->SetParams(params))
    {
        // The user would wait for a key that never comes: say so, and stay.
        m_capture->EndCaptureMode();
        if (params.hotkeyMode)
        {
            GString text;
            text.Format(LoadRStrGString(kHotkeyTaken).GetData(), HotkeyName(params.hotkeyIndex).GetData());
            ShowErrorBox(text);
        }
        return;
    }
    if (!(params.hotkeyMode && params.repeat))
        m_form.Minimize();
    if (params.repeat)
    {
        {
            std::unique_ptr<TCaptureStatusDialog> status(new TCaptureStatusDialog(&m_form));
            status->RunModal();
        }
        // The form was minimised above when repeat is used without a hot key; with both it stayed
        // up.
        if (m_form.IsMinimized())
            m_form.Restore();
        m_form.BringToFront();
        m_capture->EndCaptureMode();
    }
}

void ImportCommands::SelectSourceItemClick(TObject*)
{
    m_import->SelectSource();
}

void ImportCommands::EnableScanItems(bool enabled)
{
    for (const char* name : {"SelectSourceItem", "ScanItem"})
        if (TMenuItem* item = m_form.FindMenuItem(name))
            item->SetEnabled(enabled);
}

void ImportCommands::ScanItemClick(TObject*)
{
    if (m_scanning)
        return;
    EnableScanItems(false);
    // Set before Acquire, so that messages handled while it runs already reach the source, and a
    // finish reported inside the call is not overwritten afterwards.
    m_scanning = true;
    m_import->Acquire();
}

void ImportCommands::OnScanFinished()
{
    EnableScanItems(true);
    m_scanning = false;
}

bool ImportCommands::HandleMessage(TMessage& message)
{
    // A hot key with another id is not consumed here and goes on to the window.
    if (message.Msg == WM_HOTKEY && static_cast<int>(message.WParam) == CaptureClass::kHotkeyId)
    {
        m_capture->OnHotkey();
        message.Result = 0;
        return true;
    }
    if (message.Msg == PImport::kImageMessage)
    {
        m_import->ReceiveDIB(message.Msg, message.WParam, message.LParam);
        message.Result = 0;
        return true;
    }
    // The source sees the message first; the window handles it all the same.
    if (m_scanning)
        m_import->ProcessEvent(message.Msg, message.WParam, message.LParam);
    return false;
}

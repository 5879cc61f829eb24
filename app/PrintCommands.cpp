/*
 * Opens the print layout window modally for the active picture, for a free layout, or for files
 * that arrive one call at a time. Each route needs a printer before its window is made. Gathered
 * files wait in m_pending between calls, and the call marked last runs that window.
 */
#include "PrintCommands.h"

#include "RStr.h"
#include "ShowMessageBox.h"
#include "TLayoutPrint.h"
#include "TMainForm.h"

namespace
{

constexpr int kNoPrinter = 49631;

} // namespace

PrintCommands::PrintCommands(TMainForm& form) : m_form(form) {}

// Defined here because deleting m_pending needs the complete TLayoutPrint, which the header only
// forward-declares.
PrintCommands::~PrintCommands() = default;

bool PrintCommands::CheckPrinter() const
{
    if (TLayoutPrint::HasPrinter())
        return true;
    ShowMessageBox(LoadRStrGString(kNoPrinter), MsgButtonsOk, MsgIconWarning, false, GString());
    return false;
}

void PrintCommands::PrintItemClick(TObject*)
{
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture || !CheckPrinter())
        return;
    TLayoutPrint window(&m_form);
    window.SetSinglePicture(picture);
    window.RunModal();
}

void PrintCommands::LayoutPrintItemClick(TObject*)
{
    if (!CheckPrinter())
        return;
    TLayoutPrint window(&m_form);
    window.RunModal();
}

void PrintCommands::AddFileToLayoutPrint(const GString& path, bool last)
{
    if (!m_pending)
    {
        // Checked only while no window is kept; without a printer this file is dropped and the
        // next call checks again.
        if (!CheckPrinter())
            return;
        m_pending = std::make_unique<TLayoutPrint>(&m_form);
    }
    m_pending->AddFilesToList({path});
    if (!last)
        return;
    // Forgotten first: a request that comes while the window is open starts a new one.
    std::unique_ptr<TLayoutPrint> window = std::move(m_pending);
    window->RunModal();
}

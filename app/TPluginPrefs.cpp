/*
 * Edits the filter plug-in settings in g_config through a list of folders and two check boxes.
 * FormShow splits the stored text at each semicolon and fills the controls; the Add and Delete
 * buttons then change only the list. OK and Cancel just set the modal result. FormClose looks at
 * that result, and only with mrOk joins the list again and writes the settings, so g_config stays
 * untouched while the dialog is open.
 */
#include "TPluginPrefs.h"

#include "DialogControls.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcFolderBrowser.h"
#include "MainFormSettings.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TListBox.h"

#include <string>

TPluginPrefs::TPluginPrefs(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    HandleNeeded();
    SetClientWidth(305);
    SetClientHeight(241);
    PlaceOverMainWindow();
    SetCaption(LoadRStrGString(49904));

    GroupBox = new TGroupBox(this);
    GroupBox->SetParent(this);
    GroupBox->SetBounds(4, 4, 297, 197);
    GroupBox->SetCaption(LoadRStrGString(49192).GetData());
    Label1 = MakeLabel(GroupBox, this, 12, 18, LoadRStrGString(49511));
    Dirs = new TListBox(this);
    Dirs->SetParent(GroupBox);
    Dirs->SetBounds(12, 36, 273, 77);
    Dirs->OnClick = [this](TObject* sender) { DirsClick(sender); };
    AddButton = MakeButton(GroupBox, 56, 120, 89, 49572);
    AddButton->SetCaption(LoadRStrGString(49572) + "...");
    AddButton->SetOnClick(new GFunctor1_void<TPluginPrefs, GcButton*>(this, &TPluginPrefs::AddClick));
    DeleteButton = MakeButton(GroupBox, 160, 120, 89, 49700);
    DeleteButton->SetOnClick(new GFunctor1_void<TPluginPrefs, GcButton*>(this, &TPluginPrefs::DeleteClick));
    TypeBox = new TCheckBox(this);
    TypeBox->SetParent(GroupBox);
    TypeBox->SetBounds(12, 152, 277, 17);
    TypeBox->SetCaption(LoadRStrGString(49812).GetData());
    SubBox = new TCheckBox(this);
    SubBox->SetParent(GroupBox);
    SubBox->SetBounds(12, 172, 277, 17);
    SubBox->SetCaption(LoadRStrGString(50121).GetData());

    OkButton = MakeButton(this, 70, 208, 73, 49860);
    OkButton->SetOnClick(new GFunctor1_void<TPluginPrefs, GcButton*>(this, &TPluginPrefs::OkClick));
    CancelButton = MakeButton(this, 158, 208, 73, 49185);
    CancelButton->SetShortCut(27);
    CancelButton->SetOnClick(new GFunctor1_void<TPluginPrefs, GcButton*>(this, &TPluginPrefs::CancelClick));
    OkButton->SetDefault(true);
    CancelButton->SetCancel(true);

    // Kept in a replaceable function, so AddClick does not depend on the browser itself. The
    // window handle is fetched at each call, not when the dialog is built.
    ChooseFolder = [this](GString& folder)
    {
        GcFolderBrowser browser(GetHandle(), LoadRStrGString(49905) + ":");
        return browser.Execute(folder);
    };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction&) { FormClose(sender); };
}

TPluginPrefs::~TPluginPrefs()
{
    // The buttons lying on GroupBox go first, then those on the form, while their windows still
    // exist.
    AddButton.reset();
    DeleteButton.reset();
    OkButton.reset();
    CancelButton.reset();
}

void TPluginPrefs::FormShow(TObject*)
{
    Dirs->GetItems()->Clear();
    // Split by hand: every part counts, the empty ones too.
    const std::string folders = g_config.filterPluginDirs.GetData();
    // An empty setting means no folders. Without this test the loop would add one empty entry for
    // it.
    if (!folders.empty())
    {
        size_t start = 0;
        while (true)
        {
            // "a;;b" is cut at 1 and 2 and gives "a", an empty entry and "b"; a semicolon at the
            // end gives a last empty entry.
            const size_t end = folders.find(';', start);
            Dirs->GetItems()->Add(
                folders.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    TypeBox->SetChecked(g_config.filterPluginType);
    SubBox->SetChecked(g_config.filterPluginSubdirs);
    // The list was just rebuilt, so the button must be matched to its new selection.
    UpdateDeleteState();
}

void TPluginPrefs::FormClose(TObject*)
{
    if (GetModalResult() == mrOk)
    {
        std::string joined;
        for (int i = 0; i < Dirs->GetItems()->GetCount(); ++i)
        {
            // A separator before each entry but the first makes this the reverse of the split in
            // FormShow: "a", an empty entry and "b" become "a;;b" again.
            if (i > 0)
                joined += ';';
            joined += Dirs->GetItems()->GetStrings(i).c_str();
        }
        g_config.filterPluginDirs = GString(joined.c_str());
        g_config.filterPluginType = TypeBox->GetChecked();
        g_config.filterPluginSubdirs = SubBox->GetChecked();
    }
    // Done with any result, and only after the entries were joined above.
    Dirs->GetItems()->Clear();
}

void TPluginPrefs::DirsClick(TObject*)
{
    UpdateDeleteState();
}

void TPluginPrefs::AddClick(GcButton*)
{
    GString folder;
    // An unset function or a cancelled choice leaves the list as it is.
    if (ChooseFolder && ChooseFolder(folder))
        Dirs->GetItems()->Add(folder.GetData());
    UpdateDeleteState();
}

void TPluginPrefs::DeleteClick(GcButton*)
{
    // Stops after one deletion, because the entries behind it move down by one index.
    for (int i = 0; i < Dirs->GetItems()->GetCount(); ++i)
        if (Dirs->GetSelected(i))
        {
            Dirs->GetItems()->Delete(i);
            break;
        }
    UpdateDeleteState();
}

void TPluginPrefs::OkClick(GcButton*)
{
    SetModalResult(mrOk);
}

void TPluginPrefs::CancelClick(GcButton*)
{
    SetModalResult(mrCancel);
}

void TPluginPrefs::UpdateDeleteState()
{
    // The index is negative while nothing is selected. Each handler that changes the list or the
    // selection has to end here.
    DeleteButton->SetEnabled(Dirs->GetItemIndex() >= 0);
}

/*
 * Passes item and selection calls straight to a VCL combo box, which holds the list, the text and
 * the selection itself. The box starts in the shared host window if one is set, and Resized moves
 * it into the component's peer. Changes it reports arrive in BoxChanged, which calls the change
 * callback unless SetItemIndex has muted it.
 */
#include "GcComboBox.h"

#include "GcContainer.h"
#include "XComboBox.h"

TWinControl* GcComboBox::s_hostWindow = nullptr;

GcComboBox::GcComboBox(GcComponent* owner)
    : GcComponent(owner, 0), m_box(std::make_unique<XComboBox>(nullptr))
{
    m_box->SetStyle(csDropDownList);
    m_box->OnChange = [this](TObject*) { BoxChanged(); };
    m_box->SetDropDownCount(20);
    if (s_hostWindow)
        m_box->SetParent(s_hostWindow);
}

GcComboBox::~GcComboBox()
{
    if (GcContainer* parent = GetParent())
        parent->RemoveControl(m_box.get());
    // Cleared before the box is freed, so that its teardown cannot call back into this object.
    m_box->OnChange = nullptr;
    m_box.reset();
    m_onChange.reset();
}

void GcComboBox::MoveToHostWindow()
{
    m_box->SetParent(s_hostWindow);
}

void GcComboBox::SetCaption(const GString& caption)
{
    if (m_box->GetStyle() == csDropDown)
    {
        m_box->SetText(caption.GetData());
        return;
    }
    TStrings* items = m_box->GetItems();
    // The comparison is exact, case included, and the first match wins: with items A, B, B the
    // caption B selects index 1 and notifies. Without a match the selection stays.
    const std::string wanted = caption.GetData();
    for (int i = 0; i < items->GetCount(); ++i)
        if (std::string(items->GetStrings(i).c_str()) == wanted)
        {
            SetItemIndex(i, true);
            return;
        }
}

void GcComboBox::MoveToPeer()
{
    // Resized calls this every time, so a box already in place is not given its parent again.
    if (m_box->GetParent() != GetPeer())
        m_box->SetParent(GetPeer());
}

void GcComboBox::Resized()
{
    MoveToPeer();
    m_box->SetBounds(0, 0, GetWidth(), GetHeight());
}

void GcComboBox::EnabledChanged()
{
    m_box->SetEnabled(IsEnabled());
}

void GcComboBox::SetItemIndex(int index, bool notify)
{
    // The mute lasts just for this call, covering a change the box reports while its index is
    // being set.
    m_changeSuppressed = !notify;
    m_box->SetItemIndex(index);
    m_changeSuppressed = false;
}

int GcComboBox::GetItemIndex()
{
    return m_box->GetItemIndex();
}

GString GcComboBox::GetText()
{
    return GString(m_box->GetText().c_str());
}

GString GcComboBox::GetItemsText()
{
    return GString(m_box->GetItems()->GetText().c_str());
}

void GcComboBox::SetItemsText(const GString& text)
{
    m_box->GetItems()->SetText(text.GetData());
}

void GcComboBox::AddItem(const GString& text)
{
    m_box->GetItems()->Add(text.GetData());
}

void GcComboBox::DeleteItem(int index)
{
    if (index >= 0 && index < GetItemCount())
        m_box->GetItems()->Delete(index);
}

void GcComboBox::ClearItems()
{
    m_box->GetItems()->Clear();
}

int GcComboBox::GetItemCount()
{
    return m_box->GetItems()->GetCount();
}

void GcComboBox::SetSorted(bool sorted)
{
    m_box->SetSorted(sorted);
}

void GcComboBox::SetDropDownCount(int rows)
{
    m_box->SetDropDownCount(rows);
}

void GcComboBox::SetItemHeight(int pixels)
{
    m_box->SetItemHeight(pixels);
}

void GcComboBox::SetAutoComplete(bool autoComplete)
{
    m_box->SetAutoComplete(autoComplete);
}

void GcComboBox::SetAutoDropDown(bool autoDropDown)
{
    m_box->SetAutoDropDown(autoDropDown);
}

void GcComboBox::SetEditable(bool editable)
{
    m_box->SetStyle(editable ? csDropDown : csDropDownList);
}

void GcComboBox::BoxChanged()
{
    if (m_onChange && !m_changeSuppressed)
        m_onChange->Invoke(this);
}

// A component that wraps a VCL combo box. The box waits in a window shared by every combo box
// (the host window) until the component is placed, then fills the component's peer and follows its
// size and enabled state.
#pragma once
#include "GFunctor.h"
#include "GcComponent.h"

#include <memory>

class TWinControl;
class XComboBox;

class GcComboBox : public GcComponent
{
  public:
    using Callback = GFunctorBase1_void<GcComboBox*>;

    explicit GcComboBox(GcComponent* owner);
    ~GcComboBox() override;

    // Selects the item of that text (the text itself when the box is editable); a combo box keeps
    // no caption of its own.
    void SetCaption(const GString& caption) override;
    void Resized() override;
    void EnabledChanged() override;

    static void SetHostWindow(TWinControl* window) { s_hostWindow = window; }
    static TWinControl* GetHostWindow() { return s_hostWindow; }
    // The host window gives the box a window before the component is placed, so that items can be
    // set early; placing or resizing the component brings the box back into its peer.
    void MoveToHostWindow();
    void MoveToPeer();

    // Takes ownership; none allowed.
    void SetOnChange(Callback* callback) { m_onChange.reset(callback); }
    // Without notify the change callback is not called for this selection.
    void SetItemIndex(int index, bool notify);
    int GetItemIndex();
    GString GetText();
    // One item a line, each ended by CR LF.
    GString GetItemsText();
    void SetItemsText(const GString& text);
    void AddItem(const GString& text);
    // An index outside the list changes nothing.
    void DeleteItem(int index);
    void ClearItems();
    int GetItemCount();
    void SetSorted(bool sorted);
    void SetDropDownCount(int rows);
    void SetItemHeight(int pixels);
    void SetAutoComplete(bool autoComplete);
    void SetAutoDropDown(bool autoDropDown);
    void SetEditable(bool editable);
    XComboBox* GetComboBox() const { return m_box.get(); }

  private:
    void BoxChanged();

    std::unique_ptr<XComboBox> m_box;
    std::unique_ptr<Callback> m_onChange;
    bool m_changeSuppressed = false;

    static TWinControl* s_hostWindow;
};

// A menu item: a caption ("-" for a separator, "&" before the access key), a shortcut shown after
// a tab, check marks and radio groups, and sub-items. An item with sub-items keeps a platform
// menu of them in step with every change; the items are drawn by the platform's menus, owner-drawn
// only when they carry an image or the menu asks for it.
#pragma once
#include "AnsiString.h"
#include "Menus.h"
#include "ShortCut.h"
#include "TComponent.h"
#include "TObject.h"
#include "windows.h"

#include <memory>
#include <vector>

class TBitmap;
class TMenu;

class TMenuItem : public TComponent
{
  public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    AnsiString ClassName() const override { return "TMenuItem"; }

    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The sub-item at the index; EMenuError outside the list.
    TMenuItem* GetItem(int index) const;
    TMenuItem* operator[](int index) const { return GetItem(index); }
    // An item already in a menu raises EMenuError.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Delete and Remove take the item out without destroying it; Clear destroys every sub-item.
    void Delete(int index);
    void Remove(TMenuItem* item);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    // The sub-item of that caption ("&" ignored, ASCII case ignored), or null.
    TMenuItem* Find(const AnsiString& caption) const;

    TMenuItem* GetParent() const { return m_parent; }
    // The position in the parent's list (-1 without a parent); setting it moves the item.
    int GetMenuIndex() const;
    void SetMenuIndex(int index);
    // The menu the item's tree belongs to, or null.
    TMenu* GetParentMenu() const;

    AnsiString GetCaption() const { return m_caption; }
    void SetCaption(const AnsiString& value);
    bool IsLine() const { return m_caption == "-"; }
    AnsiString GetHint() const { return m_hint; }
    void SetHint(const AnsiString& value) { m_hint = value; }
    TShortCut GetShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut value);
    bool GetChecked() const { return m_checked; }
    // Checking a radio item clears the other radio items of its group index under the same parent.
    void SetChecked(bool value);
    bool GetRadioItem() const { return m_radioItem; }
    void SetRadioItem(bool value);
    int GetGroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int value);
    bool GetAutoCheck() const { return m_autoCheck; }
    void SetAutoCheck(bool value) { m_autoCheck = value; }
    bool GetDefault() const { return m_default; }
    void SetDefault(bool value);
    bool GetVisible() const { return m_visible; }
    void SetVisible(bool value);
    bool GetEnabled() const { return m_enabled; }
    void SetEnabled(bool value);
    TMenuBreak GetBreak() const { return m_break; }
    void SetBreak(TMenuBreak value);
    int GetImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    // The item's own picture, made on first use; shown when the menu has no image for the item.
    TBitmap* GetBitmap();
    void SetBitmap(const TBitmap* value);

    // The command the platform's menu reports for the item.
    UINT GetCommand() const { return m_command; }
    // The platform menu of the sub-items, made on first use.
    HMENU GetHandle();
    bool HandleAllocated() const { return m_handle != nullptr; }

    // OnClick when the item is enabled (after toggling an AutoCheck item).
    virtual void Click();

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;

  private:
    friend class TMenu;

    void Attach(TMenuItem* item, int index);
    void Detach(TMenuItem* item);
    // The item's entry in its parent's platform menu changed.
    void Changed();
    // Lays the platform menu out anew from the sub-items.
    void RebuildHandle();
    // The visible sub-items the platform menu shows, without the lines that would separate nothing.
    std::vector<TMenuItem*> ShownItems() const;
    void FillInfo(MENUITEMINFOA& info, std::string& text);
    bool DrawsItself() const;
    bool HasImage() const;
    void ClearGroup();

    TMenuItem* m_parent = nullptr;
    TMenu* m_menu = nullptr; // set on the root item of a menu
    std::vector<TMenuItem*> m_items;
    HMENU m_handle = nullptr;
    UINT m_command = 0;
    AnsiString m_caption;
    AnsiString m_hint;
    TShortCut m_shortCut = 0;
    bool m_checked = false;
    bool m_radioItem = false;
    int m_groupIndex = 0;
    bool m_autoCheck = false;
    bool m_default = false;
    bool m_visible = true;
    bool m_enabled = true;
    TMenuBreak m_break = mbNone;
    int m_imageIndex = -1;
    std::unique_ptr<TBitmap> m_bitmap;
};

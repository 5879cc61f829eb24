// The base of the main menu and the popup menus: the root item whose sub-items are the menu, the
// platform menu they make, the image list the items take their pictures from, and the lookup of
// items by command and by shortcut.
#pragma once
#include "Menus.h"
#include "ShortCut.h"
#include "TComponent.h"
#include "TMenuItem.h"
#include "windows.h"

#include <memory>

class TCustomImageList;

class TMenu : public TComponent
{
  public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    AnsiString ClassName() const override { return "TMenu"; }

    TMenuItem* GetItems() const { return m_items.get(); }
    // The platform menu, made on first use.
    virtual HMENU GetHandle();

    TCustomImageList* GetImages() const { return m_images; }
    void SetImages(TCustomImageList* images);
    // Every item drawn by the menu rather than by the platform.
    bool GetOwnerDraw() const { return m_ownerDraw; }
    void SetOwnerDraw(bool value);

    // fkCommand: the item of that command; fkHandle: the item whose sub-items make that platform
    // menu; fkShortCut: the enabled, visible item of that shortcut. Null when there is none.
    TMenuItem* FindItem(uintptr_t value, TFindItemKind kind) const;
    // Clicks the item of the shortcut (as FindItem finds it); false when there is none.
    bool IsShortCut(TShortCut shortCut);
    // Clicks the item of the command; false when there is none.
    bool DispatchCommand(UINT command);

    // What the window owning the platform menu passes on: WM_MEASUREITEM and WM_DRAWITEM of the
    // menu's owner-drawn items. True when the message was the menu's.
    bool HandleMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  protected:
    friend class TMenuItem;
    void Notification(TComponent* component, TOperation operation) override;
    // Whether the platform menu is a window's bar (rather than a popup).
    virtual bool IsBar() const { return false; }
    // The items changed: a bar is drawn anew.
    virtual void MenuChanged() {}
    // Redoes every entry (the images or the owner drawing changed).
    void RebuildAll(TMenuItem* item);

  private:
    void MeasureItem(TMenuItem* item, MEASUREITEMSTRUCT& mis);
    void DrawItem(TMenuItem* item, const DRAWITEMSTRUCT& dis);

    std::unique_ptr<TMenuItem> m_items;
    TCustomImageList* m_images = nullptr;
    bool m_ownerDraw = false;
};

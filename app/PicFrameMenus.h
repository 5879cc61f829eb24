// The picture window's two context menus: the object menu (the layers under the pointer, then the
// object commands) and the view menu (the zoom commands).
#pragma once
#include "GPoint.h"
#include "TPopupMenu.h"

#include <memory>

class TMenuItem;
class TPicFrame;

class PicFrameMenus
{
  public:
    explicit PicFrameMenus(TPicFrame& frame);
    ~PicFrameMenus();
    PicFrameMenus(const PicFrameMenus&) = delete;
    PicFrameMenus& operator=(const PicFrameMenus&) = delete;

    // Opens the object menu at a screen point, its first items the layers under that point.
    void ShowLayerMenu(const GPoint& screen);
    void ShowViewMenu(const GPoint& screen);
    TPopupMenu* GetObjectMenu() const { return m_objectMenu.get(); }
    TPopupMenu* GetViewMenu() const { return m_viewMenu.get(); }

  private:
    void BuildObjectMenu();
    void BuildViewMenu();
    void ObjectMenuPopup();

    TPicFrame& m_frame;
    std::unique_ptr<TPopupMenu> m_objectMenu;
    std::unique_ptr<TPopupMenu> m_viewMenu;
    TMenuItem* m_objectFromMaskItem = nullptr;
};

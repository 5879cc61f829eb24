// The main window's picture area: the picture windows living in it, which one is active and the
// order they were activated in, their common state (all maximized or all restored), closing them
// and arranging them.
#pragma once
#include "GFunctor.h"
#include "GcPanel.h"

#include <memory>
#include <vector>

class SkinForm;
namespace BV
{
class Picture;
}

class GcPictureFramePanel : public GcPanel
{
  public:
    typedef std::vector<SkinForm*> FrameVector;
    typedef GFunctorBase1_void<SkinForm*> CbPicFrame;

    // The least step of a cascade; a taller title bar makes it larger.
    static constexpr int kCascadeStep = 20;

    // The main window is told through SetChildMaximized; it may be none.
    GcPictureFramePanel(GcComponent* owner, SkinForm* mainWindow);
    ~GcPictureFramePanel() override;

    // Registers the window as the panel's child and makes it the active one.
    void AddFrame(SkinForm* frame);
    // The window leaves the panel, its successor in the activation order becoming active first.
    void RemoveFrame(SkinForm* frame);

    // Deactivates the old active window, activates this one and tells the listener; nothing for none
    // or for the window already active.
    void SetActiveFrame(SkinForm* frame);
    SkinForm* GetActiveFrame() const { return m_activeFrame; }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    // In the order added.
    const FrameVector& GetFrames() const { return m_frames; }
    // Most recently activated first.
    const FrameVector& GetActivationOrder() const { return m_activationOrder; }
    // The first window, in the order added, that shows the picture; none when none does.
    SkinForm* FindFrameOfPicture(const BV::Picture* picture) const;
    void ActivateNextFrame();
    void ActivatePreviousFrame();
    // Takes the listener over; none removes it.
    void SetActivationListener(CbPicFrame* listener) { m_activationListener.reset(listener); }

    // Through the window's own close path, which may refuse.
    void CloseActiveFrame();
    // Most recently active first; false at the first window that refuses, which stays open with all
    // after it.
    bool CloseAllFrames();

    // A window was maximized: maximized mode on and every window follows.
    void OnFrameMaximized(SkinForm* frame);
    // A window was restored: every window follows; maximized mode stays as it is.
    void OnFrameRestored(SkinForm* frame);
    // Maximized mode off and every window restored.
    void RestoreAllFrames();
    // New picture windows open maximized while it is set.
    void SetMaximizedMode(bool maximized) { m_maximizedMode = maximized; }
    bool IsMaximizedMode() const { return m_maximizedMode; }

    void Cascade();
    void TileMatrix();
    void TileSideBySide();
    void TileOneBelowOther();

    void Resized() override;
    void Paint(GCanvas* canvas) override;

  private:
    // Every window, in the order added, to the skin window state (0 restored, 1 maximized).
    void SetAllWindowStates(uint8_t state);
    void ArrangeGrid(int columns, int rows);
    void MoveToFront(SkinForm* frame);

    SkinForm* m_mainWindow;
    SkinForm* m_activeFrame = nullptr;
    FrameVector m_frames;
    FrameVector m_activationOrder;
    bool m_arranging = false;
    std::unique_ptr<CbPicFrame> m_activationListener;
    bool m_maximizedMode = true;
};

// The main window's picture area: the picture windows living in it, whether they are maximized,
// and the main window told when one is maximized or restored.
#pragma once
#include "GcContainer.h"

#include <vector>

class SkinForm;

class GcPictureFramePanel : public GcContainer
{
  public:
    // The main window is told through SetChildMaximized; it may be none.
    GcPictureFramePanel(GcComponent* owner, SkinForm* mainWindow);

    void AddFrame(SkinForm* frame);
    // A picture window that closes leaves the lists; when it was the active one the next becomes
    // active, and without any left the main window has no maximized child.
    void RemoveFrame(SkinForm* frame);
    // The frame has just been maximized: the others follow it.
    void OnFrameMaximized(SkinForm* frame);
    // The frame has just been restored: every frame is restored.
    void OnFrameRestored(SkinForm* frame);

    const std::vector<SkinForm*>& GetFrames() const { return m_frames; }
    SkinForm* GetActiveFrame() const { return m_activeFrame; }
    void SetActiveFrame(SkinForm* frame) { m_activeFrame = frame; }
    bool IsMaximized() const { return m_maximized; }

  private:
    SkinForm* m_mainWindow;
    std::vector<SkinForm*> m_frames;
    SkinForm* m_activeFrame = nullptr;
    bool m_maximized = false;
};

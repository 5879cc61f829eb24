// The main window's tabbed browser panel: the picture browser and the effect browser behind two
// tab buttons ("Pic" and "Fx") in a 42-pixel column at the left.
#pragma once
#include "GcPanel.h"

#include <cstdint>

class FXBrowser;
class GcButton;
class GcFormContainer;
class PicBrowser;

class GcUniBrowser : public GcPanel
{
  public:
    enum Tab : uint8_t
    {
        kEffectsTab = 0,
        kPicturesTab = 1
    };

    // Takes both browsers; shows the picture browser.
    GcUniBrowser(GcComponent* owner, PicBrowser* pictures, FXBrowser* effects);
    ~GcUniBrowser() override;

    // 0 the effect browser, 1 the picture browser; nothing when that tab shows already.
    void SetActiveTab(uint8_t tab);
    uint8_t GetActiveTab() const { return m_activeTab; }
    // The picture tab follows command 121, the effect tab command 122.
    void UpdateCommandStates();

    void DoLayout() override;

    GcButton* GetPictureButton() const { return m_pictureButton; }
    GcButton* GetEffectButton() const { return m_effectButton; }
    GcFormContainer* GetPictureContainer() const { return m_pictureContainer; }
    GcFormContainer* GetEffectContainer() const { return m_effectContainer; }
    PicBrowser* GetPicBrowser() const { return m_pictures; }
    FXBrowser* GetFxBrowser() const { return m_effects; }

    static constexpr int kTabColumnWidth = 42;
    static constexpr int kPreferredHeight = 120;

  private:
    PicBrowser* m_pictures;
    FXBrowser* m_effects;
    GcButton* m_pictureButton = nullptr;
    GcButton* m_effectButton = nullptr;
    GcFormContainer* m_pictureContainer = nullptr;
    GcFormContainer* m_effectContainer = nullptr;
    // Neither tab before the first SetActiveTab.
    uint8_t m_activeTab = 0xFF;
};

// A component that holds child components and hosted VCL windows and places the children through
// an exchangeable layout manager. Layout runs only in an active tree: layout enabled all the way up
// and the top container docked in a window.
#pragma once
#include "GcComponent.h"
#include "GcComponentVector.h"
#include "WinControlVector.h"

#include <memory>

class GLayoutManager;

class GcContainer : public GcComponent
{
  public:
    // Takes the layout manager (none allowed).
    GcContainer(GcComponent* owner, GLayoutManager* layout, int kind);
    ~GcContainer() override;

    bool Accept(void* arg) override { return GcComponent::Accept(arg); }
    bool LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override;
    GPoint GetPreferredSize() override;
    void SetPreferredSize(const GPoint& size) override;
    bool HasHeightForWidth() override;
    int GetWidthForHeight(int height) override;
    int GetHeightForWidth(int width) override;
    void SetFixedSize(const GPoint& size) override;
    void InvalidateLayout() override;
    void Resized() override;
    void EnabledChanged() override;
    virtual void DoLayout();

    bool Add(GcComponent* child);
    bool Remove(GcComponent* child);
    bool AddControl(TWinControl* control);
    bool RemoveControl(TWinControl* control);
    void SetLayout(GLayoutManager* layout);
    GLayoutManager* GetLayout() const { return m_layout.get(); }
    void SetLayoutEnabled(bool enabled);
    bool IsLayoutActive() const;
    void SetFixedSizeAdaption(bool fixed);

    const GcComponentVector& GetChildren() const { return m_children; }
    const WinControlVector& GetControls() const { return m_controls; }

  private:
    std::unique_ptr<GLayoutManager> m_layout;
    GcComponentVector m_children;
    WinControlVector m_controls;
    bool m_fixedSize = true;
    bool m_layoutEnabled = true;
};

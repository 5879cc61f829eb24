// A collapsible section: a header bar over one content component that a click on the header
// shows or hides. Stacks of them make accordion-like side panels.
#pragma once
#include "GcContainer.h"

#include <memory>

class GcSnapPanelHeader;

class GcSnapPanel : public GcContainer
{
  public:
    // The content stays owned as the caller made it; the panel takes its caption and starts
    // collapsed.
    GcSnapPanel(GcComponent* owner, GcComponent* content);
    ~GcSnapPanel() override;

    void Expand();
    void Collapse();
    bool IsCollapsed() const { return m_collapsed; }
    GcSnapPanelHeader* GetHeader() const { return m_header.get(); }
    GcComponent* GetContent() const { return m_content; }

  private:
    bool m_collapsed = false;
    std::unique_ptr<GcSnapPanelHeader> m_header;
    GcComponent* m_content;
};

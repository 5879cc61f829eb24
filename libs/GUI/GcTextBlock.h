// A multi-line text wrapped at word boundaries to the component's width; its height follows its
// width, answered from the same word layout it paints.
#pragma once
#include "GcComponent.h"
#include "TextSegmentVector.h"

#include <functional>

class TCanvas;

class GcTextBlock : public GcComponent
{
  public:
    // Docks into the program's main window, when there is one, until a container takes it; text
    // is measured on the block's own buffer, so it works without one too.
    explicit GcTextBlock(GcComponent* owner);
    ~GcTextBlock() override;

    void SetCaption(const GString& caption) override;
    bool Accept(void* arg) override { return GcComponent::Accept(arg); }
    bool LoadFromXml(const TiXmlElement* element, GDlgCompPtrMap& names) override
    {
        return GcComponent::LoadFromXml(element, names);
    }
    bool HasHeightForWidth() override { return true; }
    int GetWidthForHeight(int /*height*/) override { return 230; }
    int GetHeightForWidth(int width) override;
    void Paint(GCanvas* canvas) override;

    const TextSegmentVector& GetSegments() const { return m_segments; }

  private:
    // The canvas of measuring and drawing, with its font size set.
    TCanvas* TextCanvas();
    // Places every word for the wrap width; gives the height of the whole text.
    int Layout(int maxWidth, const std::function<void(const TextSegment&, int x, int y)>& place);

    TextSegmentVector m_segments;
};

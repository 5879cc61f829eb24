// One row or one column of the visible children, with gaps around and between them; nothing
// wraps. Children answering height-for-width are flexible and sized by the space given.
#pragma once
#include "GLayoutManager.h"

#include <cstdint>

class FlowLayout : public GLayoutManager
{
  public:
    // Orientation 0 a row, 1 a column; alignments 0 start, 1 end, 2 centre.
    FlowLayout(uint8_t orientation, uint8_t hAlign, uint8_t vAlign, int hgap, int vgap);

    GPoint GetPreferredSize(GcContainer* container) override;
    int GetWidthForHeight(GcContainer* container, int height) override;
    int GetHeightForWidth(GcContainer* container, int width) override;
    void DoLayout(GcContainer* container) override;
    bool LoadFromXml(const TiXmlElement* element) override;

    uint8_t GetOrientation() const { return m_orientation; }
    int GetHGap() const { return m_hgap; }
    int GetVGap() const { return m_vgap; }

  private:
    enum class Question
    {
        Preferred,
        WidthForHeight,
        HeightForWidth
    };
    // (W, H) of the children for the question; `given` is the height or width asked about.
    GPoint Measure(GcContainer* container, Question question, int given) const;

    uint8_t m_orientation;
    uint8_t m_hAlign;
    uint8_t m_vAlign;
    int m_hgap;
    int m_vgap;
};

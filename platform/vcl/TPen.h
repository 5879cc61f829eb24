// The class library's pen: colour, width, style and the ROP2 mode lines are drawn with. The
// HPEN is made on first use and made anew after a change; OnChange tells the owning canvas, which
// lets go of the old pen before it is freed.
#pragma once
#include "TColor.h"

#include <functional>

enum TPenStyle
{
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame,
};

// Each mode draws with the ROP2 of the same name (pmCopy: R2_COPYPEN, pmNotXor: R2_NOTXORPEN …).
enum TPenMode
{
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor,
};

class TPen
{
  public:
    TPen() = default;
    ~TPen();
    TPen(const TPen&) = delete;
    TPen& operator=(const TPen&) = delete;

    TColor GetColor() const { return m_color; }
    void SetColor(TColor color);
    int GetWidth() const { return m_width; }
    void SetWidth(int width);
    TPenStyle GetStyle() const { return m_style; }
    void SetStyle(TPenStyle style);
    TPenMode GetMode() const { return m_mode; }
    void SetMode(TPenMode mode);

    // The pen made from the properties; the pen keeps it. Setting a handle takes its colour,
    // width and style and the handle's ownership.
    HPEN GetHandle();
    void SetHandle(HPEN pen);
    void Assign(const TPen& source);

    // The ROP2 mode of Mode.
    int Rop2() const;

    std::function<void()> OnChange;

  private:
    void Changed();
    void FreeHandle();

    TColor m_color = clBlack;
    int m_width = 1;
    TPenStyle m_style = psSolid;
    TPenMode m_mode = pmCopy;
    HPEN m_handle = nullptr;
};

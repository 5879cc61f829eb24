// What a step page's modal session asks of the task assistant: which page shows, the page's
// caption and the sizes that the picture-size and canvas-size pages give and take.
#pragma once
#include "GPoint.h"
#include "GString.h"

class Effect;

class TutorPages
{
  public:
    TutorPages() = default;
    TutorPages(const TutorPages&) = delete;
    TutorPages& operator=(const TutorPages&) = delete;
    virtual ~TutorPages() = default;

    // Switches to the category page (0) or a step page (1 to 19) and builds that page.
    virtual void ShowPage(int page) = 0;
    // The caption of the page that shows; empty when none does.
    virtual GString GetPageCaption() const = 0;
    // The title of a page 1 to 19 as the assistant's page table names it.
    virtual GString GetPageTitle(int page) const = 0;
    // The picture's size, given to the picture-size and canvas-size pages when they open.
    virtual void SetPictureSize(const GPoint& size) = 0;
    // The size (and, for the canvas, the anchor 0 .. 8) the user chose on those pages.
    virtual GPoint GetChosenSize() const = 0;
    virtual unsigned char GetChosenAnchor() const = 0;
    // The effect the page's session started on the current layer, for the page that steers it;
    // the session keeps it.
    virtual void SetPageEffect(Effect*) {}
};

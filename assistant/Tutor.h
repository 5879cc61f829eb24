// The task assistant: its category page (0) and its nineteen step pages, a panel in the west of
// the main window, hidden until a session shows it. What exists of it so far is what a step
// page's modal session asks of it: which page shows, the page's caption and the sizes that the
// picture-size and canvas-size pages give and take.
#pragma once
#include "FlowLayout.h"
#include "GPoint.h"
#include "GString.h"
#include "GcPanel.h"
#include "TutorPages.h"

class Tutor : public GcPanel, public TutorPages
{
  public:
    // The panel's width beside the tools bar.
    static constexpr int kWidth = 200;

    explicit Tutor(GcComponent* owner = nullptr) : GcPanel(owner, new FlowLayout(1, 0, 0, 0, 0)) { Hide(); }

    GPoint GetPreferredSize() override { return GPoint(kWidth, GcPanel::GetPreferredSize().y); }

    // Switches to the category page (0) or a step page (1 to 19) and builds that page.
    void ShowPage(int page) override { m_page = page; }
    int GetPage() const { return m_page; }

    // The caption of the page that shows.
    GString GetPageCaption() const override { return m_caption; }
    void SetPageCaption(const GString& caption) { m_caption = caption; }

    // The picture's size, given to the picture-size and canvas-size pages when they open; the
    // chosen size starts there.
    void SetPictureSize(const GPoint& size) override
    {
        m_pictureSize = size;
        m_chosenSize = size;
    }
    GPoint GetPictureSize() const { return m_pictureSize; }
    // The size (and, for the canvas, the anchor 0 .. 8) the user chose on those pages.
    GPoint GetChosenSize() const override { return m_chosenSize; }
    void SetChosenSize(const GPoint& size) { m_chosenSize = size; }
    unsigned char GetChosenAnchor() const override { return m_anchor; }
    void SetChosenAnchor(unsigned char anchor) { m_anchor = anchor; }

  private:
    int m_page = 0;
    GString m_caption;
    GPoint m_pictureSize;
    GPoint m_chosenSize;
    unsigned char m_anchor = 0;
};

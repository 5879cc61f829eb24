/*
 * Shows a caption as word-wrapped text. SetCaption cuts it into measured words and line breaks;
 * Layout then places these for a given width. GetHeightForWidth and Paint both run Layout, so the
 * measured height matches what is drawn at the same width. The canvas font is set through
 * TextCanvas before each use, which keeps the stored word sizes valid.
 */
#include "GcTextBlock.h"

#include "TApplication.h"
#include "TCanvas.h"
#include "TCustomForm.h"

#include <string_view>

namespace
{
constexpr int kFontSize = 10;
// An empty line is as high as this, whatever the font.
constexpr int kEmptyLineHeight = 10;

// The parts between separators; empty parts count.
std::vector<std::string_view> SplitAt(std::string_view text, char separator)
{
    // The views point into the given text, which must outlive them. Splitting "a", two spaces, "b"
    // at the space gives "a", an empty part and "b".
    std::vector<std::string_view> parts;
    for (size_t start = 0;;)
    {
        const size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
        {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}
} // namespace

GcTextBlock::GcTextBlock(GcComponent* owner) : GcComponent(owner, 0)
{
    SetDoubleBuffered(true);
    // Start-up errors and tests have no main window: the back buffer measures all the same.
    if (TCustomForm* main = Application ? Application->GetMainForm() : nullptr)
        SetParentWindow(main);
}

GcTextBlock::~GcTextBlock() = default;

TCanvas* GcTextBlock::TextCanvas()
{
    TCanvas* canvas = GetVclCanvas();
    canvas->GetFont()->SetSize(kFontSize);
    return canvas;
}

// Each line ends in a LineBreak segment, the last one too: "a\n\nb" becomes a, break, break, b,
// break. An empty caption leaves no segments and so a height of 0.
void GcTextBlock::SetCaption(const GString& caption)
{
    m_segments.clear();
    const std::string_view text(caption.GetData(), static_cast<size_t>(caption.GetLength()));
    if (!text.empty())
    {
        TCanvas* canvas = TextCanvas();
        for (std::string_view line : SplitAt(text, '\n'))
        {
            if (!line.empty())
                for (std::string_view word : SplitAt(line, ' '))
                {
                    auto segment = std::make_unique<TextSegment>();
                    // Copied through a string because a view has no terminating null.
                    segment->text = GString(std::string(word).c_str());
                    // Measured once here, so that Layout can run for many widths without measuring
                    // words again.
                    const TSize extent = canvas->TextExtent(AnsiString(segment->text.GetData()));
                    segment->width = extent.cx;
                    segment->height = extent.cy;
                    m_segments.push_back(std::move(segment));
                }
            auto lineBreak = std::make_unique<TextSegment>();
            lineBreak->kind = TextSegment::LineBreak;
            m_segments.push_back(std::move(lineBreak));
        }
    }
    GcComponent::SetCaption(caption);
    // New text can need another height.
    InvalidateLayout();
}

// Walks the segments, calls place for every word with its top-left position, and returns the total
// height. An empty place only measures.
int GcTextBlock::Layout(int maxWidth, const std::function<void(const TextSegment&, int x, int y)>& place)
{
    const int space = TextCanvas()->TextWidth(" ");
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int wordsOnLine = 0;
    int wordsSinceBreak = 0;
    for (const auto& segment : m_segments)
    {
        if (segment->kind == TextSegment::LineBreak)
        {
            // Tests wordsSinceBreak, not wordsOnLine, because wrapping sets the latter to 0
            // although a word stands on the new line.
            y += wordsSinceBreak == 0 ? kEmptyLineHeight : lineHeight;
            x = 0;
            lineHeight = 0;
            wordsOnLine = 0;
            wordsSinceBreak = 0;
            continue;
        }
        // The word after a wrapped one is not tested: it always joins it on the new line.
        if (wordsOnLine != 0 && x + segment->width > maxWidth)
        {
            // With a width of 100, a space of 4 and words of 60 and 50, the second would end at 64
            // + 50 = 114, so it moves to x = 0 on the next line. The first word of a line is never
            // wrapped, even if it is too wide.
            y += lineHeight;
            x = 0;
            lineHeight = 0;
            wordsOnLine = 0;
        }
        else
            ++wordsOnLine;
        if (segment->height > lineHeight)
            lineHeight = segment->height;
        if (place)
            place(*segment, x, y);
        ++wordsSinceBreak;
        // Empty words from repeated spaces still add a space here, so the gap is kept.
        x += segment->width + space;
    }
    // After a closing line break lineHeight is 0 and y alone is the height.
    return y + lineHeight;
}

int GcTextBlock::GetHeightForWidth(int width)
{
    return Layout(width, nullptr);
}

void GcTextBlock::Paint(GCanvas* /*canvas*/)
{
    TCanvas* canvas = TextCanvas();
    canvas->GetBrush()->SetColor(static_cast<TColor>(GetBackgroundColor().GetBGR()));
    canvas->GetBrush()->SetStyle(bsSolid);
    // Clears the whole area first, so that no earlier text shows between the words.
    canvas->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
    Layout(GetWidth(), [canvas](const TextSegment& word, int x, int y)
           { canvas->TextOut(x, y, AnsiString(word.text.GetData())); });
}

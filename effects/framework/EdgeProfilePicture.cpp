/*
 * Draws an edge profile as a bar chart, one pixel column per entry, on a white square bitmap that
 * the caller then owns.
 */
#include "EdgeProfilePicture.h"

#include "EdgeProfiles.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <algorithm>

static_assert(kEdgeProfileLength >= kEdgeProfilePictureSize, "one profile entry per column");

std::unique_ptr<TBitmap> EdgeProfilePicture(int profile)
{
    constexpr int size = kEdgeProfilePictureSize;
    auto picture = std::make_unique<TBitmap>();
    picture->SetSize(size, size);
    TCanvas* canvas = picture->GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, size, size));
    // One column per profile entry, from the bottom row up to the height.
    canvas->GetBrush()->SetColor(clGray);
    const unsigned char* heights = kEdgeProfiles[std::clamp(profile, 0, kEdgeProfileCount - 1)];
    for (int x = 0; x < size; ++x)
    {
        // Integer scaling to 28 rows: height 0 gives top 30, a single pixel; 255 gives top 2. Row
        // 31 and the two top rows stay white.
        const int top = size - 2 - heights[x] * (size - 4) / 255;
        canvas->FillRect(TRect(x, top, x + 1, size - 1));
    }
    return picture;
}

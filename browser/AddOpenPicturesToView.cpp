/*
 * Builds a file list entry for each open picture and draws its thumbnail from the picture in
 * memory. AddOpenPicturesToView fills a description, has OpenPictureThumbnailSize work out the
 * scaled size, lets RenderThumbnail draw into the description's bitmap and then hands the
 * description to the list. One PictureView serves all the entries of a call.
 */
#include "AddOpenPicturesToView.h"

#include "BrowserHost.h"
#include "EditorFileDesc.h"
#include "GCanvas.h"
#include "GFileName.h"
#include "Picture.h"
#include "PictureView.h"
#include "TFileListView.h"
#include "ViewRequest.h"

#include <algorithm>
#include <cstdint>
#include <memory>

GPoint OpenPictureThumbnailSize(int pictureWidth, int pictureHeight, int boxWidth, int boxHeight)
{
    // 64 bits keep the products below from overflowing.
    int64_t w = pictureWidth;
    int64_t h = pictureHeight;
    if ((w > boxWidth || h > boxHeight) && w > 0 && h > 0 && boxHeight > 0)
    {
        // boxWidth / boxHeight > w / h, compared without division.
        if (int64_t(boxWidth) * h > w * int64_t(boxHeight))
        {
            // A 1000 x 3000 picture in a 160 x 120 box: 160 * 3000 is more than 1000 * 120, so the
            // height decides and the width is 1000 * 120 / 3000 = 40.
            w = w * boxHeight / h;
            h = boxHeight;
        }
        else
        {
            h = h * boxWidth / w;
            w = boxWidth;
        }
    }
    // Division can round a thin side to 0: 5000 x 10 in a 160 x 120 box gives a height of 10 * 160
    // / 5000 = 0, raised to 1 here.
    w = std::max<int64_t>(1, std::min<int64_t>(w, boxWidth));
    h = std::max<int64_t>(1, std::min<int64_t>(h, boxHeight));
    return GPoint(int(w), int(h));
}

namespace
{

// Renders the picture into the description's bitmap through a memory DC beside the list's.
void RenderThumbnail(PictureView& view, BV::Picture* picture, EditorFileDesc& desc, const GPoint& size)
{
    HBITMAP bitmap = desc.GetThumbnailBitmap();
    if (!bitmap)
        return;
    HDC dc = CreateCompatibleDC(desc.GetDeviceContext());
    if (!dc)
        return;
    // The block below ends the canvas while the DC it draws on still exists.
    HGDIOBJ old = SelectObject(dc, bitmap);
    {
        GCanvas canvas(dc);
        ViewRequest request;
        request.picture = picture;
        request.canvas = &canvas;
        request.clipRect = GRect(0, 0, size.x, size.y);
        request.clientSize = size;
        request.destinationOrigin = GPoint(0, 0);
        request.thumbnailSize = size;
        view.RenderThumbnail(request);
    }
    // GDI batches its drawing calls; the flush completes them before the bitmap's pixels are used.
    // The old bitmap goes back in before the DC is deleted, so ours is no longer selected
    // anywhere.
    GdiFlush();
    SelectObject(dc, old);
    DeleteDC(dc);
}

} // namespace

void AddOpenPicturesToView(TFileListView* list)
{
    if (!list)
        return;
    const std::vector<BV::Picture*> pictures = g_browserHost.GetOpenPictures();
    if (pictures.empty())
        return;
    std::unique_ptr<PictureView> view;
    const int boxWidth = list->GetThumbWidth();
    const int boxHeight = list->GetThumbHeight();
    for (BV::Picture* picture : pictures)
    {
        if (!picture)
            continue;
        auto desc = std::make_unique<EditorFileDesc>(list->GetDescDC());
        desc->SetName(GFileName(picture->GetName()).GetFileName(true));
        desc->SetPicture(picture);
        desc->ReadInfo();
        desc->MakeThumbnail(boxWidth, boxHeight);
        desc->SetPictureSize(picture->GetWidth(), picture->GetHeight());
        const GPoint size =
            OpenPictureThumbnailSize(picture->GetWidth(), picture->GetHeight(), boxWidth, boxHeight);
        desc->SetThumbnailSize(size.x, size.y);
        // Made at the first real picture, so a list of nulls creates no view.
        if (!view)
            view = std::make_unique<PictureView>();
        RenderThumbnail(*view, picture, *desc, size);
        // Until this release the unique_ptr frees the description if a step above throws.
        list->AppendDescription(desc.release());
    }
}

/*
 * Fills the browser with an item for each effect sample that loads and finds items by effect
 * index. The constructor does the loading, so without a loader service at that moment the browser
 * starts empty.
 */
#include "FXBrowser.h"

#include "Core.h"
#include "FxBrowserEffects.h"
#include "FxThumbBrowserItem.h"
#include "LoaderService.h"
#include "Picture.h"
#include "ProgramFolders.h"
#include "RStr.h"

namespace
{

constexpr int kCaptionText = 49424;

} // namespace

FXBrowser::FXBrowser(TComponent*) : TThumbBrowser(nullptr)
{
    SetCaption(LoadRStrGString(kCaptionText));
    LoadEffectThumbnails();
}

GPoint FXBrowser::GetCellSize()
{
    const int h = GetContentHeight();
    return GPoint(h, h);
}

void FXBrowser::LoadEffectThumbnails()
{
    LoaderService* loader = Core::GetLoaderSrv();
    const GFileName folder = GetProgramFolder();
    if (!loader || folder.IsEmpty())
        return;
    for (int i = 0; i < FxBrowserEffects::kCount; ++i)
    {
        GFileName path = folder;
        path += FxBrowserEffects::GetSampleName(i);
        BV::Picture* picture = nullptr;
        // A result other than 0 may still come with a picture, which is deleted here; a good one
        // is handed to the item.
        if (loader->Load(path, picture, 0, false, false, nullptr) != 0 || !picture)
        {
            delete picture;
            continue;
        }
        auto* item = new FxThumbBrowserItem(nullptr);
        item->Show();
        AppendItem(item);
        item->SetEffect(i, FxBrowserEffects::GetCaption(i), picture);
    }
}

// Compares the items' own indices, because positions shift after a skipped sample: without sample
// 2, the item at position 2 has index 3.
FxThumbBrowserItem* FXBrowser::FindItem(int index) const
{
    for (const auto& item : GetItems())
        if (auto* fx = dynamic_cast<FxThumbBrowserItem*>(item.get()); fx && fx->GetIndex() == index)
            return fx;
    return nullptr;
}

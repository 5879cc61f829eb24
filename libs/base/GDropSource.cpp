/*
 * Runs an OLE drag and returns when the user has dropped or cancelled. DoDragDrop asks each
 * handler for its format and block, gathers them in temporary arrays, wraps those in a data object
 * beside a drop source, and turns the system's answer into its own result code. Handlers are held
 * as plain pointers, so they must stay alive while they are in the list.
 */
#include "GDropSource.h"

#include "GDataObjectWrapper.h"
#include "GDropSourceTypeHandler.h"
#include "GDropSourceWrapper.h"

#include <algorithm>
#include <new>

bool GDropSource::AddHandler(GDropSourceTypeHandler* handler)
{
    if (!handler)
        return false;
    m_handlers.push_back(handler);
    return true;
}

bool GDropSource::RemoveHandler(GDropSourceTypeHandler* handler)
{
    auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (it == m_handlers.end())
        return false;
    m_handlers.erase(it);
    return true;
}

int GDropSource::DoDragDrop(DWORD& effect)
{
    effect = 0;
    // Failure is the default; only a completed drop or a cancel changes it.
    int result = 2;
    GDropSourceWrapper* source = new (std::nothrow) GDropSourceWrapper;
    if (!source)
        return 2;
    if (m_handlers.empty())
    {
        source->Release();
        return 2;
    }
    const size_t n = m_handlers.size();
    auto* formats = new (std::nothrow) FORMATETC[n];
    auto* media = new (std::nothrow) STGMEDIUM[n];
    if (!formats || !media)
    {
        delete[] formats;
        delete[] media;
        source->Release();
        return 2;
    }
    for (size_t i = 0; i < n; ++i)
    {
        formats[i] = MakeFormatEtc(m_handlers[i]->GetFormat());
        media[i] = STGMEDIUM{};
        media[i].tymed = TYMED_HGLOBAL;
        media[i].hGlobal = m_handlers[i]->GetData();
        media[i].pUnkForRelease = nullptr;
    }
    GDataObjectWrapper* data = GDataObjectWrapper::Create(formats, media, int(n));
    // Create has made its own copies of the arrays, so these can go whether or not it succeeded.
    delete[] formats;
    delete[] media;
    if (!data)
    {
        source->Release();
        return 2;
    }
    DWORD reported = DROPEFFECT_NONE;
    const HRESULT hr = ::DoDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &reported);
    if (hr == DRAGDROP_S_DROP)
    {
        result = 0;
        // A drop reported with any other value still counts as dropped, but effect stays 0.
        if (reported == DROPEFFECT_COPY || reported == DROPEFFECT_MOVE)
            effect = reported;
    }
    else if (hr == DRAGDROP_S_CANCEL)
        result = 1;
    // Gives up the creator's reference; a receiver that still holds the data object keeps it
    // alive.
    data->Release();
    source->Release();
    return result;
}

#include "Picture.h"

#include "GEx.h"
#include "Object.h"
#include "RStr.h"
#include "Selection.h"

#include <climits>
#include <mutex>
#include <unordered_map>

namespace BV {

namespace {

// The living pictures by stream reference. Pictures may be made on more than one thread (the
// preview thread copies them), so the registry is locked.
std::mutex s_refLock;
std::unordered_map<uint32_t, Picture*> s_refs;
uint32_t s_lastRef = 0;

uint32_t RegisterPicture(Picture* picture)
{
    std::lock_guard<std::mutex> lock(s_refLock);
    do
        ++s_lastRef;
    while (s_lastRef == 0 || s_refs.count(s_lastRef));
    s_refs[s_lastRef] = picture;
    return s_lastRef;
}

void UnregisterPicture(uint32_t ref)
{
    std::lock_guard<std::mutex> lock(s_refLock);
    s_refs.erase(ref);
}

} // namespace

Picture::Picture(const GPoint& size) : m_streamRef(RegisterPicture(this))
{
    Object* background = nullptr;
    try
    {
        m_selection = new Selection(size);
        background = new Object(GPoint(0, 0), size, this);
        m_layers.push_back(background);
    }
    catch (...)
    {
        delete background;
        delete m_selection;
        UnregisterPicture(m_streamRef);
        throw GExNoMemory();
    }
    background->SetName(LoadRStrGString(49567));
    m_background = background;
}

Picture::~Picture()
{
    UnregisterPicture(m_streamRef);
    m_closing = true;
    for (Layer* layer : m_layers)
        delete layer;
    m_layers.clear();
    m_background = nullptr;
    delete m_selection;
    m_selection = nullptr;
}

Picture* Picture::FromStreamRef(uint32_t ref)
{
    std::lock_guard<std::mutex> lock(s_refLock);
    auto it = s_refs.find(ref);
    return it == s_refs.end() ? nullptr : it->second;
}

GPoint Picture::GetSize() const
{
    if (m_closing || !m_background)
        return GPoint(1, 1);
    return m_background->GetSize();
}

Layer* Picture::GetLayer(int index) const
{
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    return m_layers[index];
}

Layer* Picture::GetObject(int index) const
{
    return index == 0 ? nullptr : GetLayer(index);
}

int Picture::IndexOfLayer(const Layer* layer) const
{
    if (!layer)
        return 0;
    for (int i = 0; i < GetLayerCount(); ++i)
        if (m_layers[i] == layer)
            return i;
    return -1;
}

bool Picture::InsertLayer(Layer* layer, int index)
{
    if (!layer)
        return false;
    layer->SetPicture(this);
    if (index >= 0 && index <= GetLayerCount())
        m_layers.insert(m_layers.begin() + index, layer);
    else
        m_layers.push_back(layer);
    return true;
}

GString Picture::MakeUniqueLayerName(const GString& base) const
{
    const GString prefix = base + " ";
    int n = 1;
    for (const Layer* layer : m_layers)
    {
        if (!layer)
            continue;
        const GStringVector parts = layer->GetName().Split(prefix);
        if (parts.size() == 2 && parts[0].IsEmpty())
        {
            // A text that is no number reads as 0.
            int number = 0;
            if (!parts[1].ToInt(number))
                number = 0;
            // The largest number cannot be followed; the name then repeats rather than wraps.
            n = number < INT_MAX ? number + 1 : INT_MAX;
        }
    }
    GString name = prefix;
    name += GString(n);
    return name;
}

} // namespace BV

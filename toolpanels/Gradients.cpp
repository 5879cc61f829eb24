/*
 * Loads a folder of gradient files into a list sorted by name, evaluates and edits the gradients,
 * paints previews and writes changed ones back. A gradient is a linked list of stops in ascending
 * position. A colour lookup scales its value to 0 to 0xffff, finds the segment with FindSegment
 * and blends the segment's two ends in Evaluate. The move methods act on the selection stored in
 * the gradient, so a stop or segment must be selected first. Edits set the modified flag, by which
 * SaveModified picks what to write.
 */
#include "Gradients.h"

#include "ShowMessageBox.h"
#include "bitblt.h"
#include "dib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace
{

// Not owned, and shared by all Gradients objects. The destructor resets it when it deletes the
// gradient it points to.
Gradient* s_current = nullptr;

// Compares as Windows lower-casing would for the letters A to Z, byte by byte.
int CompareNames(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Unsigned bytes make characters from 0x80 up sort after the ASCII ones. "Blue" and "blue"
        // compare equal, and "_" (0x5f) sorts before every letter because letters count as 0x61
        // and up.
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Reached only when both bytes are equal, so a zero here ends both names. A name that is a
        // prefix of the other has already returned -1 or 1 above.
        if (!ca)
            return 0;
    }
}

bool HasGradientExtension(const std::string& name)
{
    // Without this test size() - 4 would wrap around for a short name and substr would throw.
    if (name.size() < 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension == ".pgr";
}

uint32_t ReadU32(const unsigned char* bytes)
{
    // The top byte is widened before the shift, since as an int a value of 0x80 or more would run
    // into the sign bit. The bytes 34 12 00 80 give 0x80001234.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutU32(unsigned char* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t Distance(uint32_t a, uint32_t b)
{
    return a > b ? a - b : b - a;
}

struct FileCloser
{
    // unique_ptr calls its deleter only for a non-null pointer, so a failed fopen needs no extra
    // care.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A stop count beyond this cannot be a file the program wrote and is read as broken.
constexpr long kMaxFileSize = 16 * 1024 * 1024;

} // namespace

Gradients::Gradients(const GFileName& folder) : m_folder(folder)
{
    // Listed by path: the current folder is shared by every thread and stays as it is.
    std::error_code error;
    // With an error code nothing is thrown for a missing or unreadable folder: the loop is skipped
    // and the list falls back to the default gradient.
    std::filesystem::directory_iterator entries(std::filesystem::path(folder.GetData()), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error))
    {
        const std::string name = entries->path().filename().string();
        // Names beginning with a dot are left out, which matches IsPlainName: such a gradient
        // could not be written back.
        if (name.empty() || name[0] == '.' || !HasGradientExtension(name))
            continue;
        std::error_code kindError;
        if (!entries->is_regular_file(kindError))
            continue;
        if (Gradient* gradient = ReadFile(GFileName(entries->path().string().c_str())))
            m_gradients.push_back(gradient);
    }
    Sort();
    // The default gradient is marked modified, so the next SaveModified writes it to the folder.
    if (m_gradients.empty())
        m_gradients.push_back(CreateDefault());
}

Gradients::Gradients(const Gradients* other)
{
    if (!other)
        return;
    m_folder = other->m_folder;
    // The source is already in its order, so no sort is needed. The current gradient stays the one
    // in the source library, not its copy.
    for (const Gradient* gradient : other->m_gradients)
        m_gradients.push_back(CopyGradient(gradient));
}

Gradients::~Gradients()
{
    for (Gradient* gradient : m_gradients)
    {
        // Clears the program-wide pointer before the gradient goes, so that it does not dangle.
        if (gradient == s_current)
            s_current = nullptr;
        delete gradient;
    }
}

Gradient* Gradients::GetGradient(int index) const
{
    return index >= 0 && index < GetCount() ? m_gradients[index] : nullptr;
}

int Gradients::IndexOf(const Gradient* gradient) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_gradients[i] == gradient)
            return i;
    // One past the last index, for which GetGradient returns null.
    return GetCount();
}

void Gradients::Sort()
{
    // Bubble sort that swaps only strictly greater neighbours, so equal names keep their order.
    for (size_t end = m_gradients.size(); end > 1; --end)
        for (size_t i = 0; i + 1 < end; ++i)
            if (CompareNames(m_gradients[i]->name, m_gradients[i + 1]->name) > 0)
                std::swap(m_gradients[i], m_gradients[i + 1]);
}

void Gradients::Append(Gradient* gradient)
{
    if (!gradient)
        return;
    m_gradients.push_back(gradient);
    Sort();
}

Gradient* Gradients::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Ownership passes to the caller, who must delete the gradient or append it to a library.
    Gradient* gradient = m_gradients[index];
    m_gradients.erase(m_gradients.begin() + index);
    return gradient;
}

Gradient* Gradients::CreateDefault()
{
    Gradient* gradient = new Gradient;
    std::strcpy(gradient->name, "Default");
    // A new Gradient already brings its first stop, so only the last one is allocated here. The
    // top byte of a colour is its transparency: 0xFFFFFFFF is fully transparent white and 0 is
    // opaque black.
    gradient->firstStop->position = 0;
    gradient->firstStop->midpoint = 0x8000;
    gradient->firstStop->color = 0xFFFFFFFFu;
    GradientStop* last = new GradientStop;
    last->position = 0xffff;
    last->midpoint = 0x8000;
    last->color = 0;
    gradient->firstStop->next = last;
    gradient->modified = true;
    return gradient;
}

Gradient* Gradients::CopyGradient(const Gradient* gradient)
{
    if (!gradient)
        return nullptr;
    Gradient* copy = new Gradient;
    std::memcpy(copy->name, gradient->name, sizeof(copy->name));
    copy->name[sizeof(copy->name) - 1] = 0;
    // tail points to the link that the next stop goes into, so the first stop needs no special
    // case. The stop that came with the new gradient is deleted first, or it would leak.
    GradientStop** tail = &copy->firstStop;
    delete *tail;
    *tail = nullptr;
    for (const GradientStop* stop = gradient->firstStop; stop; stop = stop->next)
    {
        GradientStop* stopCopy = new GradientStop(*stop);
        // Ends the new list here until the next copy is linked, instead of leaving a link into the
        // source list.
        stopCopy->next = nullptr;
        *tail = stopCopy;
        tail = &stopCopy->next;
    }
    // A source without stops still yields a copy with one stop.
    if (!copy->firstStop)
        copy->firstStop = new GradientStop;
    return copy;
}

uint32_t Gradients::GetColorAt(const Gradient* gradient, uint32_t first, uint32_t last, uint32_t value)
{
    if (!gradient || !gradient->firstStop || last < first)
        return 0;
    // A value with the top bit set is a negative number passed as unsigned, so it is held at the
    // start rather than at the end.
    if (value < first || (value & 0x80000000u))
        value = first;
    else if (value > last)
        value = last;
    // Dividing by the number of steps, not the distance, avoids a zero divisor when first equals
    // last. On a scale of 0 to 255 the value 128 gives 128 * 65535 / 256 = 32767. The product fits
    // 32 bits as long as last - first is below 65536.
    const uint32_t t = (value - first) * 0xffffu / (last - first + 1);
    return Evaluate(FindSegment(gradient, t), t);
}

const GradientStop* Gradients::FindSegment(const Gradient* gradient, uint32_t position)
{
    const GradientStop* stop = gradient ? gradient->firstStop : nullptr;
    if (!stop || position < stop->position)
        return stop;
    // Each segment includes its start and excludes its end, so among stops at one place the last
    // one is found. A position at or past the last stop gives that stop, which has no next. This
    // relies on ascending stops.
    for (; stop->next; stop = stop->next)
        if (stop->position <= position && position < stop->next->position)
            return stop;
    return stop;
}

uint32_t Gradients::Evaluate(const GradientStop* stop, uint32_t position)
{
    if (!stop)
        return 0;
    const GradientStop* next = stop->next;
    if (position <= stop->position || !next)
        return stop->color;
    // f is the place within the segment, 0 to 0xffff. The position must not lie beyond the next
    // stop. The equal case keeps the divisor from being zero.
    const uint32_t f = next->position == stop->position
                           ? 0x7fffu
                           : (position - stop->position) * 0xffffu / (next->position - stop->position);
    // The midpoint is the fraction at which both colours have equal weight. h is the weight of the
    // next colour, 0 to 0x10000, rising in two straight pieces that meet at 0x8000. With a
    // midpoint of 0x4000, f = 0x4000 gives h = 0x8000, and f = 0xffff gives 0x10000. The tests for
    // 0 and 0xffff guard the divisions.
    const uint32_t m = stop->midpoint;
    uint32_t h;
    if (f <= m)
        h = m == 0 ? 0 : f * 0x8000u / m;
    else
        h = m >= 0xffff ? 0x10000u : (f - m) * 0x8000u / (0xffffu - m) + 0x8000u;
    uint32_t color = 0;
    // Blends the four bytes separately, transparency included. For a = 0, b = 255 and h = 0x8000
    // the result is 127, as the fraction is cut off.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t a = (stop->color >> shift) & 0xff, b = (next->color >> shift) & 0xff;
        color |= (((b * h + a * (0x10000u - h)) >> 16) & 0xff) << shift;
    }
    return color;
}

int Gradients::GetStopCount(const Gradient* gradient)
{
    int count = 0;
    for (const GradientStop* stop = gradient ? gradient->firstStop : nullptr; stop; stop = stop->next)
        ++count;
    return count;
}

GradientStop* Gradients::GetStop(const Gradient* gradient, int index)
{
    if (index < 0)
        return nullptr;
    GradientStop* stop = gradient ? gradient->firstStop : nullptr;
    for (; stop && index > 0; --index)
        stop = stop->next;
    return stop;
}

void Gradients::SortStops(Gradient* gradient)
{
    if (!gradient)
        return;
    // Bubble sort that relinks the stops instead of exchanging their contents, so the selection
    // pointers still refer to the same stops. Only a strictly smaller successor is swapped, and
    // the passes end when one makes no swap.
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        GradientStop** link = &gradient->firstStop;
        while (*link && (*link)->next)
        {
            GradientStop* a = *link;
            GradientStop* b = a->next;
            if (b->position < a->position)
            {
                a->next = b->next;
                b->next = a;
                *link = b;
                swapped = true;
            }
            link = &(*link)->next;
        }
    }
}

bool Gradients::InsertStop(Gradient* gradient, GradientStop* stop, uint32_t position)
{
    // The stop must start the segment that holds the position, as FindSegment returns it. Only the
    // first stop accepts a position before itself.
    if (!gradient || !stop || position == stop->position ||
        (position < stop->position && stop != gradient->firstStop))
        return false;
    GradientStop* added = new GradientStop;
    added->midpoint = 0x7fff;
    if (position < stop->position)
    {
        // Before the first stop: the new stop takes the first one's place, and the first moves to
        // the position, so the gradient starts there with its first colour.
        added->position = stop->position;
        // With the first stop at 1000 and a position of 200, the existing object moves to 200 and
        // the new one stands at 1000. Both have the same colour, so the stretch between them is
        // even and the rest keeps its end colours.
        added->color = stop->color;
        added->next = stop->next;
        stop->next = added;
        stop->position = position;
        gradient->selectedStop = stop;
    }
    else
    {
        added->position = position;
        // The colour must be taken before the midpoint is reset and the stop linked in, since
        // Evaluate reads both the midpoint and the next stop.
        added->color = Evaluate(stop, position);
        stop->midpoint = 0x7fff;
        added->next = stop->next;
        stop->next = added;
        gradient->selectedStop = added;
    }
    gradient->modified = true;
    return true;
}

bool Gradients::DeleteStop(Gradient* gradient, GradientStop* stop)
{
    // A gradient keeps at least one stop, so the only one is refused.
    if (!gradient || !stop || !gradient->firstStop || !gradient->firstStop->next)
        return false;
    if (stop == gradient->firstStop)
        gradient->firstStop = stop->next;
    else
    {
        GradientStop* before = gradient->firstStop;
        while (before->next && before->next != stop)
            before = before->next;
        if (!before->next)
            return false;
        before->next = stop->next;
        // The stop before now starts the joined segment, and its old midpoint belonged to the
        // shorter one, so it returns to the centre.
        before->midpoint = 0x7fff;
    }
    // Both selections are dropped before the delete, as they would otherwise point to freed
    // memory.
    if (gradient->selectedStop == stop)
        gradient->selectedStop = nullptr;
    if (gradient->selectedSegment == stop)
        gradient->selectedSegment = nullptr;
    delete stop;
    gradient->modified = true;
    return true;
}

void Gradients::MoveSelectedStop(int index, uint32_t position)
{
    Gradient* gradient = GetGradient(index);
    if (!gradient || !gradient->selectedStop || gradient->selectedStop->position == position)
        return;
    gradient->selectedStop->position = position;
    // The moved stop may pass its neighbours. It stays selected, because sorting only changes the
    // links.
    SortStops(gradient);
    gradient->modified = true;
}

void Gradients::MoveSelectedMidpoint(int index, uint32_t position)
{
    Gradient* gradient = GetGradient(index);
    GradientStop* stop = gradient ? gradient->selectedSegment : nullptr;
    if (!stop || !stop->next)
        return;
    const GradientStop* next = stop->next;
    uint32_t midpoint;
    if (position <= stop->position)
        midpoint = 0;
    else if (position >= next->position)
        midpoint = 0xffff;
    else
        midpoint = (position - stop->position) * 0xffffu / (next->position - stop->position);
    if (midpoint != stop->midpoint)
    {
        stop->midpoint = midpoint;
        gradient->modified = true;
    }
}

void Gradients::SelectStopNear(int index, uint32_t position)
{
    Gradient* gradient = GetGradient(index);
    if (!gradient || !gradient->firstStop)
        return;
    GradientStop* nearest;
    uint32_t distance;
    if (position <= gradient->firstStop->position)
    {
        nearest = gradient->firstStop;
        distance = gradient->firstStop->position - position;
    }
    else
    {
        GradientStop* stop = const_cast<GradientStop*>(FindSegment(gradient, position));
        const uint32_t toStop = Distance(position, stop->position);
        // 0x1ffff is larger than any distance between two positions up to 0xffff, so a missing
        // next stop never wins. On a tie the next stop is taken.
        const uint32_t toNext = stop->next ? Distance(stop->next->position, position) : 0x1ffffu;
        if (toStop < toNext)
        {
            nearest = stop;
            distance = toStop;
        }
        else
        {
            nearest = stop->next;
            distance = toNext;
        }
    }
    gradient->selectedStop = nearest && distance < 800 ? nearest : nullptr;
}

void Gradients::SelectMidpointNear(int index, uint32_t position)
{
    Gradient* gradient = GetGradient(index);
    if (!gradient)
        return;
    GradientStop* stop = const_cast<GradientStop*>(FindSegment(gradient, position));
    if (!stop || !stop->next)
        return;
    const GradientStop* next = stop->next;
    // Two stops at one place leave no span to divide by, so the segment is selected without a
    // distance test.
    if (next->position == stop->position)
    {
        gradient->selectedSegment = stop;
        return;
    }
    const uint32_t span = next->position - stop->position;
    const uint32_t f = position <= stop->position ? 0 : (position - stop->position) * 0xffffu / span;
    // Midpoints are fractions of the segment, so the reach of 800 units is scaled too: 52428000 is
    // 800 * 0xffff. For a span of 8000 the limit is 6553, about a tenth of the segment.
    gradient->selectedSegment = Distance(stop->midpoint, f) < 52428000u / span ? stop : nullptr;
}

bool Gradients::IsPlainName(const char* name)
{
    if (!name || !*name || *name == '.')
        return false;
    for (const char* c = name; *c; ++c)
    {
        // As a signed char, a byte from 0x80 up would be negative and be refused as a control
        // character.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7f || byte == '/' || byte == '\\')
            return false;
    }
    return true;
}

Gradient* Gradients::ReadFile(const GFileName& fileName)
{
    FilePtr file(std::fopen(fileName.GetData(), "rb"));
    if (!file)
        return nullptr;
    unsigned char header[8];
    if (std::fread(header, 1, sizeof(header), file.get()) != sizeof(header) ||
        std::memcmp(header, "PGRD", 4) != 0)
        return nullptr;
    // As a signed number, a count of 0x80000000 or more turns negative and is refused with zero
    // below.
    const int32_t count = static_cast<int32_t>(ReadU32(header + 4));
    // A count the file cannot hold is a broken file, not a reason to read on or allocate.
    if (count <= 0 || count > (kMaxFileSize - 8) / 12)
        return nullptr;
    std::vector<unsigned char> stops(static_cast<size_t>(count) * 12);
    if (std::fread(stops.data(), 1, stops.size(), file.get()) != stops.size())
        return nullptr;

    auto gradient = std::make_unique<Gradient>();
    const std::string base = fileName.GetFileName(true).GetData();
    // The gradient takes its name from the file, less the four characters of the extension,
    // because the file itself stores none.
    const std::string name = base.size() >= 4 ? base.substr(0, base.size() - 4) : std::string();
    std::strncpy(gradient->name, name.c_str(), sizeof(gradient->name) - 1);
    gradient->name[sizeof(gradient->name) - 1] = 0;
    GradientStop** tail = &gradient->firstStop;
    delete *tail;
    *tail = nullptr;
    for (int32_t k = 0; k < count; ++k)
    {
        const unsigned char* record = stops.data() + 12 * static_cast<size_t>(k);
        // A record has 12 bytes: a word with the position in its low and the midpoint in its high
        // half, then the colour and a reserved word that WriteFile writes back unchanged.
        const uint32_t word = ReadU32(record);
        GradientStop* stop = new GradientStop;
        stop->position = word & 0xffff;
        stop->midpoint = (word >> 16) & 0xffff;
        stop->color = ReadU32(record + 4);
        stop->reserved = ReadU32(record + 8);
        *tail = stop;
        tail = &stop->next;
    }
    // The segment search and the editor take the stops in ascending order.
    SortStops(gradient.get());
    // The gradient comes straight from its file, so SaveModified has no reason to write it.
    gradient->modified = false;
    // Until here the smart pointer frees the gradient if an allocation throws; now the caller owns
    // it.
    return gradient.release();
}

GFileName Gradients::GetFilePath(const Gradient* gradient) const
{
    if (!gradient || !IsPlainName(gradient->name))
        return GFileName();
    GString path = m_folder;
    // An empty folder gets no separator, which leaves a path relative to the current folder.
    if (path.GetLength() > 0 && path.GetData()[path.GetLength() - 1] != '/')
        path += kPathSeparator;
    path += gradient->name;
    path += ".pgr";
    return GFileName(path);
}

bool Gradients::WriteFile(Gradient* gradient) const
{
    if (!gradient)
        return false;
    const GFileName path = GetFilePath(gradient);
    // An empty path, meaning a refused name, takes the same failure branch as a file that cannot
    // be opened.
    FilePtr file(path.GetLength() > 0 ? std::fopen(path.GetData(), "wb") : nullptr);
    if (!file)
    {
        GString text;
        text.Format("Cannot open the file %s!", path.GetLength() > 0 ? path.GetData() : gradient->name);
        ShowMessageBox(text, MsgButtonsOk, MsgIconWarning, false, GString());
        gradient->modified = true;
        return false;
    }
    const int count = GetStopCount(gradient);
    std::vector<unsigned char> bytes(8 + 12 * static_cast<size_t>(count));
    std::memcpy(bytes.data(), "PGRD", 4);
    PutU32(bytes.data() + 4, static_cast<uint32_t>(count));
    unsigned char* record = bytes.data() + 8;
    for (const GradientStop* stop = gradient->firstStop; stop; stop = stop->next, record += 12)
    {
        // The position is masked so that it cannot spill into the midpoint's half of the word.
        PutU32(record, stop->midpoint << 16 | (stop->position & 0xffff));
        PutU32(record + 4, stop->color);
        PutU32(record + 8, stop->reserved);
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so the result of fclose counts as well.
    // release() keeps the smart pointer from closing the file a second time.
    const bool closed = std::fclose(file.release()) == 0;
    gradient->modified = !(written && closed);
    return !gradient->modified;
}

bool Gradients::SaveModified()
{
    bool all = true;
    // A failure does not stop the loop, so the remaining gradients still get written.
    for (Gradient* gradient : m_gradients)
        if (gradient->modified && !WriteFile(gradient))
            all = false;
    return all;
}

void Gradients::PaintPreview(int index, HDC dc, int left, int top, int right, int bottom,
                             const uint8_t* gammaRed, const uint8_t* gammaGreen, const uint8_t* gammaBlue)
{
    const Gradient* gradient = GetGradient(index);
    const int width = right - left, height = bottom - top;
    if (!gradient || width <= 0 || height <= 0)
        return;
    // The buffer is kept between calls of the same size. Only its memory is reused, since the
    // loops below overwrite every pixel.
    if (width != m_previewWidth || height != m_previewHeight)
    {
        m_preview.assign(static_cast<size_t>(width) * height, 0);
        m_previewWidth = width;
        m_previewHeight = height;
    }
    auto gamma = [](const uint8_t* table, uint32_t value) { return table ? table[value] : value; };
    for (int i = 0; i < width; ++i)
    {
        // The colour depends on the column alone, so it is looked up once and used for the full
        // height.
        const uint32_t c =
            GetColorAt(gradient, 0, static_cast<uint32_t>(width - 1), static_cast<uint32_t>(i));
        // Red is the low byte of a gradient colour, while the 32-bit bitmap wants blue there, so
        // the channels are split here and packed in reverse below.
        const uint32_t r = gamma(gammaRed, c & 0xff), g = gamma(gammaGreen, (c >> 8) & 0xff),
                       b = gamma(gammaBlue, (c >> 16) & 0xff), t = c >> 24;
        for (int j = 0; j < height; ++j)
        {
            uint32_t pr = r, pg = g, pb = b;
            if (t)
            {
                // Squares of 8 pixels in alternating 255 and 136, counted from the preview's own
                // corner. The board shows through in proportion to t: black at t = 128 over a
                // light square gives 128. Gamma is applied only to the gradient's share.
                const uint32_t board = ((i ^ j) & 8) ? 255 : 136;
                pr = ((255 - t) * r + board * t) / 255;
                pg = ((255 - t) * g + board * t) / 255;
                pb = ((255 - t) * b + board * t) / 255;
            }
            m_preview[static_cast<size_t>(j) * width + i] = pr << 16 | pg << 8 | pb;
        }
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row 0 of the buffer is the top line.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), m_preview.data(), &info, DIB_RGB_COLORS);
}

Gradient* Gradients::GetCurrentGradient()
{
    return s_current;
}

void Gradients::SetCurrentGradient(Gradient* gradient)
{
    s_current = gradient;
}

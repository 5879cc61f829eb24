/*
 * Finds the text file beside a picture and turns it into crop, mirror, rotate and frame settings.
 * Load reads the file whole and hands the text to Parse, which wants the header line first and
 * passes the later lines to ParseLine. Parse clears the object before it starts and again after a
 * bad line, so settings from a half-read text do not stay. CropFits and ResultSize then work out
 * what the settings mean for a picture of a given size.
 */
#include "JpxSidecar.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <vector>

namespace
{

const char kHeaderLine[] = "Brovista JPX 1";
// Information files are a few lines; anything far larger is not one.
constexpr std::streamoff kMaxFileSize = 1 << 20;

std::string Trimmed(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    size_t begin = text.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return {};
    size_t end = text.find_last_not_of(blanks);
    return text.substr(begin, end - begin + 1);
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// from_chars stops at the first character that is no digit, so the check against the end is what
// turns down "12px". *value may already be changed when this returns false.
bool ParseInt(const std::string& text, int32_t* value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, *value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseColour(const std::string& text, uint32_t* colour)
{
    // Six digits fill 24 bits, so the sum below cannot overflow: "FF8000" gives 0xFF8000.
    if (text.size() != 6)
        return false;
    uint32_t value = 0;
    for (char c : text)
    {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0)
            return false;
        value = value * 16 + uint32_t(digit);
    }
    *colour = value;
    return true;
}

} // namespace

std::string JpxSidecar::PathFor(const std::string& pictureFile)
{
    size_t slash = pictureFile.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = pictureFile.rfind('.');
    // A dot in a folder name starts no extension: in "/a.b/title" the dot at 2 lies before the
    // name at 5, so ".jpx" is appended.
    if (dot == std::string::npos || dot < nameStart)
        return pictureFile + ".jpx";
    return pictureFile.substr(0, dot) + ".jpx";
}

bool JpxSidecar::Load(const std::string& pictureFile)
{
    std::ifstream in(PathFor(pictureFile), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // tellg gives -1 on failure, so the sign is checked before the size is used to allocate.
    if (size < 0 || size > kMaxFileSize)
        return false;
    in.seekg(0, std::ios::beg);
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(text.data(), size))
        return false;
    return Parse(text);
}

bool JpxSidecar::Parse(const std::string& text)
{
    *this = JpxSidecar();
    bool headerSeen = false;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Trimming also takes the '\r' of files with CR LF line ends; without it the header would
        // not match.
        std::string line = Trimmed(text.substr(start, end - start));
        // After the last line end is text.size(), so start becomes size + 1 and the loop ends.
        start = end + 1;
        if (line.empty() || line[0] == '#')
            continue;
        if (!headerSeen)
        {
            if (line != kHeaderLine)
                return false;
            headerSeen = true;
            continue;
        }
        if (!ParseLine(line))
        {
            *this = JpxSidecar();
            return false;
        }
    }
    return headerSeen;
}

bool JpxSidecar::ParseLine(const std::string& line)
{
    std::vector<std::string> words = Words(line);
    // Parse passes no blank line, so there is at least one word.
    const std::string& key = words[0];
    if (key == "crop")
    {
        // Read into a local, so a bad number leaves m_crop untouched.
        Crop crop;
        if (words.size() != 5 || !ParseInt(words[1], &crop.left) || !ParseInt(words[2], &crop.top) ||
            !ParseInt(words[3], &crop.right) || !ParseInt(words[4], &crop.bottom))
            return false;
        m_crop = crop;
        m_hasCrop = true;
        return true;
    }
    if (key == "mirror")
    {
        if (words.size() != 2)
            return false;
        // Two mirror lines add up, so a file can ask for both directions; for crop, rotate and
        // frame the last line wins.
        if (words[1] == "horizontal")
            m_mirrorHorizontal = true;
        else if (words[1] == "vertical")
            m_mirrorVertical = true;
        else
            return false;
        return true;
    }
    if (key == "rotate")
    {
        int32_t degrees = 0;
        if (words.size() != 2 || !ParseInt(words[1], &degrees) ||
            (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270))
            return false;
        m_rotation = degrees;
        return true;
    }
    if (key == "frame")
    {
        int32_t width = 0;
        uint32_t colour = 0;
        if (words.size() != 3 || !ParseInt(words[1], &width) || width < 0 || !ParseColour(words[2], &colour))
            return false;
        m_frameWidth = width;
        m_frameColour = colour;
        return true;
    }
    // Keys of later versions.
    return true;
}

bool JpxSidecar::CropFits(int32_t width, int32_t height) const
{
    // Right and bottom are exclusive: left 20 and right 100 fit a picture 100 wide and keep 80
    // columns.
    return m_hasCrop && m_crop.left >= 0 && m_crop.top >= 0 && m_crop.left < m_crop.right &&
           m_crop.top < m_crop.bottom && m_crop.right <= width && m_crop.bottom <= height;
}

void JpxSidecar::ResultSize(int32_t width, int32_t height, int32_t* newWidth, int32_t* newHeight) const
{
    int32_t w = width, h = height;
    // The crop is measured on the unrotated picture, so it comes before the swap: 400 x 300
    // cropped to 0 0 200 100 and rotated by 90 gives 100 x 200. A crop that does not fit is
    // ignored.
    if (CropFits(width, height))
    {
        w = m_crop.right - m_crop.left;
        h = m_crop.bottom - m_crop.top;
    }
    if (m_rotation == 90 || m_rotation == 270)
        std::swap(w, h);
    *newWidth = w;
    *newHeight = h;
}

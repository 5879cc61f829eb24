/*
 * Reduces a bitmap's colours to a palette with an octree that is folded back while it grows, so
 * memory stays bounded however many colours occur. Scan sends each pixel through Insert and then
 * calls MergeDeepest until the leaf count is within the limit; BuildPalette reads the leaves that
 * remain. Nothing resets the tree, so a second Scan adds to the first.
 */
#include "ColorQuantizer.h"

#include <algorithm>

namespace
{
constexpr size_t kBlockNodes = 1024;
}

// m_leafLimit is computed from m_maxColors, so m_maxColors must stay declared before it. A request
// for 4 colours still keeps 16 leaves, which BuildPalette later groups into 4.
ColorQuantizer::ColorQuantizer(unsigned maxColors, unsigned colorBits)
    : m_colorBits(std::clamp(colorBits, 1u, 8u)), m_maxColors(std::min(maxColors, 256u)),
      m_leafLimit(std::max(m_maxColors, 16u))
{
}

ColorQuantizer::~ColorQuantizer() = default; // the blocks own every node

ColorQuantizer::Node* ColorQuantizer::NewNode(unsigned level)
{
    if (m_free.empty())
    {
        m_blocks.push_back(std::make_unique<Node[]>(kBlockNodes));
        Node* block = m_blocks.back().get();
        // Pushed in reverse, so that the block's first node is handed out first.
        for (size_t i = kBlockNodes; i-- > 0;)
            m_free.push_back(block + i);
    }
    Node* node = m_free.back();
    m_free.pop_back();
    *node = Node{};
    // Depth equal to the colour bits ends a path: with 8 bits, levels 0 to 7 branch and level 8
    // holds the leaves.
    if (level == m_colorBits)
    {
        node->leaf = true;
        ++m_leafCount;
    }
    else
    {
        // Linked in at the head, which is why MergeDeepest meets the newest node of a level first.
        node->nextReducible = m_reducible[level];
        m_reducible[level] = node;
    }
    return node;
}

// Returns a whole subtree to the free list. It leaves m_leafCount and the m_reducible lists alone,
// so the caller must correct the count and must not pass a node that is still listed.
void ColorQuantizer::FreeNode(Node* node)
{
    for (Node*& c : node->child)
        if (c)
        {
            FreeNode(c);
            c = nullptr;
        }
    m_free.push_back(node);
}

void ColorQuantizer::Insert(unsigned red, unsigned green, unsigned blue, unsigned fourth)
{
    Node** slot = &m_root;
    for (unsigned level = 0;; ++level)
    {
        if (!*slot)
            *slot = NewNode(level);
        Node* node = *slot;
        // A folded node is a leaf above the full depth and takes in every later pixel whose path
        // reaches it.
        if (node->leaf)
        {
            ++node->pixelCount;
            node->red += red;
            node->green += green;
            node->blue += blue;
            node->fourth += fourth;
            return;
        }
        // One bit of each colour picks the child. For red 200, green 100, blue 50, level 0 tests
        // 0x80 and gives 4; level 1 tests 0x40 and gives 4 + 2 = 6. The fourth value is summed but
        // never steers the path.
        const unsigned mask = 0x80u >> level;
        const unsigned index = ((red & mask) ? 4 : 0) + ((green & mask) ? 2 : 0) + ((blue & mask) ? 1 : 0);
        slot = &node->child[index];
    }
}

bool ColorQuantizer::MergeDeepest()
{
    // Starting at the deepest branching level ensures that the children of the chosen node are all
    // leaves: no listed node lies below it, so their sums are complete and freeing them breaks no
    // list.
    unsigned level = m_colorBits - 1;
    while (level > 0 && !m_reducible[level])
        --level;
    Node* node = m_reducible[level];
    if (!node)
        return false;
    m_reducible[level] = node->nextReducible;
    unsigned merged = 0;
    uint64_t red = 0, green = 0, blue = 0, fourth = 0;
    for (Node*& c : node->child)
    {
        if (!c)
            continue;
        node->pixelCount += c->pixelCount;
        red += c->red;
        green += c->green;
        blue += c->blue;
        fourth += c->fourth;
        ++merged;
        FreeNode(c);
        c = nullptr;
    }
    node->red = red;
    node->green = green;
    node->blue = blue;
    node->fourth = fourth;
    node->leaf = true;
    // The node becomes a leaf and its children vanish: 17 leaves with 3 children folded leave 17 +
    // 1 - 3 = 15.
    m_leafCount = m_leafCount + 1 - merged;
    return true;
}

bool ColorQuantizer::Scan(const BITMAPINFOHEADER* bitmap)
{
    if (!bitmap)
        return false;
    const unsigned bpp = bitmap->biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)
        return false;
    const size_t width = size_t(std::max<LONG>(bitmap->biWidth, 0));
    // Widened before negating, since the lowest 32-bit height has no positive counterpart.
    const size_t height = size_t(bitmap->biHeight < 0 ? -int64_t(bitmap->biHeight) : bitmap->biHeight);
    // Rounds each row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 16 bytes.
    const size_t stride = ((width * bpp + 31) / 32) * 4;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(bitmap) + bitmap->biSize;
    const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(base);
    // A colour count of 0 in the header stands for the full palette of the depth.
    const size_t colours = bpp <= 8 ? (bitmap->biClrUsed ? bitmap->biClrUsed : size_t(1) << bpp) : 0;
    const uint8_t* rows = base + colours * sizeof(RGBQUAD);

    auto add = [&](unsigned r, unsigned g, unsigned b, unsigned a)
    {
        Insert(r, g, b, a);
        // A node of one child folds without losing a leaf; only an empty tree stops this.
        while (m_leafCount > m_leafLimit && MergeDeepest())
        {
        }
    };
    for (size_t y = 0; y < height; ++y)
    {
        const uint8_t* row = rows + y * stride;
        for (size_t x = 0; x < width; ++x)
        {
            if (bpp == 24)
            {
                add(row[x * 3 + 2], row[x * 3 + 1], row[x * 3], 0);
                continue;
            }
            // In packed depths the leftmost pixel sits in the highest bits: at 4 bits, x = 0 reads
            // the upper half of the byte and x = 1 the lower.
            unsigned index;
            if (bpp == 8)
                index = row[x];
            else if (bpp == 4)
                index = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
            else
                index = (row[x >> 3] >> (7 - (x & 7))) & 1;
            // An index beyond a short palette has no colour of its own: black.
            const RGBQUAD c = index < colours ? palette[index] : RGBQUAD{0, 0, 0, 0};
            add(c.rgbRed, c.rgbGreen, c.rgbBlue, c.rgbReserved);
        }
    }
    return true;
}

// Walks the children in index order, so leaves from the same branch end up next to each other; the
// grouping in BuildPalette relies on this.
void ColorQuantizer::CollectLeaves(const Node* node, std::vector<const Node*>& leaves) const
{
    if (!node)
        return;
    if (node->leaf)
    {
        leaves.push_back(node);
        return;
    }
    for (const Node* c : node->child)
        CollectLeaves(c, leaves);
}

void ColorQuantizer::BuildPalette(RGBQUAD* palette) const
{
    std::vector<const Node*> leaves;
    CollectLeaves(m_root, leaves);
    auto average = [](uint64_t sum, uint32_t count) { return count ? uint8_t(sum / count) : uint8_t(0); };
    if (m_maxColors >= 16 || leaves.size() <= m_maxColors)
    {
        // With the leaf limit at the maximum there are never more leaves than entries.
        for (size_t i = 0; i < leaves.size() && i < 256; ++i)
        {
            const Node* n = leaves[i];
            palette[i] = RGBQUAD{average(n->blue, n->pixelCount), average(n->green, n->pixelCount),
                                 average(n->red, n->pixelCount), average(n->fourth, n->pixelCount)};
        }
        return;
    }
    // Fewer colours than leaves: neighbouring leaves share an entry, weighted by their pixels.
    const size_t n = leaves.size();
    for (size_t j = 0; j < m_maxColors; ++j)
    {
        // The integer bounds cover each leaf exactly once: 10 leaves into 4 entries give 0-2, 2-5,
        // 5-7 and 7-10, the upper bound excluded.
        const size_t from = n * j / m_maxColors, to = n * (j + 1) / m_maxColors;
        uint64_t count = 0, r = 0, g = 0, b = 0, a = 0;
        for (size_t i = from; i < to; ++i)
        {
            const Node* leaf = leaves[i];
            const uint64_t c = leaf->pixelCount;
            count += c;
            r += c * average(leaf->red, leaf->pixelCount);
            g += c * average(leaf->green, leaf->pixelCount);
            b += c * average(leaf->blue, leaf->pixelCount);
            a += c * average(leaf->fourth, leaf->pixelCount);
        }
        if (count)
            palette[j] =
                RGBQUAD{uint8_t(b / count), uint8_t(g / count), uint8_t(r / count), uint8_t(a / count)};
    }
}

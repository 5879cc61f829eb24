// Octree colour quantiser: the colours of a bitmap go into a tree of up to `colour bits`
// levels, one bit of red, green and blue per level; whenever the tree holds more leaves than
// the leaf limit, the most recently made node of the deepest level that still has children is
// folded into a leaf. The leaves' average colours are the palette.
#pragma once
#include "dib.h"

#include <cstdint>
#include <memory>
#include <vector>

class ColorQuantizer
{
  public:
    // maxColors: the palette's size (the tree keeps at least 16 leaves); colorBits: 1 to 8.
    ColorQuantizer(unsigned maxColors, unsigned colorBits);
    ~ColorQuantizer();
    ColorQuantizer(const ColorQuantizer&) = delete;
    ColorQuantizer& operator=(const ColorQuantizer&) = delete;

    // Adds every pixel of a packed bitmap (40-byte header, palette, rows bottom-up, each padded
    // to 4 bytes), in storage order. False for depths other than 1, 4, 8 and 24 bits.
    bool Scan(const BITMAPINFOHEADER* bitmap);
    // Writes the palette (blue, green, red, fourth) into 256 entries the caller has cleared.
    void BuildPalette(RGBQUAD* palette) const;

    unsigned GetLeafCount() const { return m_leafCount; }

  private:
    struct Node
    {
        bool leaf = false;
        uint32_t pixelCount = 0;
        // 64-bit sums: a large picture of one colour would overflow 32 bits.
        uint64_t red = 0, green = 0, blue = 0, fourth = 0;
        Node* child[8] = {};
        Node* nextReducible = nullptr;
    };

    void Insert(unsigned red, unsigned green, unsigned blue, unsigned fourth);
    // False when no node is left to fold.
    bool MergeDeepest();
    Node* NewNode(unsigned level);
    void FreeNode(Node* node);
    void CollectLeaves(const Node* node, std::vector<const Node*>& leaves) const;

    unsigned m_colorBits;
    Node* m_root = nullptr;
    unsigned m_leafCount = 0;
    Node* m_reducible[9] = {};
    unsigned m_maxColors;
    unsigned m_leafLimit;
    // Nodes are recycled: the tree is built and folded millions of times for a photo.
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::vector<Node*> m_free;
};

#include "LargestRectangle.h"

#include <cstddef>
#include <vector>

MaskRect LargestRectangle(const uint8_t* mask, int width, int height, int64_t stride)
{
    MaskRect best;
    if (!mask || width <= 0 || height <= 0)
        return best;
    // Row by row, each column's run of set cells ending in this row; the largest rectangle in
    // that histogram, found with a stack of rising bars, ends in this row.
    std::vector<int> run(static_cast<size_t>(width) + 1, 0);
    std::vector<int> stack;
    stack.reserve(static_cast<size_t>(width) + 1);
    int64_t bestArea = 0;
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* row = mask + stride * y;
        for (int x = 0; x < width; ++x)
            run[x] = row[x] ? run[x] + 1 : 0;
        stack.clear();
        for (int x = 0; x <= width; ++x)
        {
            // The extra column of height 0 empties the stack at the end of the row.
            const int h = x < width ? run[x] : 0;
            while (!stack.empty() && run[stack.back()] >= h)
            {
                const int bar = run[stack.back()];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const int64_t area = static_cast<int64_t>(bar) * (x - left);
                if (bar > 0 && area > bestArea)
                {
                    bestArea = area;
                    best = MaskRect{left, y - bar + 1, x - left, bar};
                }
            }
            if (x < width)
                stack.push_back(x);
        }
    }
    return best;
}

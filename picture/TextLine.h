// One laid-out line of a text object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class TextLine
{
  public:
    TextLine(int32_t width, int32_t height) : width(width), height(height) {}
    int32_t width;
    int32_t height;
};

// The lines of a text object, which it owns: clearing or destroying it deletes them. Reading gives
// the lines as plain pointers.
class TextLineVector
{
  public:
    TextLineVector() = default;
    TextLineVector(const TextLineVector&) = delete;
    TextLineVector& operator=(const TextLineVector&) = delete;

    size_t size() const { return m_lines.size(); }
    bool empty() const { return m_lines.empty(); }
    TextLine* operator[](size_t index) const { return m_lines[index].get(); }

    // Appends the line, which the vector then owns. Throws when there is no room; the line is
    // then deleted.
    void push_back(std::unique_ptr<TextLine> line) { m_lines.push_back(std::move(line)); }
    // Deletes every line and empties the vector.
    void clear() { m_lines.clear(); }

  private:
    std::vector<std::unique_ptr<TextLine>> m_lines;
};

// The smallest and largest size a control may take; 0 means no limit. The owning control hears
// of a change through OnChange and applies the limits at once.
#pragma once
#include "TPersistent.h"

#include <functional>

class TSizeConstraints : public TPersistent
{
  public:
    TSizeConstraints() = default;
    AnsiString ClassName() const override { return "TSizeConstraints"; }

    int GetMinWidth() const { return m_minWidth; }
    int GetMinHeight() const { return m_minHeight; }
    int GetMaxWidth() const { return m_maxWidth; }
    int GetMaxHeight() const { return m_maxHeight; }
    // Negative values count as 0; a maximum below the minimum is raised to it.
    void SetMinWidth(int value);
    void SetMinHeight(int value);
    void SetMaxWidth(int value);
    void SetMaxHeight(int value);

    // The size within the limits.
    void Constrain(int& width, int& height) const;

    std::function<void()> OnChange;

  protected:
    void AssignTo(TPersistent* dest) override;

  private:
    void Changed();

    int m_minWidth = 0;
    int m_minHeight = 0;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
};

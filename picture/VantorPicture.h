// Picture kind 5: a picture handed over by the sibling graphics product. It shows the name the
// loader gives it (the program title) instead of its file name.
#pragma once
#include "GString.h"
#include "Picture.h"

namespace BV
{

class VantorPicture : public Picture
{
  public:
    static constexpr unsigned char Kind = 5;

    VantorPicture(const GPoint& size, const GString& name);
    ~VantorPicture() override;

    unsigned char GetKind() const override { return Kind; }
    // The name given at construction.
    GString GetName() const override;

  private:
    GString m_name;
};

} // namespace BV

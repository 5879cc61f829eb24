// The concrete layer: the background of every picture and every object the user creates; text
// objects derive from it.
#pragma once
#include "Layer.h"

namespace BV
{

class Object : public Layer
{
  public:
    // Named "Object" and the next free number of the owner's layers ("Object 1" without owner).
    Object(const GPoint& position, const GPoint& size, Picture* owner);
    explicit Object(const Layer& other);
    Object(const Object& other) : Object(static_cast<const Layer&>(other)) {}
    Object();
    ~Object() override;

    int GetKind() const override { return KindObject; }
    Layer* Clone() const override;

    // The border SoftenEdges adds on every side: radius * 3 / 4 (0 for radius 0 or below).
    static int GetSoftEdgeMargin(int radius);
    // Grows the canvas by the margin on every side, continues the edge colours into the new
    // border at alpha 0 and blurs the alpha, so the object fades out over its edge. The position
    // stays: callers that want the object in place move it by minus the margin. Radius 0 (or
    // below) changes nothing; false when the larger canvas or the blur gets no memory.
    bool SoftenEdges(int radius);
};

} // namespace BV

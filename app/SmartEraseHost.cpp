/*
 * Hands SmartErase a function that sets size, soft tip and pressure, in that order, on a Brush and
 * leaves a layer brush of another class unchanged.
 */
#include "SmartEraseHost.h"

#include "Brush.h"
#include "SmartErase.h"

void InstallSmartEraseHost()
{
    SmartErase::SetBrushShaper(
        [](LayerBrush* layerBrush, int size, int pressure)
        {
            if (auto* brush = dynamic_cast<Brush*>(layerBrush))
            {
                brush->SetSize(size);
                brush->SoftenTip();
                brush->SetPressure(pressure);
            }
        });
}

void RemoveSmartEraseHost()
{
    SmartErase::SetBrushShaper(nullptr);
}

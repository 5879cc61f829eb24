/*
 * Builds each output pixel from the three colour bytes of the source pixel at the same position. A
 * subclass hands its channel order to the shared constructor, and Render turns that order into
 * three bit shifts that serve the whole rectangle. The static factories return null when memory
 * runs out.
 */
#include "FxChannelSwap.h"

#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <new>

FxChannelSwap::FxChannelSwap(EffectId id, const char* internalName, int nameId, Order order)
    : m_info{id, internalName, 1100, nameId, {}}, m_order(order)
{
}

std::optional<EffectParamTable> FxChannelSwap::GetParamDescriptors()
{
    return EffectParamTable(m_info.id);
}

int FxChannelSwap::Render(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask)
{
    const int width = destination.GetWidth();
    uint32_t* d = reinterpret_cast<uint32_t*>(destination.GetBits());
    const uint32_t* s = reinterpret_cast<const uint32_t*>(source.GetBits());
    const unsigned char* m = mask ? mask->GetBits() : nullptr;
    // A channel number times 8 is the bit position of its byte. The order {0, 2, 1} gives shifts
    // 0, 16 and 8, so 0x112233 becomes 0x331122.
    const int redShift = m_order.red * 8;
    const int greenShift = m_order.green * 8;
    const int blueShift = m_order.blue * 8;
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        const size_t rowStart = size_t(y) * size_t(width);
        for (int x = rect.left; x < rect.right; ++x)
        {
            // One index serves source, destination and mask, so all three must share the
            // destination's width.
            const size_t i = rowStart + size_t(x);
            uint32_t colour = s[i];
            if (!m || m[i])
                colour = (((colour >> redShift) & 0xFF) << 16) | (((colour >> greenShift) & 0xFF) << 8) |
                         ((colour >> blueShift) & 0xFF);
            // Masked-out pixels still take the source's colour; alpha stays the destination's own.
            d[i] = (d[i] & 0xFF000000u) | (colour & 0x00FFFFFFu);
        }
    }
    return kEffectDone;
}

Effect* FxChannelRGB2GBR::Create()
{
    return new (std::nothrow) FxChannelRGB2GBR();
}

Effect* FxChannelRGB2BRG::Create()
{
    return new (std::nothrow) FxChannelRGB2BRG();
}

Effect* FxChannelG2B::Create()
{
    return new (std::nothrow) FxChannelG2B();
}

Effect* FxChannelR2G::Create()
{
    return new (std::nothrow) FxChannelR2G();
}

Effect* FxChannelR2B::Create()
{
    return new (std::nothrow) FxChannelR2B();
}

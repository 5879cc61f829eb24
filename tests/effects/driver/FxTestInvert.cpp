/*
 * Mixes each pixel of the rectangle with its inverse in integer arithmetic, weighted by strength
 * and mask, and writes nothing outside the rectangle.
 */
#include "FxTestInvert.h"

#include "GParamSet.h"
#include "PixChannel.h"
#include "PixMapARGB32.h"

#include <new>

Effect* FxTestInvert::Create()
{
    return new (std::nothrow) FxTestInvert();
}

void FxTestInvert::SaveParamsToSet(GParamSet& params)
{
    params.SetInt("Strength", m_strength);
}

void FxTestInvert::LoadParamsFromSet(const GParamSet& params)
{
    params.GetInt("Strength", m_strength);
    // Clamping after the read keeps the weight in Apply between 0 and 25500, so the mix stays
    // within a byte.
    m_strength = m_strength < 0 ? 0 : m_strength > 100 ? 100 : m_strength;
}

int FxTestInvert::Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    for (int y = rect.top; y < rect.bottom; ++y)
    {
        for (int x = rect.left; x < rect.right; ++x)
        {
            const unsigned char* from = reinterpret_cast<const unsigned char*>(source.GetPixelPtr(x, y));
            unsigned char* to = reinterpret_cast<unsigned char*>(destination.GetPixelPtr(x, y));
            // Full weight is 100 * 255 = 25500; strength 50 with mask 128 gives 6400, about a
            // quarter.
            const int weight = m_strength * (mask ? mask->GetBits()[y * mask->GetSize().x + x] : 255);
            for (int c = 0; c < 3; ++c)
                to[c] =
                    (unsigned char)((from[c] * (25500 - weight) + (255 - from[c]) * weight + 12750) / 25500);
            to[3] = from[3];
        }
    }
    return 0;
}

// The monitor gamma curves through which colour previews are shown: one program-wide block of
// 768 bytes, the red curve (0-255), the green curve (256-511) and the blue curve (512-767); entry
// i of a curve is the displayed value of the stored value i. Consumers keep a pointer to the
// block, so a rebuild reaches them at their next drawing. Identity curves until first built.
#pragma once
#include <array>
#include <cstdint>

extern std::array<unsigned char, 768> MonitorGammaTable;

// Fills the three curves: (i / 255) ^ (1 / gamma) * 255, cut to an integer, when enabled; the
// identity when not. Gammas are kept within 0.25..7.
void BuildGammaTables(bool enabled, double redGamma, double greenGamma, double blueGamma);
// Whether the curves were last built enabled: pictures are then shown through them, otherwise
// drawn as they are. False until first built.
bool IsMonitorGammaEnabled();

// Maps a 0x00RRGGBB colour through its channel curves; the top byte of the result is zero.
uint32_t ApplyChannelTables(uint32_t color, const unsigned char* table);

// Exchanges the red and the blue byte: between the window system's order (red low) and the red-high
// order of ApplyChannelTables and of the pixels.
inline uint32_t SwapRedBlue(uint32_t c)
{
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The resolution an EXIF block gives its picture: the first directory's XResolution and
// YResolution in the unit of its ResolutionUnit (inches when the tag is missing, as EXIF says). A
// JPEG that keeps its EXIF data carries its resolution there, not in a JFIF header.
//
// The block is the raw block the EXIF tags keep: its 2-byte big-endian length (which counts
// itself), "Exif", two zero bytes, then the TIFF data.
#pragma once
#include <cstdint>

// Whole dots per inch; false when the block gives no usable resolution (no tags, a zero
// denominator, or a unit that is no length).
bool ReadExifResolution(const unsigned char* block, uint32_t length, uint32_t& horizontal,
                        uint32_t& vertical);

// Writes the resolution in dots per inch over the values of the tags the block has, in place, and
// sets a ResolutionUnit it has to inches. False when the block has neither resolution tag (nothing
// is changed then).
bool WriteExifResolution(unsigned char* block, uint32_t length, uint32_t horizontal, uint32_t vertical);

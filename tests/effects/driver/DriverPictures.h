// Reading and writing the driver's pictures through the program's own codecs, as the loader
// service does, so an effect test sees the pixels the program would see.
#pragma once
#include <memory>
#include <string>

class PixChannel;
class PixMapARGB32;

// The first layer of the file (alpha 255 when the format keeps none); null with a message when
// the file cannot be read.
std::unique_ptr<PixMapARGB32> ReadDriverPicture(const std::string& path, std::string& error);

// A grey picture as a mask channel: each byte the mean of the pixel's red, green and blue.
std::unique_ptr<PixChannel> ReadDriverMask(const std::string& path, std::string& error);

// Writes the map in the format the file's extension names; false with a message.
bool WriteDriverPicture(const std::string& path, const PixMapARGB32& picture, std::string& error);

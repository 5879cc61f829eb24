// The JPX information of a picture file: the text file beside it with the extension "jpx", read
// into the changes it describes. A file that is missing, unreadable, without the header line or
// with a bad value of a known key counts as no information.
#pragma once
#include <cstdint>
#include <string>

class JpxSidecar
{
  public:
    struct Crop
    {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    // "/dir/title.ext" -> "/dir/title.jpx".
    static std::string PathFor(const std::string& pictureFile);

    // Reads the information of the picture file; false when it has none.
    bool Load(const std::string& pictureFile);
    // Reads the text of an information file; false when it counts as none.
    bool Parse(const std::string& text);

    bool HasCrop() const { return m_hasCrop; }
    const Crop& GetCrop() const { return m_crop; }
    // Whether the crop applies to a width x height picture: inside it and not empty.
    bool CropFits(int32_t width, int32_t height) const;
    bool MirrorHorizontal() const { return m_mirrorHorizontal; }
    bool MirrorVertical() const { return m_mirrorVertical; }
    // Clockwise degrees: 0, 90, 180 or 270.
    int32_t Rotation() const { return m_rotation; }
    int32_t FrameWidth() const { return m_frameWidth; }
    // 0xRRGGBB.
    uint32_t FrameColour() const { return m_frameColour; }

    // The size applying the information gives a width x height picture.
    void ResultSize(int32_t width, int32_t height, int32_t* newWidth, int32_t* newHeight) const;

  private:
    bool ParseLine(const std::string& line);

    bool m_hasCrop = false;
    Crop m_crop;
    bool m_mirrorHorizontal = false;
    bool m_mirrorVertical = false;
    int32_t m_rotation = 0;
    int32_t m_frameWidth = 0;
    uint32_t m_frameColour = 0;
};

// The program's side of the codec bridge library: loads the library, makes its bridge object,
// lends it the program's heap and forwards the three JPX requests. One Bridge lives for the whole
// run; while one made successfully lives, GetInstance answers it.
#pragma once
#include "GPoint.h"
#include "IBridge.h"
#include "IBridgeListener.h"
#include "wintypes.h"

class GFileName;
namespace BV
{
class Picture;
}

class Bridge : public IBridgeListener
{
  public:
    // Loads the library (by default the program's own "Bridge.dll"); ok tells whether the object
    // was made and took this bridge as its listener. Nothing is undone on failure: the
    // destructor releases what was made.
    explicit Bridge(bool& ok, const char* library = "Bridge.dll");
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;
    ~Bridge() override;

    // The bridge made with ok = true that is alive; null when there is none.
    static Bridge* GetInstance();

    void* Allocate(int32_t size) override;
    void Free(void* block, int32_t size) override;

    // False when the request failed (flag unchanged); otherwise flag tells whether the file has
    // JPX information.
    bool HasJpxInfo(const GFileName& fileName, bool& flag);
    // The size after applying the file's JPX information to a picture of the given size; false,
    // size unchanged, when the request fails, and false for an answer without pixels.
    bool GetJpxSize(const GFileName& fileName, GPoint& size);
    // Applies the file's JPX information to the picture. Reports success in every case; a
    // request that fails or answers a size outside what the program accepts leaves the picture as
    // it was. A new size acts as a canvas change: the selection keeps its bytes from the top-left
    // corner (new bytes unselected) and the objects keep their positions. applied, when given,
    // tells whether the library's result reached the picture.
    bool ApplyJpx(const GFileName& fileName, unsigned char flag, BV::Picture* picture,
                  bool* applied = nullptr);

  private:
    HMODULE m_library = nullptr;
    IBridge* m_bridge = nullptr;
    bool m_isInstance = false;
};

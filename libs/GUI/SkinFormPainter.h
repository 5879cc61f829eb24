// Paints the skinned form's frame into its window DC: border, title bar (caption, logos and
// caption buttons) and menu bar, each bar through a buffer of its own, and single non-client
// buttons. Owned by the form; the scroll bars paint through the same window DC.
#pragma once
#include "windows.h"

#include <memory>

class NcButton;
class SkinForm;
class TBitmap;
class TCanvas;

class SkinFormPainter
{
  public:
    explicit SkinFormPainter(SkinForm& form);
    ~SkinFormPainter();
    SkinFormPainter(const SkinFormPainter&) = delete;
    SkinFormPainter& operator=(const SkinFormPainter&) = delete;

    // Takes the window DC; false without a skin or a window, or while it is taken already.
    bool Begin();
    void End();
    bool IsPainting() const { return m_windowDC != nullptr; }
    TCanvas* GetCanvas() const { return m_windowCanvas.get(); }
    // The bar buffers follow the form's width.
    void SizeBuffers();
    void NcPaint();
    void RepaintTitleBar();
    void RepaintMenuBar();
    void PaintButton(NcButton* button);
    // The form is going away.
    void Release();

  private:
    void PaintTitleBar();
    void PaintMenuBar();
    void PaintBorder();

    SkinForm& m_form;
    std::unique_ptr<TCanvas> m_windowCanvas;
    HDC m_windowDC = nullptr;
    std::unique_ptr<TBitmap> m_titleBarBuffer;
    std::unique_ptr<TBitmap> m_menuBarBuffer;
};

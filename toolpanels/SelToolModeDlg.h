// The option group of the selection tools: how a new selection combines with the one there is
// (new, add, subtract), as three buttons of which one is down. A selection panel inherits it
// beside ToolParamsDlg and lists the buttons it shows.
#pragma once
#include <memory>

class GSkin;
class GcButton;

class SelToolModeDlg
{
  public:
    // Combine modes.
    enum : int
    {
        CombineNew = 0,
        CombineAdd = 1,
        CombineSub = 2
    };

    SelToolModeDlg();
    SelToolModeDlg(const SelToolModeDlg&) = delete;
    SelToolModeDlg& operator=(const SelToolModeDlg&) = delete;
    virtual ~SelToolModeDlg();

    // 0 while SelNew is down, else 1 while SelAdd is down, else 2.
    int GetCombineMode() const;
    // 0, 1 or 2 puts SelNew, SelAdd or SelSub down; any other value changes nothing.
    void SetCombineMode(int mode);

  protected:
    std::unique_ptr<GcButton> SelNew;
    std::unique_ptr<GcButton> SelAdd;
    std::unique_ptr<GcButton> SelSub;
    // The tool panels' skin that supplies the buttons' images; none without skins.
    GSkin* m_skin = nullptr;
};

// Changes the parameters of a layer's attached effect.
#pragma once
#include "GParamSet.h"
#include "LayerAction.h"

// Keeps both parameter sets as members rather than references, so the caller's two objects need
// not outlive the constructor; CreateSubActions builds the operation from these members.
class ActnChangeFxParams : public LayerAction
{
  public:
    ActnChangeFxParams(BV::Picture* picture, int layerIndex, const GParamSet& oldParams,
                       const GParamSet& newParams)
        : LayerAction(picture, layerIndex), m_old(oldParams), m_new(newParams)
    {
    }
    ~ActnChangeFxParams() override;

    // String 50358.
    GString GetName() const override;
    bool CreateSubActions() override;

  private:
    GParamSet m_old;
    GParamSet m_new;
};

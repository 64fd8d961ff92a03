/*
 * Builds the vocoder panel's widgets from its form, nothing more.
 */
#include "effects/EffectParamVocoder.h"

EffectParamVocoder::EffectParamVocoder(QWidget* parent) : CBgFrame(parent, nullptr)
{
    setupUi(this);
}

EffectParamVocoder::~EffectParamVocoder() = default;

#pragma once
// A name shown in a label narrower than the longest name it can hold (a voice's, a multi's or a micro
// tuning's twenty letters, a waveform's or an arpeggio type's name): a name too long for the label is drawn
// cut after a whole letter and ending in an ellipsis, which the device fonts' strikes draw, never clipped
// through a letter; the label keeps the whole name (the info area shows it). For CExpress and CLabelDisplay.
// GUI thread.

#include <QString>

namespace NameLabels
{

template <class Label> void cutNameWithEllipsis(Label* label)
{
    label->setTrimLabel(QStringLiteral("\u2026"));
    label->setTrim(true);
}

} // namespace NameLabels

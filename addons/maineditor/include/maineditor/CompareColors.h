#pragma once

#include <QColor>

// The tints laid over a panel while a compare runs: the mixing compare's and the voice compare's. Every panel
// of the main editor uses these two values.
inline const QColor MultiCompareColor{255, 255, 255, 128};
inline const QColor VoiceCompareColor{125, 170, 255, 128};

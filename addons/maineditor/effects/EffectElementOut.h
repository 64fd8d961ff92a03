#pragma once

#include <QPixmap>

#include "ui_EffectElementOutDrum.h"
#include "ui_EffectElementOutNormal.h"
#include "widgets/BgFrame.h"

class CRadioButton;

// The arrows of the output buttons: for output column c (0 A, 1 B, 2 thru) and element switch s (0 off,
// 1 on) the picture is entry 3 * s + c.
namespace EffectElementOutArrows
{
constexpr int kCount = 6;
// Loads the six arrows (missing art gives placeholders of the arrows' size).
void load(QPixmap (&arrows)[kCount]);
} // namespace EffectElementOutArrows

// Where the eight elements of a normal voice go: for each its switch and three output buttons (insertion
// A, B or thru). The bound widgets do the editing; the panel only draws a row's arrows lit while its
// element is on. GUI thread only.
class EffectElementOutNormal : public CBgFrame, public Ui::EffectElementOutNormal
{
    Q_OBJECT

public:
    explicit EffectElementOutNormal(QWidget* parent = nullptr);
    ~EffectElementOutNormal() override;

    // Lit (on) or dark arrows for element (0-7; other values are ignored); the state already shown costs
    // nothing.
    void setElementSw(int element, bool on);
    // The output button of element (0-7) in column (0 A, 1 B, 2 thru); null outside.
    CRadioButton* outputButton(int element, int column) const;

private:
    bool elementSw[8] = {};
    QPixmap arrows[EffectElementOutArrows::kCount];
    CRadioButton* outputButtons[8][3] = {};
};

// The output of the drum key selected in the editor: its switch and three output buttons, the key field
// (shows the key's note name and takes a typed one) and the key's chorus and reverb sends. GUI thread only.
class EffectElementOutDrum : public CBgFrame, public Ui::EffectElementOutDrum
{
    Q_OBJECT

public:
    explicit EffectElementOutDrum(QWidget* parent = nullptr);
    ~EffectElementOutDrum() override;

    // Lit (on) or dark arrows for the key's row.
    void setElementSw(bool on);
    // Shows or hides the two send dials and their values.
    void setEffectSendVisible(bool visible);

private:
    bool elementSw = false;
    QPixmap arrows[EffectElementOutArrows::kCount];
};

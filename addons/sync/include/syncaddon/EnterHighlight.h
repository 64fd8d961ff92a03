#pragma once
// What every dialog of the sync and setup add-on shares besides its binding: the pulsing frame around the
// button that Return and Enter press, and the dialog's key shortcuts.
//
// The highlight runs a 100 ms timer of its owner for the owner's whole life (the owner forwards its
// timerEvent). Each tick moves a step 0..19: step 0 shows the Enter image, steps 1..9 fade it out through the
// nine fades (opacity 209/255 down to 23/255), step 10 shows nothing, steps 11..19 fade it in again. The
// fades are made once, at construction. The frame is shown and hidden by the dialog; the timer runs
// regardless. GUI thread only.

#include <QObject>
#include <QPixmap>
#include <QString>

#include <array>

class CExpress;
class QTimerEvent;
class QWidget;

class SyncEnterHighlight
{
public:
    static constexpr int kIntervalMs = 100;
    static constexpr int kSteps = 20;
    static constexpr int kFadeCount = 9;

    // Loads the Enter image, makes its fades and starts the owner's timer. The frame may be null (the
    // highlight then only counts).
    SyncEnterHighlight(QObject* owner, CExpress* frame);
    SyncEnterHighlight(const SyncEnterHighlight&) = delete;
    SyncEnterHighlight& operator=(const SyncEnterHighlight&) = delete;

    // One tick when the event is the highlight's timer: answers true; other timers answer false.
    bool timerEvent(QTimerEvent* event);
    // Moves one step and shows its picture in the frame.
    void tick();

    int timerId() const { return m_timerId; }
    int step() const { return m_step; }
    const QPixmap& image() const { return m_image; }
    const std::array<QPixmap, kFadeCount>& fades() const { return m_fades; }
    // The picture of a step: the image, a fade, or an empty pixmap at step 10.
    QPixmap pictureOf(int step) const;

    // The grey level g of fade k (0..8): floor(256 (k + 1) / 11).
    static int fadeLevel(int k);
    // A copy of the image whose alpha is the image's own scaled by level / 255.
    static QPixmap fade(const QPixmap& image, int level);

private:
    CExpress* m_frame;
    int m_timerId = 0;
    int m_step = 0;
    QPixmap m_image;
    std::array<QPixmap, kFadeCount> m_fades;
};

namespace SyncDialogKeys
{
// An action owned by the dialog with the key sequence of the text, its triggered() connected to the
// dialog's slot (a SLOT() signature), added to the dialog.
void installShortcut(QWidget* dialog, const QString& keys, const char* slot);
// "Escape" to close(), "Return" and "Enter" to accept().
void installDialogShortcuts(QWidget* dialog);
// Deletes the dialog's Escape actions, then gives Escape to the dialog's slot.
void replaceEscape(QWidget* dialog, const char* slot);
} // namespace SyncDialogKeys

namespace SyncDialogButtons
{
// The buttons of a transfer dialog while the transfer runs (Stop and the guard over the choices shown) or
// once it finished (both hidden): Start, the choices and Close hidden.
template <class Form> void showTransfer(Form& form, bool running)
{
    form.btnStart->hide();
    form.frameEnter->hide();
    form.btnStop->setVisible(running);
    form.guiGurad->setVisible(running);
    form.btnClose->hide();
}
} // namespace SyncDialogButtons

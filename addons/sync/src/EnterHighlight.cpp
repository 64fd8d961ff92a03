/*
 * Animates a pulsing glow behind a frame and manages the keyboard shortcuts of the add-on's
 * dialogs. The faded pictures are made once at construction, and each tick of the owner's timer
 * only selects the next one.
 */
#include "syncaddon/EnterHighlight.h"

#include <QAction>
#include <QImage>
#include <QKeySequence>
#include <QPainter>
#include <QTimerEvent>
#include <QWidget>

#include "widgets/Express.h"

// The timer is started on the owner, so the owner must pass its timer events to timerEvent() or
// the glow stands still.
SyncEnterHighlight::SyncEnterHighlight(QObject* owner, CExpress* frame)
    : m_frame(frame), m_image(QStringLiteral(":/img/frul_bak_enter.png"))
{
    for (int k = 0; k < kFadeCount; ++k)
        m_fades[static_cast<std::size_t>(k)] = fade(m_image, fadeLevel(k));
    m_timerId = owner->startTimer(kIntervalMs);
}

// Integer steps that reach neither end: k = 0 gives 256 / 11 = 23, k = 8 gives 2304 / 11 = 209.
int SyncEnterHighlight::fadeLevel(int k)
{
    return 256 * (k + 1) / 11;
}

QPixmap SyncEnterHighlight::fade(const QPixmap& image, int level)
{
    if (image.isNull())
        return {};
    // The grey level multiplies the image's own alpha, so its transparent parts stay transparent. Qt 6 has
    // no alpha-channel setter on pixmaps: the product is made on an image in premultiplied form.
    QImage faded = image.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&faded);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(faded.rect(), QColor(0, 0, 0, level));
    painter.end();
    return QPixmap::fromImage(faded);
}

// Step 0 is the full picture, 1 to 9 fade out (fades 8 down to 0), 10 is empty, and 11 to 19 fade
// in again (0 up to 8).
QPixmap SyncEnterHighlight::pictureOf(int step) const
{
    if (step == 0)
        return m_image;
    if (step >= 1 && step <= 9)
        return m_fades[static_cast<std::size_t>(9 - step)];
    if (step >= 11 && step <= 19)
        return m_fades[static_cast<std::size_t>(step - 11)];
    return {};
}

void SyncEnterHighlight::tick()
{
    // Step 19 wraps to 0, giving a cycle of 20 steps.
    m_step = m_step <= 18 ? m_step + 1 : 0;
    if (m_frame)
        m_frame->setBackgroundPixmap(pictureOf(m_step));
}

bool SyncEnterHighlight::timerEvent(QTimerEvent* event)
{
    if (!event || event->timerId() != m_timerId)
        return false;
    tick();
    return true;
}

void SyncDialogKeys::installShortcut(QWidget* dialog, const QString& keys, const char* slot)
{
    auto* action = new QAction(dialog);
    action->setShortcut(QKeySequence(keys));
    QObject::connect(action, SIGNAL(triggered()), dialog, slot);
    dialog->addAction(action);
}

// The old action must go first: with two actions on one key Qt finds the shortcut ambiguous and
// triggers neither.
void SyncDialogKeys::replaceEscape(QWidget* dialog, const char* slot)
{
    // actions() returns a copy of the list, so removing an action does not disturb the loop.
    for (QAction* action : dialog->actions())
        if (action->shortcut() == QKeySequence(QStringLiteral("ESC")))
        {
            dialog->removeAction(action);
            delete action;
        }
    installShortcut(dialog, QStringLiteral("Escape"), slot);
}

void SyncDialogKeys::installDialogShortcuts(QWidget* dialog)
{
    installShortcut(dialog, QStringLiteral("Escape"), SLOT(close()));
    installShortcut(dialog, QStringLiteral("Return"), SLOT(accept()));
    installShortcut(dialog, QStringLiteral("Enter"), SLOT(accept()));
}

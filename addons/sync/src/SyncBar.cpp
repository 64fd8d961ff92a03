/*
 * Shows the progress of a transfer as a coloured bar, with a front label for the strip image, a
 * text or an alert. The setters store the new state, and most then call updateFront and repaint.
 * updateFront compares the state with what it showed last and changes the front label only when
 * the error or the level differs. paintEvent draws the bar itself from the percentage, and leaves
 * it black while an error is set.
 */
#include "syncaddon/SyncBar.h"

#include <QPaintEvent>
#include <QPainter>

#include "r7qutils/R7QUtils.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"

namespace SyncBar_cpp
{
constexpr int kStripFrames = 3;

// The look of each bar type.
struct TypeLook
{
    // The colours are held by address. They are static constants of SyncBar, so the pointer kept
    // in m_barColor stays valid for the life of the bar.
    const QColor* barColor;
    const char* strip;
    const QColor* textColor;
    const char* message;
};

const char* const kSendingStrip = ":/img/frul_bar_sending.png";
const char* const kReceivingStrip = ":/img/frul_bar_receiving.png";
const char* const kSyncStrip = ":/img/frul_bar_sync_rato.png";

// The alert image of each error; 2 and 3 share the synchronisation error's.
const char* const kAlertImages[] = {
    nullptr,
    ":/img/frul_bar_alert_bulk.png",
    ":/img/frul_bar_alert_sync.png",
    ":/img/frul_bar_alert_sync.png",
    ":/img/frul_bar_alert_firm.png",
    ":/img/frul_bar_alert_port.png",
    ":/img/frul_bar_alert_incorrect.png",
};
// The last index of kAlertImages; the two must change together. The constructor loads images 1 to
// this number, skipping the null entry 0, and updateFront uses it to tell which errors have an
// image.
constexpr int kLastAlert = 6;
// A transfer refused because another one holds the link has no alert image: the bar says why in words.
const char* const kBusyText = "Busy: another transfer with the instrument is running; try again when it ends";
} // namespace SyncBar_cpp
using SyncBar_cpp::kAlertImages;
using SyncBar_cpp::kBusyText;
using SyncBar_cpp::kLastAlert;
using SyncBar_cpp::kReceivingStrip;
using SyncBar_cpp::kSendingStrip;
using SyncBar_cpp::kStripFrames;
using SyncBar_cpp::kSyncStrip;
using SyncBar_cpp::TypeLook;

const QColor SyncBar::kSyncBarColor(128, 77, 0, 255);
const QColor SyncBar::kBulkBarColor(102, 77, 102, 255);
const QColor SyncBar::kSyncTextColor(255, 153, 0, 255);
const QColor SyncBar::kBulkTextColor(204, 153, 204, 255);

SyncBar::SyncBar(QWidget* parent, Type type) : QWidget(parent)
{
    setupUi(this);
    NS_Utilities::adjustFont(this);
    const TypeLook look = type == TypeSync
                              ? TypeLook{&kSyncBarColor, kSyncStrip, &kSyncTextColor, "Synchronizing"}
                              : TypeLook{&kBulkBarColor, kSendingStrip, &kBulkTextColor, "Sending"};
    m_barColor = look.barColor;
    m_strip = std::make_unique<QPixmap>(QString::fromLatin1(look.strip));
    lblText->setForegroundColor(*look.textColor);
    m_message = QString::fromLatin1(look.message);
    for (int error = 1; error <= kLastAlert; ++error)
        m_alerts.insert(error, QPixmap(QString::fromLatin1(kAlertImages[error])));
    updateFront();
}

SyncBar::~SyncBar() = default;

QString SyncBar::shownText() const
{
    return lblText->text();
}

QPixmap SyncBar::frontImage() const
{
    return lblFront->backgroundPixmap();
}

void SyncBar::showStripFrame(int index)
{
    lblFront->setBackgroundPixmap(R7Q_Utils::extractPixmap(*m_strip, index, kStripFrames));
}

void SyncBar::updateFront()
{
    // An alert leaves m_level and m_frameIndex alone. When the error is cleared, m_shownError
    // still differs from m_error, and that forces the strip to be drawn again.
    if (m_error >= 1 && m_error <= kLastAlert)
    {
        if (m_shownError != m_error)
            lblFront->setBackgroundPixmap(m_alerts.value(m_error));
        lblText->setText(QString());
        m_shownError = m_error;
        return;
    }
    if (m_error == Bulk::kErrorBusy)
    {
        if (m_shownError != m_error || m_frameIndex != 0)
        {
            m_frameIndex = 0;
            showStripFrame(0);
        }
        lblText->setText(QString::fromLatin1(kBusyText));
        m_shownError = m_error;
        return;
    }
    // For other errors the front keeps its last look. Recording the error still matters, as it
    // makes the next error-free call redraw.
    if (m_error > kLastAlert)
    {
        m_shownError = m_error;
        return;
    }
    // 0 percent is level 0, 45 is level 1 and 100 is level 2. Going from 45 to 46 keeps level 1,
    // so the front stays and only the bar is painted anew.
    const int newLevel = m_percent == 0 ? 0 : (m_percent > 99 ? 2 : 1);
    if (m_shownError == Bulk::kNoError && m_level == newLevel)
        return;
    m_level = newLevel;
    const QString text = m_message + m_additionalMessage;
    const int frame = frameOfLevel(m_level);
    if (m_shownError != m_error || frame != m_frameIndex)
    {
        m_frameIndex = frame;
        showStripFrame(frame);
    }
    lblText->setText(m_level == 1 && m_frameIndex == 0 ? text : QString());
    m_shownError = m_error;
}

void SyncBar::setDirection(bool isTransmit)
{
    m_strip = std::make_unique<QPixmap>(QString::fromLatin1(isTransmit ? kSendingStrip : kReceivingStrip));
    m_message = isTransmit ? QStringLiteral("Sending") : QStringLiteral("Receiving");
    // Level 3 is never computed by updateFront, and -1 stands for no frame, so the new strip and
    // message are not held back by its comparisons.
    m_level = 3;
    m_frameIndex = -1;
    updateFront();
    repaint();
}

void SyncBar::setAdditionalMessage(const QString& text)
{
    m_additionalMessage = text.isEmpty() ? QString() : QLatin1Char(' ') + text;
    // The text is set here because updateFront returns early while the level is unchanged.
    // "Synchronizing" with "Voice" reads "Synchronizing Voice", shown only at level 1 with frame 0
    // and no error.
    const QString shown = m_message + m_additionalMessage;
    const int frame = frameOfLevel(m_level);
    if (frame != m_frameIndex)
    {
        m_frameIndex = frame;
        showStripFrame(frame);
    }
    lblText->setText(m_error == Bulk::kNoError && m_level == 1 && m_frameIndex == 0 ? shown : QString());
}

void SyncBar::setPercent(int percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    updateFront();
    repaint();
}

void SyncBar::setError(Bulk::Error error)
{
    m_error = error;
    // Reset before updateFront, so clearing an error starts again at level 0 with an empty bar.
    m_percent = 0;
    updateFront();
    repaint();
}

void SyncBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_error != Bulk::kNoError || m_percent <= 0)
        return;
    // Columns 0 to floor(width x percent / 100), both inclusive.
    const int last = static_cast<int>(static_cast<double>(width()) * m_percent * 0.01);
    // At width 300 and 25 percent last is 75, which makes 76 columns. At 100 percent the rectangle
    // is one column wider than the widget and is clipped.
    painter.fillRect(QRect(0, 0, last + 1, height()), *m_barColor);
}

/*
 * Draws a mixer row's select button with its label, edit mark and note lamp, and counts the notes
 * that drive the lamp. Notes enter at setNoteOn, possibly from a MIDI thread; it changes count and
 * lamp state under the mutex, and a signal takes the repaint to the GUI thread. At a count of zero
 * a single-shot timer starts, whose timeout clears the lamp state. Timer calls from another thread
 * are posted, and the bridge functions then repeat them on the GUI thread.
 */
#include "mixer/MixerPartSelect.h"

#include <QMutexLocker>
#include <QPainter>

#include "platform/appserver/AppServer.h"
#include "utilities/Helpers.h"
#include "widgets/OnOffButton.h"

namespace MixerPartSelect_cpp
{

// The images of the unit: the two edit marks (3 x 3) and the MIDI lamp (5 x 5).
const QString kEditFlagCommonImage = QStringLiteral(":/img/mixer/frul_led_editflag_f_s.png");
const QString kEditFlagVoiceImage = QStringLiteral(":/img/mixer/frul_led_editflag_v_s.png");
const QString kNoteImage = QStringLiteral(":/img/mixer/frul_led_midi.png");

// The lamp goes dark this long after the last note ended.
constexpr int kNoteOffDelay = 100;
// The click zone covers the buddy's bottom rows.
constexpr int kClickZoneHeight = 22;
// Text alignment 132: centred both ways.
constexpr Qt::Alignment kLabelAlignment = Qt::AlignHCenter | Qt::AlignVCenter;

} // namespace MixerPartSelect_cpp

using MixerPartSelect_cpp::kClickZoneHeight;
using MixerPartSelect_cpp::kEditFlagCommonImage;
using MixerPartSelect_cpp::kEditFlagVoiceImage;
using MixerPartSelect_cpp::kLabelAlignment;
using MixerPartSelect_cpp::kNoteImage;
using MixerPartSelect_cpp::kNoteOffDelay;

CMixerPartSelect::CMixerPartSelect(QWidget* parent, QWidget* buddy, const QString& label,
                                   const QString& imagePath, int x, int y)
    : CRadioButton(parent), m_label(label), m_selectImage(imagePath), m_noteImage(kNoteImage)
{
    setOnTrigger(CRadioButton::buttonPush);
    setAutoExclusive(true);
    // The image stacks its two states vertically, so the button is half as high: a 20 by 36 image
    // makes a 20 by 18 button.
    setGeometry(x, y, m_selectImage.width(), m_selectImage.height() / 2);

    if (buddy)
    {
        m_clickZone = new COnOffButton(buddy);
        m_clickZone->setCheckable(false);
        m_clickZone->setOnStateTrigger(COnOffButton::buttonPush);
        m_clickZone->setOffStateTrigger(COnOffButton::buttonPush);
        // Taken once from the buddy's present size, so the buddy needs its final size by now. With
        // a height of 40 the zone starts at 18 and ends at the bottom edge.
        m_clickZone->setGeometry(0, buddy->height() - kClickZoneHeight, buddy->width(), kClickZoneHeight);
        // Lowered beneath the buddy's other children, which therefore get their own clicks first.
        m_clickZone->lower();
        connect(m_clickZone, SIGNAL(clicked()), this, SLOT(click()));
        connect(m_clickZone, SIGNAL(clicked()), this, SLOT(setFocus()));
    }

    m_noteOffTimer.setSingleShot(true);
    m_noteOffTimer.setInterval(kNoteOffDelay);
    connect(&m_noteOffTimer, &QTimer::timeout, this, &CMixerPartSelect::slotSetNoteOn);
    connect(this, &CMixerPartSelect::updateNoteState, this, &CMixerPartSelect::slotNoteStateUpdate);
}

CMixerPartSelect::~CMixerPartSelect() = default;

void CMixerPartSelect::setEditFlagType(int type)
{
    if (type == editFlagVoice)
        m_editFlagImage = QPixmap(kEditFlagVoiceImage);
    else if (type == editFlagCommon)
        m_editFlagImage = QPixmap(kEditFlagCommonImage);
    else
        m_editFlagImage = QPixmap();
}

void CMixerPartSelect::setEditFlag(bool on)
{
    m_editFlag = on;
    repaint();
}

void CMixerPartSelect::setEditFlag()
{
    setEditFlag(true);
}

bool CMixerPartSelect::noteState() const
{
    QMutexLocker locker(&m_noteMutex);
    return m_noteState;
}

int CMixerPartSelect::noteCount() const
{
    QMutexLocker locker(&m_noteMutex);
    return m_noteCount;
}

// The lamp follows a count, so overlapping notes keep it lit: on, on, off, off gives 1, 2, 1, 0,
// and only the last off starts the timer. An off without a matching on leaves the count at 0.
void CMixerPartSelect::setNoteOn(bool on)
{
    QMutexLocker locker(&m_noteMutex);
    if (on)
    {
        if (m_noteCount < 1)
        {
            m_noteCount = 1;
            if (!m_noteState)
            {
                m_noteState = true;
                // On the GUI thread this runs slotNoteStateUpdate directly, whose repaint reads
                // noteState and locks the mutex again, so the mutex must be recursive. From
                // another thread Qt queues the call.
                emit updateNoteState();
            }
        }
        else
        {
            ++m_noteCount;
        }
        // Cancels a pending switch-off, so a note that begins within the 100 ms delay keeps the
        // lamp lit.
        noteOffTimerStop();
    }
    else if (m_noteCount > 1)
    {
        --m_noteCount;
        noteOffTimerStop();
    }
    else
    {
        m_noteCount = 0;
        noteOffTimerStart();
    }
}

void CMixerPartSelect::noteStatusClear()
{
    QMutexLocker locker(&m_noteMutex);
    m_noteCount = 0;
    m_noteState = false;
}

// Timeout of the note-off timer: puts the lamp out. The count is not touched, as setNoteOn sets it
// to 0 before it starts the timer.
void CMixerPartSelect::slotSetNoteOn()
{
    {
        QMutexLocker locker(&m_noteMutex);
        m_noteState = false;
    }
    repaint();
}

void CMixerPartSelect::slotNoteStateUpdate()
{
    repaint();
}

void CMixerPartSelect::noteOffTimerStart()
{
    // A QTimer may be started and stopped only in its own thread, so a call from elsewhere is
    // posted and returns at once.
    if (!NS_Utilities::mainThreadRunning())
    {
        CAppServer::postMarshallEvent(new TMarshallEvent(this, noteOffTimerStart_bridge));
        return;
    }
    if (m_noteOffTimer.isActive())
        m_noteOffTimer.stop();
    m_noteOffTimer.start();
}

void CMixerPartSelect::noteOffTimerStop()
{
    if (!NS_Utilities::mainThreadRunning())
    {
        CAppServer::postMarshallEvent(new TMarshallEvent(this, noteOffTimerStop_bridge));
        return;
    }
    if (m_noteOffTimer.isActive())
        m_noteOffTimer.stop();
}

void CMixerPartSelect::compareMode(bool on)
{
    if (on == m_inCompareMode)
        return;
    m_inCompareMode = on;
    if (on)
    {
        setnSubImages(2);
        setCombinedImage(m_selectImage);
    }
    else
    {
        setnSubImages(0);
        setCombinedImage(QPixmap());
    }
    updateErasePixmap();
    repaint();
}

void CMixerPartSelect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(QColor(255, 255, 255));
    // Centring in two pixels less than the width moves the label one pixel left.
    painter.drawText(QRect(0, 0, width() - 2, height()), static_cast<int>(kLabelAlignment), m_label);
    if (m_editFlag && !m_editFlagImage.isNull())
        painter.drawPixmap(width() - 1 - m_editFlagImage.width(), 1, m_editFlagImage);
    if (noteState())
        painter.drawPixmap(2, (height() - m_noteImage.height()) / 2, m_noteImage);
}

void noteOffTimerStart_bridge(QObject* target)
{
    if (auto* button = qobject_cast<CMixerPartSelect*>(target))
        button->noteOffTimerStart();
}

void noteOffTimerStop_bridge(QObject* target)
{
    if (auto* button = qobject_cast<CMixerPartSelect*>(target))
        button->noteOffTimerStop();
}

/*
 * Runs what a part strip does in both multi mixers: it shows the part's voice, marks the selection
 * and loads a voice dropped on it. A derived size first calls bindStrip with its form, then
 * bindVoiceDisplay, whose notifiers call the update slots on later changes. The voice slots
 * refresh a label or stored text and then rebuild the info text from all of them. Solo clicks and
 * drops go to the window together with m_part, and virtual hooks let a size show its extra
 * controls.
 */
#include "mixer/MixerPartBarBase.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include "library/VoiceRecord.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "maineditor/NameLabels.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "widgets/Express.h"
#include "widgets/LabelDisplay.h"
#include "widgets/OnOffButton.h"

MixerPartBarBase::MixerPartBarBase(QWidget* parent, MainEditorIEditorExtensions* window, bool wide)
    : QFrame(parent), m_window(window), m_stretched(wide)
{
}

MixerPartBarBase::~MixerPartBarBase() = default;

void MixerPartBarBase::bindStrip(const StripForm& form, int x, int y)
{
    m_form = form;
    NameLabels::cutNameWithEllipsis(m_form.labelVoiceName);
    m_form.highlight.narrow->hide();
    m_form.highlight.wide->hide();
    move(x, y);
    m_dropHighlight = new QLabel(this);
    // Sized once from the strip's present size, so setupUi must have run before.
    m_dropHighlight->setGeometry(0, 0, width(), height());
    m_dropHighlight->hide();
    setAcceptDrops(true);
    // Connections by SIGNAL and SLOT text are checked only at run time; after a slot is renamed
    // this still compiles, but the slot is no longer called.
    connect(m_form.buttonSolo, SIGNAL(clicked(bool)), this, SLOT(soloChanged(bool)));
}

void MixerPartBarBase::bindVoiceDisplay(R7QIMemAPI* memApi)
{
    // m_memAPI must already be set: the notifiers use the argument, but the update slots read
    // m_memAPI and would show placeholders without it. The slots are also called directly here, to
    // fill the display before the first change arrives.
    m_editFlagNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkEditFlag/kVoice"), m_part,
                                                 SLOT(updateEditFlag()));
    updateEditFlag();
    m_categoryNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkVoiceCommonParam8/kVoiceCategory1Main"),
                                m_part, SLOT(updateCategory()));
    updateCategory();
    m_bankMsbNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("FEkMultiPartVoice/kBankSelectMsb"), m_part, SLOT(updateBank()));
    m_bankLsbNotifier = CSimpleNotifier::Create(
        *memApi, this, QStringLiteral("FEkMultiPartVoice/kBankSelectLsb"), m_part, SLOT(updateBank()));
    // One call after both notifiers exist, because a bank name needs MSB and LSB; with either
    // missing the name is empty.
    updateBank();
    m_programNumberNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkMultiPartVoice/kProgramNumber"), m_part,
                                SLOT(updateProgramNumber()));
    updateProgramNumber();
    m_voiceNameNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkVoiceCommon/kName"),
                                                  m_part, SLOT(updateVoiceName()));
    m_voiceNameNotifier->setAlwaysUpdate(true);
    updateVoiceName();
}

void MixerPartBarBase::refresh()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
}

void MixerPartBarBase::setPart(int part)
{
    // Set first: the signal, the bank display and the info text below all use the new number.
    m_part = part;
    if (m_memAPI)
        m_memAPI->MAPI_assignServerPart(this, part);
    if (m_editFlagNotifier)
        emit editFlagChanged(m_part, m_editFlagNotifier->getValue() != 0);
    // Also rebuilds the info text, so its heading goes from "Part1" to "Part5" when the part
    // changes from 0 to 4.
    updateBank();
    partChanged();
}

void MixerPartBarBase::select(bool on)
{
    if (on == m_selected)
        return;
    m_selected = on;
    bool changed = false;
    if (on)
    {
        if (!m_form.highlight.anyShown())
        {
            m_form.highlight.current(m_stretched)->show();
            changed = true;
        }
    }
    else if (m_form.highlight.anyShown())
    {
        m_form.highlight.hideBoth();
        changed = true;
    }
    if (changed)
        repaint();
}

void MixerPartBarBase::select()
{
    select(true);
}

void MixerPartBarBase::stretch(bool wide)
{
    // No test against the stored value: a repeat applies the highlight and the controls again.
    m_stretched = wide;
    // An unselected strip's highlights are left alone; a later select picks the copy from
    // m_stretched.
    if (m_selected)
    {
        m_form.highlight.wide->setVisible(wide);
        m_form.highlight.narrow->setVisible(!wide);
    }
    layoutChanged();
}

void MixerPartBarBase::updateEditFlag()
{
    if (m_editFlagNotifier)
        emit editFlagChanged(m_part, m_editFlagNotifier->getValue() != 0);
}

void MixerPartBarBase::updateCategory()
{
    m_form.labelCategory->setText(MixerFamily::categoryShortText(m_memAPI, m_categoryNotifier));
    m_categoryName = MixerFamily::categoryLongText(m_memAPI, m_categoryNotifier);
    updateVoiceLibraryInfo();
}

void MixerPartBarBase::updateBank()
{
    showBank();
    m_bankName = MixerFamily::bankNameText(m_memAPI, m_bankMsbNotifier, m_bankLsbNotifier);
    updateVoiceLibraryInfo();
}

void MixerPartBarBase::updateProgramNumber()
{
    // A failed request keeps the last number.
    QString text;
    if (MixerFamily::displayString(m_memAPI, m_programNumberNotifier, m_part, &text))
    {
        m_programNumberText = text;
        showProgramNumber(text);
    }
    updateVoiceLibraryInfo();
}

void MixerPartBarBase::updateVoiceName()
{
    // The dashes stand for a strip not yet bound; a failed read keeps the last name instead.
    if (!m_memAPI || !m_voiceNameNotifier)
    {
        m_form.labelVoiceName->setText(QStringLiteral("---"));
    }
    else
    {
        QString text;
        if (MixerFamily::displayString(m_memAPI, m_voiceNameNotifier, m_part, &text))
            m_form.labelVoiceName->setText(text);
    }
    updateVoiceLibraryInfo();
}

void MixerPartBarBase::soloChanged(bool on)
{
    if (m_window)
        m_window->soloChange(m_part, on);
}

void MixerPartBarBase::updateVoiceLibraryInfo()
{
    // The voice name is read back from its label and the rest from stored texts, so callers must
    // update those before calling.
    if (m_window)
        m_window->appendInfoMessageList(m_form.labelVoiceLibrary,
                                        MixerFamily::voiceLibraryInfoText(
                                            QStringLiteral("Part%1\n").arg(m_part + 1), m_categoryName,
                                            m_bankName, m_programNumberText, m_form.labelVoiceName->text()));
    if (m_form.repaintVoiceArea)
        m_form.labelVoiceLibrary->repaint();
    else
        m_form.labelVoiceLibrary->update();
}

std::optional<MixerFamily::VoiceDrop> MixerPartBarBase::acceptedDrop(const QMimeData* mime) const
{
    // The window is needed for its token, which ties a drag to this editor; without window or
    // memory API every drag is refused.
    if (!m_memAPI || !m_window)
        return std::nullopt;
    return MixerFamily::acceptedVoiceDrop(mime, VoiceRecord::windowToken(m_window));
}

void MixerPartBarBase::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptedDrop(event->mimeData()))
    {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept(rect());
    // Drawn anew on each accepted entry, so the frame matches the marker's present geometry.
    m_dropHighlight->setPixmap(MixerFamily::dropHighlightPixmap(size(), m_form.openVoiceLibrary->geometry()));
    m_dropHighlight->raise();
    m_dropHighlight->show();
    if (m_form.repaintDropHighlight)
        m_dropHighlight->repaint();
}

void MixerPartBarBase::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptedDrop(event->mimeData()))
    {
        event->ignore();
        return;
    }
    if (event->dropAction() != Qt::CopyAction)
    {
        event->setDropAction(Qt::CopyAction);
        event->accept(rect());
    }
}

void MixerPartBarBase::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropHighlight->hide();
}

void MixerPartBarBase::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight is hidden here, before the check, and
    // goes for a refused drop too.
    m_dropHighlight->hide();
    const std::optional<MixerFamily::VoiceDrop> drop = acceptedDrop(event->mimeData());
    if (!drop)
    {
        event->ignore();
        return;
    }
    // m_window cannot be null here, as acceptedDrop gives a value only when it is set.
    m_window->selectVoice(m_part, drop->first, drop->second);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

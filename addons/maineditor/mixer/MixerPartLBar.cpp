#include "mixer/MixerPartLBar.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>

#include "library/VoiceRecord.h"
#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

namespace MixerPartLBarDetail
{

// The insertion effect's connect type that routes the part into the vocoder.
constexpr int kVocoderConnection = 3;
// Output select values whose bit 2 alone is set still pass through the system effects.
constexpr int kEffectOutputMask = ~4;
// The texts of a voice area that names nothing.
const char* const kNoBank = "---";
const char* const kNoVoice = "---";
// The insertion switch's images: plain, and with the vocoder connection.
const char* const kInsertionImage = ":/img/common/frul_nsw_1_l.png";
const char* const kInsertionVocoderImage = ":/img/common/frul_nsw_1_l_vco.png";

} // namespace MixerPartLBarDetail

MixerPartLBar::MixerPartLBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y)
    : QFrame(parent), m_window(window)
{
    setupUi(this);
    m_insertionImagePath = QString::fromLatin1(MixerPartLBarDetail::kInsertionImage);
    selectM->hide();
    selectL->hide();
    move(x, y);
    m_dropHighlight = new QLabel(this);
    m_dropHighlight->setGeometry(0, 0, width(), height());
    m_dropHighlight->hide();
    setAcceptDrops(true);
    connect(buttonSolo, SIGNAL(clicked(bool)), this, SLOT(soloChanged(bool)));
    connect(popupOutputSelect, SIGNAL(valueChanged(int)), this, SLOT(outputSelectChanged(int)));
}

MixerPartLBar::~MixerPartLBar() = default;

void MixerPartLBar::initialize(R7QIMemAPI* memApi)
{
    m_memAPI = memApi;
    // The voice area alone; the rest of the strip is bound by the mixer and by setPart.
    memApi->MAPI_assignServer(labelVoiceLibrary, -1, -1, -1);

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
    updateBank();
    m_programNumberNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkMultiPartVoice/kProgramNumber"), m_part,
                                SLOT(updateProgramNumber()));
    updateProgramNumber();
    m_voiceNameNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkVoiceCommon/kName"),
                                                  m_part, SLOT(updateVoiceName()));
    m_voiceNameNotifier->setAlwaysUpdate(true);
    updateVoiceName();
    m_voiceTypeNotifier = CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkVoiceCommon/kType"),
                                                  m_part, SLOT(updateVoiceType()));
    applyVoiceType();
    m_connectTypeNotifier =
        CSimpleNotifier::Create(*memApi, this, QStringLiteral("FEkVoiceInsertionParam8/kConnectType"), m_part,
                                SLOT(updateConnectType()));
    updateConnectType();
}

void MixerPartLBar::refresh()
{
    updateCategory();
    updateBank();
    updateProgramNumber();
    updateVoiceName();
    applyVoiceType();
    updateConnectType();
}

void MixerPartLBar::setPart(int part)
{
    m_part = part;
    if (m_memAPI)
        m_memAPI->MAPI_assignServerPart(this, part);
    if (m_editFlagNotifier)
        emit editFlagChanged(m_part, m_editFlagNotifier->getValue() != 0);
    updateBank();
    showSends(popupOutputSelect->value());
}

void MixerPartLBar::select(bool on)
{
    if (on == m_selected)
        return;
    m_selected = on;
    bool changed = false;
    if (on)
    {
        if (selectL->isHidden() && selectM->isHidden())
        {
            (m_stretched ? selectL : selectM)->show();
            changed = true;
        }
    }
    else if (!selectL->isHidden() || !selectM->isHidden())
    {
        selectL->hide();
        selectM->hide();
        changed = true;
    }
    if (changed)
        repaint();
}

void MixerPartLBar::select()
{
    select(true);
}

void MixerPartLBar::stretch(bool wide)
{
    // No test against the stored value: a repeat applies the highlight and the controls again.
    m_stretched = wide;
    if (m_selected)
    {
        selectL->setVisible(wide);
        selectM->setVisible(!wide);
    }
    showSends(popupOutputSelect->value());
    for (QWidget* control : {static_cast<QWidget*>(dialPan), static_cast<QWidget*>(sliderLevel),
                             static_cast<QWidget*>(textLevel), static_cast<QWidget*>(rcvChannel),
                             static_cast<QWidget*>(popupOutputSelect), static_cast<QWidget*>(buttonArpeggio)})
        control->setVisible(wide);
}

void MixerPartLBar::showSends(int output)
{
    const bool shown = m_stretched && (output & MixerPartLBarDetail::kEffectOutputMask) == 0;
    dialChorusSend->setVisible(shown);
    dialReverbSend->setVisible(shown);
}

void MixerPartLBar::outputSelectChanged(int output)
{
    showSends(output);
}

void MixerPartLBar::updateEditFlag()
{
    if (m_editFlagNotifier)
        emit editFlagChanged(m_part, m_editFlagNotifier->getValue() != 0);
}

void MixerPartLBar::updateCategory()
{
    labelCategory->setText(MixerFamily::categoryShortText(m_memAPI, m_categoryNotifier));
    m_categoryName = MixerFamily::categoryLongText(m_memAPI, m_categoryNotifier);
    updateVoiceLibraryInfo();
}

void MixerPartLBar::updateBank()
{
    QString shortName = QString::fromLatin1(MixerPartLBarDetail::kNoBank);
    QString longName;
    unsigned int bank = 0;
    if (m_memAPI && m_bankMsbNotifier && m_bankLsbNotifier &&
        m_memAPI->MAPI_getVoiceBankFromMSBLSB(static_cast<unsigned int>(m_bankMsbNotifier->getValue()),
                                              static_cast<unsigned int>(m_bankLsbNotifier->getValue()),
                                              &bank) == 0)
    {
        QString text;
        if (m_memAPI->MAPI_getVoiceBankShortName(bank, &text) == 0)
            shortName = text;
        if (m_memAPI->MAPI_getVoiceBankName(bank, &text) == 0)
            longName = text;
    }
    labelBank->setText(shortName);
    m_bankName = longName;
    updateVoiceLibraryInfo();
}

void MixerPartLBar::updateProgramNumber()
{
    QString text;
    if (MixerFamily::displayString(m_memAPI, m_programNumberNotifier, m_part, &text))
        labelProgramNumber->setText(text);
    updateVoiceLibraryInfo();
}

void MixerPartLBar::updateVoiceName()
{
    if (!m_memAPI || !m_voiceNameNotifier)
    {
        labelVoiceName->setText(QString::fromLatin1(MixerPartLBarDetail::kNoVoice));
    }
    else
    {
        QString text;
        if (MixerFamily::displayString(m_memAPI, m_voiceNameNotifier, m_part, &text))
            labelVoiceName->setText(text);
    }
    updateVoiceLibraryInfo();
}

void MixerPartLBar::updateVoiceType()
{
    applyVoiceType();
}

void MixerPartLBar::applyVoiceType()
{
    if (!m_voiceTypeNotifier)
        return;
    const bool drum = m_voiceTypeNotifier->getValue() != 0;
    if (drum == m_drumVoice)
        return;
    m_drumVoice = drum;
    // The output choices of a drum voice differ: the pop-up reads its range, value and texts again.
    popupOutputSelect->process(nullptr, 0, 0);
}

void MixerPartLBar::updateConnectType()
{
    if (!m_connectTypeNotifier)
        return;
    const bool vocoder = m_connectTypeNotifier->getValue() == MixerPartLBarDetail::kVocoderConnection;
    if (vocoder == m_vocoderConnection)
        return;
    m_vocoderConnection = vocoder;
    m_insertionImagePath = QString::fromLatin1(vocoder ? MixerPartLBarDetail::kInsertionVocoderImage
                                                       : MixerPartLBarDetail::kInsertionImage);
    buttonInsertion->setCombinedImage(QPixmap(m_insertionImagePath));
}

void MixerPartLBar::soloChanged(bool on)
{
    if (m_window)
        m_window->soloChange(m_part, on);
}

void MixerPartLBar::updateVoiceLibraryInfo()
{
    if (m_window)
        m_window->appendInfoMessageList(labelVoiceLibrary,
                                        MixerFamily::voiceLibraryInfoText(
                                            QStringLiteral("Part%1\n").arg(m_part + 1), m_categoryName,
                                            m_bankName, labelProgramNumber->text(), labelVoiceName->text()));
    labelVoiceLibrary->update();
}

std::optional<MixerFamily::VoiceDrop> MixerPartLBar::acceptedDrop(const QMimeData* mime) const
{
    if (!m_memAPI || !m_window)
        return std::nullopt;
    return MixerFamily::acceptedVoiceDrop(mime, VoiceRecord::windowToken(m_window));
}

void MixerPartLBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptedDrop(event->mimeData()))
    {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept(rect());
    m_dropHighlight->setPixmap(MixerFamily::dropHighlightPixmap(size(), openVoiceLibrary->geometry()));
    m_dropHighlight->raise();
    m_dropHighlight->show();
    m_dropHighlight->repaint();
}

void MixerPartLBar::dragMoveEvent(QDragMoveEvent* event)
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

void MixerPartLBar::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropHighlight->hide();
}

void MixerPartLBar::dropEvent(QDropEvent* event)
{
    m_dropHighlight->hide();
    const std::optional<MixerFamily::VoiceDrop> drop = acceptedDrop(event->mimeData());
    if (!drop)
    {
        event->ignore();
        return;
    }
    m_window->selectVoice(m_part, drop->first, drop->second);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

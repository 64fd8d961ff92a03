#include "mixer/MixerPartLBar.h"

#include "maineditor/MainEditorIEditorExtensions.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

namespace MixerPartLBarDetail
{

// The insertion effect's connect type that routes the part into the vocoder.
constexpr int kVocoderConnection = 3;
// Output select values whose bit 2 alone is set still pass through the system effects.
constexpr int kEffectOutputMask = ~4;
// The text of a bank label that names nothing.
const char* const kNoBank = "---";
// The insertion switch's images: plain, and with the vocoder connection.
const char* const kInsertionImage = ":/img/common/frul_nsw_1_l.png";
const char* const kInsertionVocoderImage = ":/img/common/frul_nsw_1_l_vco.png";

} // namespace MixerPartLBarDetail

MixerPartLBar::MixerPartLBar(QWidget* parent, MainEditorIEditorExtensions* window, int x, int y)
    : MixerPartBarBase(parent, window, true)
{
    setupUi(this);
    m_insertionImagePath = QString::fromLatin1(MixerPartLBarDetail::kInsertionImage);
    StripForm form = stripOf(*this, {selectL, selectM});
    form.repaintDropHighlight = true;
    bindStrip(form, x, y);
    connect(popupOutputSelect, SIGNAL(valueChanged(int)), this, SLOT(outputSelectChanged(int)));
}

MixerPartLBar::~MixerPartLBar() = default;

void MixerPartLBar::initialize(R7QIMemAPI* memApi)
{
    m_memAPI = memApi;
    // The voice area alone; the rest of the strip is bound by the mixer and by setPart.
    memApi->MAPI_assignServer(labelVoiceLibrary, -1, -1, -1);
    bindVoiceDisplay(memApi);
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
    MixerPartBarBase::refresh();
    applyVoiceType();
    updateConnectType();
}

void MixerPartLBar::partChanged()
{
    showSends(popupOutputSelect->value());
}

void MixerPartLBar::layoutChanged()
{
    showSends(popupOutputSelect->value());
    for (QWidget* control : {static_cast<QWidget*>(dialPan), static_cast<QWidget*>(sliderLevel),
                             static_cast<QWidget*>(textLevel), static_cast<QWidget*>(rcvChannel),
                             static_cast<QWidget*>(popupOutputSelect), static_cast<QWidget*>(buttonArpeggio)})
        control->setVisible(m_stretched);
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

void MixerPartLBar::showBank()
{
    QString shortName = QString::fromLatin1(MixerPartLBarDetail::kNoBank);
    MixerFamily::bankShortName(m_memAPI, m_bankMsbNotifier, m_bankLsbNotifier, &shortName);
    labelBank->setText(shortName);
}

void MixerPartLBar::showProgramNumber(const QString& text)
{
    labelProgramNumber->setText(text);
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

/*
 * Holds the stateless helpers that mixers and strips share: showing one of two layout copies,
 * fonts, compare masks, the voice drop and the display texts. The text helpers read current values
 * from notifiers and ask the memory API for the matching name. When a name can't be had, some
 * return an empty or placeholder text, while bankShortName and displayString return false and
 * leave the caller's text alone, so an old display can stay.
 */
#include "mixer/MixerFamily.h"

#include <QByteArray>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include "library/VoiceRecord.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"
#include "utilities/FontAdjust.h"
#include "widgets/Express.h"

IMixerFamily* mixerFamilyOf(QWidget* widget)
{
    // The cast goes sideways from QWidget to an unrelated interface, so it needs the object's
    // run-time type; a null widget or one that is no mixer gives null.
    return dynamic_cast<IMixerFamily*>(widget);
}

namespace MixerFamily
{

bool LayoutPair::anyShown() const
{
    // isHidden tells whether the copy itself was hidden, so the answer holds even while the window
    // around it is not on screen; isVisible would then be false for both.
    return !wide->isHidden() || !narrow->isHidden();
}

void LayoutPair::hideBoth() const
{
    wide->hide();
    narrow->hide();
}

void LayoutPair::showFor(bool stretched) const
{
    // Hiding first keeps the two copies from being shown together, even for a moment.
    other(stretched)->hide();
    current(stretched)->show();
}

QFont familyFont()
{
    QFont font(QStringLiteral("Ferrule font 8"));
    font.setPointSize(6);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return NS_Utilities::deviceFont(font);
}

QFont dialFont()
{
    QFont font(QStringLiteral("Ferrule font 7 Bold"));
    font.setPointSize(5);
    return NS_Utilities::deviceFont(font);
}

void prepareCompareMask(QLabel* mask, const QRect& rect, const QColor& color)
{
    mask->setGeometry(rect);
    mask->raise();
    QPixmap fill(rect.size());
    // The family's mask colours have alpha 128 of 255, so the controls under the mask show through
    // at about half strength.
    fill.fill(color);
    mask->setPixmap(fill);
}

std::optional<VoiceDrop> acceptedVoiceDrop(const QMimeData* mime, quint64 windowId)
{
    // The voice library's own reader: a record it would refuse is refused here too.
    const std::optional<VoiceRecord::SingleVoice> voice = VoiceRecord::singleVoiceFrom(mime, windowId);
    if (!voice)
        return std::nullopt;
    return VoiceDrop{int(voice->bank), int(voice->number)};
}

QPixmap dropHighlightPixmap(const QSize& stripSize, const QRect& nameArea)
{
    QPixmap pixmap(stripSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(dropFrameColor());
    painter.setBrush(Qt::NoBrush);
    // The frame's right and bottom edges lie one pixel inside the area.
    painter.drawRect(nameArea.adjusted(0, 0, -1, -1));
    return pixmap;
}

QString categoryShortText(R7QIMemAPI* memApi, CSimpleNotifier* category)
{
    QString text;
    if (memApi && category)
        memApi->MAPI_getVoiceCategoryShortName(static_cast<unsigned int>(category->getValue()), &text);
    return text.isEmpty() ? QStringLiteral("--") : text;
}

QString categoryLongText(R7QIMemAPI* memApi, CSimpleNotifier* category)
{
    QString text;
    if (memApi && category)
        memApi->MAPI_getVoiceCategoryName(static_cast<unsigned int>(category->getValue()), &text);
    return text;
}

QString bankNameText(R7QIMemAPI* memApi, CSimpleNotifier* msb, CSimpleNotifier* lsb)
{
    if (!memApi || !msb || !lsb)
        return QString();
    unsigned int bank = 0;
    // Two steps: MSB and LSB give a bank, and that bank gives the name. A non-zero result from
    // either step means failure and gives an empty text.
    if (memApi->MAPI_getVoiceBankFromMSBLSB(static_cast<unsigned int>(msb->getValue()),
                                            static_cast<unsigned int>(lsb->getValue()), &bank) != 0)
        return QString();
    QString text;
    if (memApi->MAPI_getVoiceBankName(bank, &text) != 0)
        return QString();
    return text;
}

bool bankShortName(R7QIMemAPI* memApi, CSimpleNotifier* msb, CSimpleNotifier* lsb, QString* text)
{
    if (!memApi || !msb || !lsb)
        return false;
    unsigned int bank = 0;
    if (memApi->MAPI_getVoiceBankFromMSBLSB(static_cast<unsigned int>(msb->getValue()),
                                            static_cast<unsigned int>(lsb->getValue()), &bank) != 0)
        return false;
    // Read into a local first, so the caller's text changes only after success.
    QString shortName;
    if (memApi->MAPI_getVoiceBankShortName(bank, &shortName) != 0)
        return false;
    *text = shortName;
    return true;
}

bool displayString(R7QIMemAPI* memApi, CSimpleNotifier* notifier, int channel, QString* text)
{
    if (!memApi || !notifier)
        return false;
    QString shown;
    if (memApi->MAPI_getDisplayStringForValue(static_cast<short>(channel), 0, &shown, nullptr,
                                              notifier->getValue(), 0, notifier->element,
                                              notifier->param) != 0)
        return false;
    *text = shown;
    return true;
}

QString voiceLibraryInfoText(const QString& header, const QString& category, const QString& bank,
                             const QString& programNumber, const QString& voiceName)
{
    // With header "Part3\n", category "Piano", bank "User", number "5" and name "Grand" the lines
    // are "Part3", "  Piano", "  User : 5", "  Grand" and "Ctrl+L".
    return header + QStringLiteral("  ") + category + QStringLiteral("\n  ") + bank + QStringLiteral(" : ") +
           programNumber + QStringLiteral("\n  ") + voiceName + QStringLiteral("\n") + commandKeyName() +
           QStringLiteral("+L");
}

QString soloInfoText(int part, bool on)
{
    // Parts count from 0 in the code and from 1 on screen, so part 2 reads "Part3".
    return QStringLiteral("Part%1\nSolo Switch\n  %2")
        .arg(part + 1)
        .arg(on ? QStringLiteral("on") : QStringLiteral("off"));
}

QString multiNameInfoText(const QString& name)
{
    return QStringLiteral("Multi Name\n  ") + name;
}

} // namespace MixerFamily

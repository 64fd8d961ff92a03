#include "widgets/NameEditor.h"

#include <QApplication>
#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPalette>
#include <QToolTip>
#include <QValidator>

#include <algorithm>
#include <functional>

#include "memapi/ParamInfo.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "utilities/Helpers.h"
#include "widgets/Binding.h"
#include "widgets/DeviceFonts.h"
#include "widgets/ProductFonts.h"

namespace name_editor
{

// What the instrument's names hold: the printable ASCII characters but the colon, and the ASCII white space.
bool storable(char32_t c)
{
    if (c == U':')
        return false;
    return (c >= 0x20 && c <= 0x7E) || c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r';
}

// The character the instrument has nearest to one it has not, or 0: a letter with marks (an accent, an
// umlaut, a cedilla) or a compatibility form (a full-width letter, a non-breaking space) becomes its plain
// ASCII base; typographic quotes and dashes become the ASCII ones. A character with no such one-character
// counterpart ("ß", "Ø", "€", "½") has none.
char32_t nearest(char32_t c)
{
    switch (c)
    {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
        return U'\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
        return U'"';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
        return U'-';
    default:
        break;
    }
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
    if (decomposed.isEmpty() || decomposed.at(0).isSurrogate())
        return 0;
    const char32_t base = decomposed.at(0).unicode();
    if (!storable(base) || base == U':')
        return 0;
    for (qsizetype i = 1; i < decomposed.size(); ++i)
        if (!decomposed.at(i).isMark())
            return 0;
    return base;
}

// The name field's validator: a text the instrument can hold passes as it is; characters it has not are
// replaced by their nearest (see nearest); a text with a character that has none is refused whole, and the
// refused character is handed to `refused` (never silently dropped).
class InstrumentNameValidator final : public QValidator
{
public:
    InstrumentNameValidator(QObject* parent, std::function<void(const QString&)> refused)
        : QValidator(parent), m_refused(std::move(refused))
    {
    }

    State validate(QString& input, int& position) const override
    {
        const NS_Widgets::NameEntry entry = NS_Widgets::instrumentName(input);
        if (!entry.refused.isEmpty())
        {
            if (m_refused)
                m_refused(entry.refused);
            return Invalid;
        }
        if (entry.text != input)
        {
            // Each character of two UTF-16 units before the cursor became one.
            int pairs = 0;
            for (qsizetype i = 0; i < position && i < input.size(); ++i)
                pairs += input.at(i).isHighSurrogate() ? 1 : 0;
            input = entry.text;
            position = std::max(0, position - pairs);
        }
        return Acceptable;
    }

private:
    std::function<void(const QString&)> m_refused;
};

bool endsAnEdit(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

QColor paletteColour(const QWidget& widget, QPalette::ColorRole role)
{
    return widget.palette().color(role);
}

void setPaletteColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setBrush(role, QBrush(colour));
    widget.setPalette(palette);
}

} // namespace name_editor

namespace NS_Widgets
{

NameEntry instrumentName(const QString& typed)
{
    NameEntry entry;
    entry.text.reserve(typed.size());
    for (const char32_t c : typed.toUcs4())
    {
        if (name_editor::storable(c))
            entry.text += QChar(static_cast<char16_t>(c));
        else if (const char32_t replacement = name_editor::nearest(c))
            entry.text += QChar(static_cast<char16_t>(replacement));
        else
        {
            entry.refused = QString::fromUcs4(&c, 1);
            entry.text.clear();
            return entry;
        }
    }
    return entry;
}

QString refusalText(const QString& character)
{
    return QStringLiteral("\u201C%1\u201D cannot be part of a name: the instrument has no such character.")
        .arg(character);
}

} // namespace NS_Widgets

CNameEditor::CNameEditor(QWidget* parent, const char* name) : NS_Utilities::CCustomLineEdit(parent, name)
{
    setFocusPolicy(Qt::ClickFocus);
    // No focus rectangle to switch off on this platform.
    setValidator(new name_editor::InstrumentNameValidator(this, [this](const QString& character)
                                                          { refuseCharacter(character); }));
    setMouseTracking(true);
}

CNameEditor::~CNameEditor() = default;

void CNameEditor::changeEvent(QEvent* event)
{
    NS_Utilities::CCustomLineEdit::changeEvent(event);
    // The pages give the field a device font of 7 pixels: a name being typed is drawn at 10 pixels at least,
    // which the field's 15 pixels hold, the stand-in fitted to whole pixels there, so that every character it
    // holds shows its own glyph apart from the next ("rn" is no "m") at the size the person edits it at.
    // Setting the font comes back here once, with nothing left to change.
    constexpr int kNamePixels = 10;
    if (event->type() != QEvent::FontChange)
        return;
    QFont shown = font();
    if (QFontInfo(shown).pixelSize() < kNamePixels)
        shown.setPixelSize(kNamePixels);
    shown = NS_Widgets::drawnDeviceFont(shown);
    if (shown != font() || shown.hintingPreference() != font().hintingPreference())
        setFont(shown);
}

// Binding
// ----------------------------------------------------------------------------------------------------

ModelServiceIMemAPI* CNameEditor::nameService() const
{
    if (!m_memAPI || !isConnected() || !memAPIReady())
        return nullptr;
    return dynamic_cast<ModelServiceIMemAPI*>(m_memAPI);
}

int CNameEditor::process(const Q_UINT8* rawData, int operation, Q_UINT32)
{
    if (!m_memAPI || !isConnected())
        return IMemAPI::kSuccess;
    if (!NS_Utilities::mainThreadRunning())
        return MAPI_postObserverEvent(m_memAPI, this);
    ModelServiceIMemAPI* service = nameService();
    if (!service)
        return IMemAPI::kSuccess;
    QString name;
    service->MAPI_getStringParam(element, param, channel, name);
    if (operation == kProxyCopy)
    {
        if (rawData)
            TParamInfoWriter(*this, QVariant(name),
                             reinterpret_cast<QDataStream*>(const_cast<Q_UINT8*>(rawData)), -1);
        return IMemAPI::kSuccess;
    }
    if (operation == kProxyChanged && m_editing)
    {
        // A change from elsewhere ends the user's edit.
        forceAbort();
        clearFocus();
        leaveField();
    }
    if (!m_editing)
        setText(name);
    return IMemAPI::kSuccess;
}

// Names
// --------------------------------------------------------------------------------------------------------

QString CNameEditor::trancated(const QString& text) const
{
    const auto firstKept = [&text]()
    {
        qsizetype i = 0;
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        return i;
    };
    const auto lastKept = [&text]()
    {
        qsizetype i = text.size() - 1;
        while (i >= 0 && text.at(i).isSpace())
            --i;
        return i;
    };
    switch (m_trancateMode)
    {
    case TrancateBothSpaces:
        return text.trimmed();
    case TrancateRightSpaces:
    {
        const qsizetype last = lastKept();
        return last < 0 ? text : text.left(last + 1);
    }
    case TrancateLeftSpaces:
    {
        const qsizetype first = firstKept();
        return first >= text.size() ? text : text.mid(first);
    }
    case TrancateNone:
    default:
        return text;
    }
}

void CNameEditor::setText(const QString& text)
{
    if (ModelServiceIMemAPI* service = nameService())
    {
        QString stored;
        service->MAPI_getStringParam(element, param, channel, stored);
        if (stored != text)
        {
            service->MAPI_save4undo(this);
            service->MAPI_setStringParam(element, param, channel, text);
        }
    }
    m_showingName = true;
    QLineEdit::setText(trancated(text));
    m_showingName = false;
}

void CNameEditor::finishEditing()
{
    m_editing = false;
    setText(QLineEdit::text());
    emit acceptEdit();
}

void CNameEditor::forceAbort()
{
    m_editing = false;
    emit abortEdit();
    if (ModelServiceIMemAPI* service = nameService())
    {
        QString name;
        service->MAPI_getStringParam(element, param, channel, name);
        setText(name);
    }
}

void CNameEditor::refuseCharacter(const QString& character)
{
    // Only what the user types or pastes is answered; a name shown from the model is the model's.
    if (m_showingName || !hasFocus())
        return;
    const QString text = NS_Widgets::refusalText(character);
    QToolTip::showText(mapToGlobal(QPoint(0, height())), text, this, rect(), 4000);
    emit characterRefused(text);
}

void CNameEditor::leaveField()
{
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::OtherFocusReason);
}

// Colours
// --------------------------------------------------------------------------------------------------------

QColor CNameEditor::baseColor() const
{
    return name_editor::paletteColour(*this, QPalette::Base);
}

void CNameEditor::setBaseColor(const QColor& colour)
{
    name_editor::setPaletteColour(*this, QPalette::Base, colour);
}

QColor CNameEditor::textColor() const
{
    return name_editor::paletteColour(*this, QPalette::Text);
}

void CNameEditor::setTextColor(const QColor& colour)
{
    name_editor::setPaletteColour(*this, QPalette::Text, colour);
}

QColor CNameEditor::highlightColor() const
{
    return name_editor::paletteColour(*this, QPalette::Highlight);
}

void CNameEditor::setHighlightColor(const QColor& colour)
{
    name_editor::setPaletteColour(*this, QPalette::Highlight, colour);
}

QColor CNameEditor::highlightedTextColor() const
{
    return name_editor::paletteColour(*this, QPalette::HighlightedText);
}

void CNameEditor::setHighlightedTextColor(const QColor& colour)
{
    name_editor::setPaletteColour(*this, QPalette::HighlightedText, colour);
}

// Keys, focus and pointer
// ------------------------------------------------------------------------------------------------------

void CNameEditor::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_editing)
    {
        finishEditing();
        clearFocus();
        leaveField();
    }
    QLineEdit::keyPressEvent(event);
    if (name_editor::endsAnEdit(key))
        event->accept();
}

void CNameEditor::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape && m_editing)
    {
        forceAbort();
        clearFocus();
        leaveField();
    }
    QWidget::keyReleaseEvent(event);
    if (name_editor::endsAnEdit(key))
        event->accept();
}

void CNameEditor::focusInEvent(QFocusEvent* event)
{
    m_editing = true;
    QLineEdit::focusInEvent(event);
}

void CNameEditor::focusOutEvent(QFocusEvent* event)
{
    if (QApplication::focusWidget() == this)
        return;
    // A popup such as the context menu takes the focus for a moment; the edit goes on.
    if (m_editing && !QApplication::activePopupWidget())
        finishEditing();
    QLineEdit::focusOutEvent(event);
}

void CNameEditor::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    showInformation();
}

void CNameEditor::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hideInformation();
}

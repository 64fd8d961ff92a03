#include "widgets/NameEditor.h"

#include <QApplication>
#include <QDataStream>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "memapi/ParamInfo.h"
#include "modelservice/ModelServiceIMemAPI.h"
#include "utilities/Helpers.h"
#include "widgets/Binding.h"

namespace name_editor
{

// What the instrument can show: letters, digits and the punctuation of printable ASCII except the colon, and
// white space; any number of them.
const QString kAllowed = QStringLiteral(R"re([A-Za-z0-9\s!"#$%&'()*+,\-./;<=>?@\[\\\]^_`{|}~]*)re");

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

CNameEditor::CNameEditor(QWidget* parent, const char* name) : NS_Utilities::CCustomLineEdit(parent, name)
{
    setFocusPolicy(Qt::ClickFocus);
    // No focus rectangle to switch off on this platform.
    setValidator(new QRegularExpressionValidator(QRegularExpression(name_editor::kAllowed), this));
    setMouseTracking(true);
}

CNameEditor::~CNameEditor() = default;

// Binding
// ----------------------------------------------------------------------------------------------------

int CNameEditor::connectMemAPI()
{
    return NS_Widgets::connectProxy(*this);
}

QString CNameEditor::namedAddress() const
{
    return TMemProxy::namedAddress();
}

bool CNameEditor::isUndoEnable() const
{
    return TMemProxy::isUndoEnable();
}

int CNameEditor::numDefaultKind() const
{
    return TMemProxy::numDefaultKind();
}

void CNameEditor::applyConnection(int channel)
{
    NS_Widgets::applyConnection(*this, channel);
}

void CNameEditor::setNamedAddress(const QString& address)
{
    TMemProxy::setNamedAddress(address);
}

void CNameEditor::setUndoEnable(bool enable)
{
    TMemProxy::setUndoEnable(enable);
}

void CNameEditor::setNumDefaultKind(int kind)
{
    TMemProxy::setNumDefaultKind(kind);
}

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
    QLineEdit::setText(trancated(text));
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

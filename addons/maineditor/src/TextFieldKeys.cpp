/*
 * Lets an editable text field keep its editing keys where the program also uses them as shortcuts.
 * The object filters the events of the whole application for as long as it lives, and accepts a
 * shortcut request when both the receiving widget and the key qualify.
 */
#include "maineditor/TextFieldKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

TextFieldKeys::TextFieldKeys(QObject* parent) : QObject(parent)
{
    // Without an application object nothing is installed, and one created later is not picked up.
    if (qApp)
        qApp->installEventFilter(this);
}

TextFieldKeys::~TextFieldKeys()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TextFieldKeys::isTextEditingKey(const QKeyEvent& event)
{
    // Other modifier bits are dropped, so Delete on the number pad, which carries the keypad
    // modifier, still compares equal to no modifier.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (event.key())
    {
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Z:
        return modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    case Qt::Key_Y:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
        return modifiers == Qt::ControlModifier;
    // Arrows count only with Ctrl or Ctrl+Shift, the word moves and selections; a plain or
    // Shift-only arrow returns false.
    case Qt::Key_Left:
    case Qt::Key_Right:
        return modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    default:
        return false;
    }
}

bool TextFieldKeys::isEditableTextField(const QObject* object)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(object))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(object))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(object))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(object))
        return !spin->isReadOnly();
    return false;
}

bool TextFieldKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A shortcut request accepted by the focused field sends the key to the field instead of the shortcut.
    if (event->type() == QEvent::ShortcutOverride && isEditableTextField(watched) &&
        isTextEditingKey(*static_cast<QKeyEvent*>(event)))
        event->accept();
    // The event is passed on even when accepted, as the field itself must still receive it.
    return false;
}

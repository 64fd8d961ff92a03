#pragma once

#include <QColor>
#include <QLineEdit>
#include <QObject>
#include <QPoint>
#include <QRegularExpression>
#include <QString>

#include "utilities/utilities_export.h"

class CMenuStyle;
class QFrame;
class QMenu;

// In-place editors of the skinned value widgets. A value widget shows its value as painted text; to let the
// user type one it lays a frameless line edit over itself through a CNumEdit or CStrEdit, which reports the
// outcome as a proposal or an abort. The editors never apply a value: the owning widget writes the proposal
// through the memory API. GUI thread only.
namespace NS_Utilities
{

// The line edit of every editor field: its own context menu (Undo, Redo, Cut, Copy, Paste, filtered by the
// validator, in the menu style) and key handling: Escape puts back the text the field had when it gained the
// focus and emits abortEdit; Escape, Return and Enter never reach the parent; losing the focus with text the
// validator does not accept still emits editingFinished, so an in-place edit always ends with a proposal.
class UTILITIES_EXPORT CCustomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    CCustomLineEdit(QWidget* parent, const char* name);
    ~CCustomLineEdit() override;

    // Fills a context menu with the field's entries.
    virtual void createMenu(QMenu* menu);

signals:
    void abortEdit();
    // After the field lost the focus.
    void focusOut();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool pasteAllowed() const;

    QString savedText;     // the text when the field last gained the focus
    CMenuStyle* menuStyle; // owned; the style of the context menu
};

// Edits a number in place over its owner widget (its QObject parent). The box is created at the first edit
// and kept, hidden, between edits; it is found again by its name among the owner's children. An editor
// without a widget parent does nothing.
class UTILITIES_EXPORT CNumEdit : public QObject
{
    Q_OBJECT

public:
    CNumEdit(QWidget* owner, const char* name);
    ~CNumEdit() override;

    // Opens the box with the number at the start of text (the characters before its first letter), read and
    // printed again with the printf-style format unless it holds a euro sign; all selected, focused.
    void doEdit(const QString& text, const char* format);
    // Colours of the box created next; a box that exists keeps its own.
    void setBackgroundColor(const QColor& color);
    void setForegroundColor(const QColor& color);
    // The box of the owner, created when missing; null without an owner.
    CCustomLineEdit* editBox();

public slots:
    // Emits aborted and hides the box; the focus goes back to the owner.
    void abortInput();
    // Proposes the box's text as a number (0 when it is none) and hides the box.
    void acceptInput();

signals:
    void numberProposed(double value);
    void aborted();

private:
    QColor backgroundColor = Qt::transparent;
    QColor foregroundColor = Qt::transparent;
};

// Edits a text in place over its owner widget, as CNumEdit does a number; typed text must match the pattern.
class UTILITIES_EXPORT CStrEdit : public QObject
{
    Q_OBJECT

public:
    CStrEdit(QWidget* owner, const char* name);
    ~CStrEdit() override;

    // Opens the box with the text, all selected, focused; an empty pattern accepts anything.
    void doEdit(const QString& text, const QRegularExpression& validation);
    void setBackgroundColor(const QColor& color);
    void setForegroundColor(const QColor& color);
    CCustomLineEdit* editBox();

public slots:
    void abortInput();
    // Proposes the box's text and hides the box.
    void acceptInput();

signals:
    void stringProposed(const QString& text);
    void aborted();

private:
    QRegularExpression validation;
    QColor backgroundColor = Qt::transparent;
    QColor foregroundColor = Qt::transparent;
};

// Places a number of generated widgets in columns (or rows) inside a new frame. A subclass makes the items;
// the caller sets the fields and calls createGroup. The frame belongs to its parent.
class UTILITIES_EXPORT CGridLayout : public QObject
{
    Q_OBJECT

public:
    explicit CGridLayout(QObject* parent = nullptr);
    ~CGridLayout() override;

    // Builds the group from the fields; a null parent is replaced by this object's parent as a widget.
    QFrame* createGroup(QWidget* parent);
    // Builds a group: item n (1-based) goes where the previous ones leave room, itemsPerLine to a column
    // (vertical) or row (horizontal); itemsPerLine below 1 counts as 1. The frame is placed at groupPosition
    // and sized to hold the items.
    QFrame* createGroup(QWidget* parent, const QPoint& groupPosition, int itemKind, int itemCount,
                        int itemsPerLine, int horizontalGap, int verticalGap, bool horizontal,
                        const QPoint& firstItemPosition);

    QPoint groupPosition;
    int itemKind = 0;
    int itemCount = 0;
    int itemsPerLine = 1;
    int horizontalGap = 0;
    int verticalGap = 0;
    bool horizontal = false;
    QPoint firstItemPosition;

signals:
    void widgetCreated(QWidget* widget);

protected:
    // Makes item number n of the kind inside the frame at position (which the factory may move); null for no
    // item.
    virtual QWidget* createItem(QWidget* frame, QPoint& position, int number, int kind) = 0;
};

} // namespace NS_Utilities

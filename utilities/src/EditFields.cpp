/*
 * Edits a number or a string in place, in a line edit laid over the owner widget, and lays out
 * groups of items in a frame. doEdit fills, shows and focuses the box; the end of editing runs
 * acceptInput, which emits the content as a proposal and hides the box, while releasing Escape
 * runs abortInput, which emits aborted and gives the focus back to the owner. The grid code shares
 * only ownerOf with the editors.
 */
#include "utilities/EditFields.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

#include "utilities/MenuStyle.h"

namespace NS_Utilities
{

namespace edit_fields
{

// The object name of the in-place edit box among its owner's children; one box per owner serves both kinds
// of editor.
const char* const kEditBoxName = "NS_Utilities_in_place_edit_box";

bool isEndOfEditKey(int key)
{
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Null for an editor whose parent is missing or is no widget; boxOf then gives no box and doEdit
// opens nothing.
QWidget* ownerOf(const QObject* editor)
{
    QObject* parent = editor->parent();
    return parent && parent->isWidgetType() ? static_cast<QWidget*>(parent) : nullptr;
}

// The owner's box, created on first need. The box covers the owner and the pixel line above it; its colours
// and validator are those of the editor that created it.
template <class Editor, class MakeValidator>
CCustomLineEdit* boxOf(Editor* editor, const QColor& background, const QColor& foreground, int maxLength,
                       MakeValidator makeValidator)
{
    QWidget* owner = ownerOf(editor);
    if (!owner)
        return nullptr;
    if (auto* box = owner->findChild<CCustomLineEdit*>(QLatin1String(kEditBoxName)))
        return box;

    auto* box = new CCustomLineEdit(owner, kEditBoxName);
    QObject::connect(box, &QLineEdit::editingFinished, editor, &Editor::acceptInput);
    QObject::connect(box, &QLineEdit::returnPressed, editor, &Editor::acceptInput);
    QObject::connect(box, &CCustomLineEdit::abortEdit, editor, &Editor::abortInput);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Text, foreground);
    box->setPalette(palette);
    box->setFrame(false);
    box->setMaxLength(maxLength);
    box->setFocusPolicy(Qt::ClickFocus);
    box->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    box->setGeometry(0, -1, owner->width(), owner->height() + 1);
    // The validator is made only for a new box. Its parent is the editor, since QLineEdit does not
    // take ownership of it.
    box->setValidator(makeValidator());
    box->hide();
    return box;
}

// Hides the box after a proposal without the focus change being taken for the end of another edit.
void hideQuietly(CCustomLineEdit* box)
{
    const QSignalBlocker blocker(box);
    box->hide();
}

// Ends an edit without a proposal: the box loses the focus to the owner while its signals are blocked, so
// the focus change cannot propose the text it holds.
template <class Editor> void abortBox(Editor* editor, CCustomLineEdit* box)
{
    QWidget* owner = ownerOf(editor);
    // The blocker must stand before hide(), and it accepts a null box. aborted comes from the
    // editor, so it still gets out.
    const QSignalBlocker blocker(box);
    if (box)
    {
        emit editor->aborted();
        box->hide();
    }
    if (owner)
        owner->setFocus();
}

void openBox(CCustomLineEdit* box, const QString& text)
{
    // The text goes in before the focus: focusInEvent stores what the box holds at that moment,
    // and Escape brings that text back.
    box->setText(text);
    box->selectAll();
    box->show();
    box->raise();
    box->setFocus();
}

} // namespace edit_fields
using edit_fields::abortBox;
using edit_fields::boxOf;
using edit_fields::hideQuietly;
using edit_fields::isEndOfEditKey;
using edit_fields::openBox;
using edit_fields::ownerOf;

// CCustomLineEdit

CCustomLineEdit::CCustomLineEdit(QWidget* parent, const char* name)
    : QLineEdit(parent), menuStyle(new CMenuStyle)
{
    setObjectName(QLatin1String(name));
    if (QStyle* plain = QStyleFactory::create(QStringLiteral("Windows")))
    {
        // setStyle does not take ownership, so the edit becomes the style's parent and deletes it.
        plain->setParent(this);
        setStyle(plain);
    }
}

CCustomLineEdit::~CCustomLineEdit()
{
    delete menuStyle;
}

// Judges the clipboard text alone, not the text that pasting it at the cursor would give. Without
// a clipboard or a validator there is nothing to check, so pasting is allowed.
bool CCustomLineEdit::pasteAllowed() const
{
    const QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    const QValidator* checker = validator();
    if (!clipboard || !checker)
        return true;
    if (const auto* pattern = qobject_cast<const QRegularExpressionValidator*>(checker))
    {
        const QString text = clipboard->text();
        if (text.isNull())
            return false;
        const QRegularExpression& expression = pattern->regularExpression();
        // Anchoring demands that the pattern match the whole text: with [0-9]+ the text 12a
        // contains a match but is refused.
        const QRegularExpression whole(QRegularExpression::anchoredPattern(expression.pattern()),
                                       expression.patternOptions());
        return whole.match(text).hasMatch();
    }
    if (const auto* number = qobject_cast<const QDoubleValidator*>(checker))
    {
        QString text = clipboard->text();
        int position = 0;
        return number->validate(text, position) == QValidator::Acceptable;
    }
    return true;
}

void CCustomLineEdit::createMenu(QMenu* menu)
{
    if (!menu)
        return;
    struct Entry
    {
        const char* text;
        const char* shortcut;
        bool enabled;
        bool separatorBefore;
        void (*run)(QLineEdit*);
    };
    const bool selection = hasSelectedText();
    // The enabled flags are taken when the menu is filled and do not follow later changes.
    const Entry entries[] = {
        {QT_TRANSLATE_NOOP("CCustomLineEdit", "&Undo"), "Ctrl+Z", isUndoAvailable(), false,
         [](QLineEdit* edit) { edit->undo(); }},
        {QT_TRANSLATE_NOOP("CCustomLineEdit", "&Redo"), "Ctrl+Y", isRedoAvailable(), false,
         [](QLineEdit* edit) { edit->redo(); }},
        {QT_TRANSLATE_NOOP("CCustomLineEdit", "Cu&t"), "Ctrl+X", selection, true,
         [](QLineEdit* edit) { edit->cut(); }},
        {QT_TRANSLATE_NOOP("CCustomLineEdit", "&Copy"), "Ctrl+C", selection, false,
         [](QLineEdit* edit) { edit->copy(); }},
        {QT_TRANSLATE_NOOP("CCustomLineEdit", "&Paste"), "Ctrl+V", pasteAllowed(), false,
         [](QLineEdit* edit) { edit->paste(); }},
    };
    for (const Entry& entry : entries)
    {
        if (entry.separatorBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(QCoreApplication::translate("CCustomLineEdit", entry.text));
        action->setShortcut(QKeySequence(QLatin1String(entry.shortcut)));
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(entry.enabled);
        connect(action, &QAction::triggered, this, [this, run = entry.run] { run(this); });
    }
}

void CCustomLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QPointer<QMenu> menu = createStandardContextMenu();
    menu->clear();
    setMenuStyle(menuStyle, menu.data());
    createMenu(menu);
    setCursor(Qt::ArrowCursor);
    menu->exec(event->globalPos());
    // The menu is a child of this edit, so null after exec() can mean that the edit is gone too
    // and no member may be touched.
    if (menu)
    {
        setCursor(Qt::IBeamCursor);
        activateWindow();
        setFocus();
        delete menu.data();
    }
}

void CCustomLineEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    // QLineEdit can leave these keys ignored, and an ignored key goes on to the parent widgets,
    // where a dialog would act on it.
    if (isEndOfEditKey(event->key()))
        event->accept();
}

// Escape ends the edit on release, not on press. The text from focusInEvent is restored first, so
// the box already holds it when abortEdit is emitted.
void CCustomLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
    {
        setText(savedText);
        emit abortEdit();
    }
    // QWidget's handler ignores the event, so accept() has to come after it.
    QWidget::keyReleaseEvent(event);
    if (isEndOfEditKey(event->key()))
        event->accept();
}

void CCustomLineEdit::focusInEvent(QFocusEvent* event)
{
    savedText = text();
    QLineEdit::focusInEvent(event);
}

void CCustomLineEdit::focusOutEvent(QFocusEvent* event)
{
    // A plain line edit finishes only with acceptable text; an in-place edit must end with a proposal.
    if (const QValidator* checker = validator())
    {
        QString current = text();
        int position = cursorPosition();
        if (checker->validate(current, position) != QValidator::Acceptable)
            emit editingFinished();
    }
    QLineEdit::focusOutEvent(event);
    emit focusOut();
}

// CNumEdit

CNumEdit::CNumEdit(QWidget* owner, const char* name) : QObject(owner)
{
    if (name)
        setObjectName(QLatin1String(name));
}

CNumEdit::~CNumEdit() = default;

CCustomLineEdit* CNumEdit::editBox()
{
    // The limit of 6 characters includes sign and decimal point: -12345 fits, -999999.9 does not.
    // The range still matters, since short text such as 1e9 exceeds it.
    return boxOf(this, backgroundColor, foregroundColor, 6,
                 [this] { return new QDoubleValidator(-999999.9, 999999.9, 6, this); });
}

void CNumEdit::setBackgroundColor(const QColor& color)
{
    backgroundColor = color;
}

void CNumEdit::setForegroundColor(const QColor& color)
{
    foregroundColor = color;
}

// Takes the number in front of the first letter: 440Hz gives 440, shown as 440.0 with the format
// %.1f. An exponent is cut too, so 1e3 gives 1, and text that starts with a letter gives 0. If the
// part kept contains U+20AC, it is shown unparsed. A format must consume one double; null selects
// QString::number.
void CNumEdit::doEdit(const QString& text, const char* format)
{
    CCustomLineEdit* box = editBox();
    if (!box)
        return;
    const auto firstLetter = std::find_if(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
    QString number = text.left(firstLetter - text.begin());
    if (!number.contains(QChar(0x20AC)))
    {
        const double value = number.toDouble();
        number = format ? QString::asprintf(format, value) : QString::number(value);
    }
    openBox(box, number);
}

void CNumEdit::abortInput()
{
    abortBox(this, editBox());
}

void CNumEdit::acceptInput()
{
    if (CCustomLineEdit* box = editBox())
    {
        emit numberProposed(box->text().toDouble());
        hideQuietly(box);
    }
}

// CStrEdit

CStrEdit::CStrEdit(QWidget* owner, const char* name) : QObject(owner)
{
    if (name)
        setObjectName(QLatin1String(name));
}

CStrEdit::~CStrEdit() = default;

CCustomLineEdit* CStrEdit::editBox()
{
    // At most 5 characters fit. The lambda runs only while a box is created and reads the pattern
    // that validation holds at that moment.
    return boxOf(this, backgroundColor, foregroundColor, 5,
                 [this]
                 {
                     // An empty pattern accepts any text.
                     const QRegularExpression pattern = validation.pattern().isEmpty()
                                                            ? QRegularExpression(QStringLiteral(".*"))
                                                            : validation;
                     return new QRegularExpressionValidator(pattern, this);
                 });
}

void CStrEdit::setBackgroundColor(const QColor& color)
{
    backgroundColor = color;
}

void CStrEdit::setForegroundColor(const QColor& color)
{
    foregroundColor = color;
}

void CStrEdit::doEdit(const QString& text, const QRegularExpression& pattern)
{
    validation = pattern;
    if (CCustomLineEdit* box = editBox())
        openBox(box, text);
}

void CStrEdit::abortInput()
{
    abortBox(this, editBox());
}

// The text is proposed as it stands, even if the validator does not accept it, since focusOutEvent
// ends such edits too.
void CStrEdit::acceptInput()
{
    if (CCustomLineEdit* box = editBox())
    {
        emit stringProposed(box->text());
        hideQuietly(box);
    }
}

// CGridLayout

CGridLayout::CGridLayout(QObject* parent) : QObject(parent) {}

CGridLayout::~CGridLayout() = default;

// Passes on the stored settings. Without a parent the widget that owns this layout is used; if
// that is missing too, the frame has no parent.
QFrame* CGridLayout::createGroup(QWidget* parent)
{
    if (!parent)
        parent = ownerOf(this);
    return createGroup(parent, groupPosition, itemKind, itemCount, itemsPerLine, horizontalGap, verticalGap,
                       horizontal, firstItemPosition);
}

// Works from its arguments, which hide members of the same names. Horizontally, five items of 10
// by 20, two per line, with gaps of 4 and a first position of (0,0), land at (0,0), (14,0),
// (0,24), (14,24) and (0,48), and the frame becomes 24 by 68. Otherwise items run down and lines
// follow to the right.
QFrame* CGridLayout::createGroup(QWidget* parent, const QPoint& groupPosition, int itemKind, int itemCount,
                                 int itemsPerLine, int horizontalGap, int verticalGap, bool horizontal,
                                 const QPoint& firstItemPosition)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);

    // Keeps the modulo below from dividing by zero.
    const int perLine = std::max(itemsPerLine, 1);
    QPoint next = firstItemPosition;
    bool lineCompleted = false;
    int lineExtent = 0;
    QPoint lastAt = firstItemPosition; // where the last item was placed
    QSize last(0, 0);
    for (int n = 1; n <= itemCount; ++n)
    {
        QWidget* item = createItem(frame, next, n, itemKind);
        // Sent for a null item as well, so receivers must cope with null. Such an item does not
        // move next.
        emit widgetCreated(item);
        if (!item)
            continue;
        const int w = item->width();
        const int h = item->height();
        last = QSize(w, h);
        lastAt = next;
        if (n % perLine == 0)
        {
            if (!lineCompleted)
            {
                lineCompleted = true;
                lineExtent = horizontal ? next.x() + w : next.y() + h;
            }
            // After the last item next must stay on its line, or the frame would come out one line
            // too large.
            if (n != itemCount)
                next = horizontal ? QPoint(firstItemPosition.x(), next.y() + h + verticalGap)
                                  : QPoint(next.x() + w + horizontalGap, firstItemPosition.y());
        }
        else if (horizontal)
        {
            next.rx() += w + horizontalGap;
        }
        else
        {
            next.ry() += h + verticalGap;
        }
    }

    // Without a completed line the extent along the line ends with the last item; the next position has
    // already moved past it.
    frame->move(groupPosition);
    // With 2 items 10 wide from x 0, a gap of 4 and 3 per line, next.x() ends at 28, but the width
    // is 14 + 10 = 24.
    if (horizontal)
        frame->resize(lineCompleted ? lineExtent : lastAt.x() + last.width(), next.y() + last.height());
    else
        frame->resize(next.x() + last.width(), lineCompleted ? lineExtent : lastAt.y() + last.height());
    return frame;
}

} // namespace NS_Utilities

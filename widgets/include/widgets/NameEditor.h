#pragma once

#include <QColor>
#include <QString>

#include "memapi/MemProxy.h"
#include "utilities/EditFields.h"
#include "widgets/Binding.h"
#include "widgets/widgets_export.h"

class QEnterEvent;
class QFocusEvent;
class QKeyEvent;
class ModelServiceIMemAPI;

namespace NS_Widgets
{

// A text as the instrument's names can hold it: printable ASCII without the colon, and white space. A
// character outside that set becomes the nearest one the instrument has (a letter with an accent or umlaut
// its plain letter, a full-width form its ASCII one, a typographic quote or dash the ASCII one); a character
// with no such counterpart refuses the whole text: `refused` names it and `text` is empty.
struct NameEntry
{
    QString text;
    QString refused;
};
WIDGETS_EXPORT NameEntry instrumentName(const QString& typed);
// The sentence that says a character was refused.
WIDGETS_EXPORT QString refusalText(const QString& character);

} // namespace NS_Widgets

// The one-line field in which the user edits a name held by the instrument's memory (a voice, multi or
// micro-tuning name). It is bound to a string parameter, read and written as text through the model-service
// memory API (any other memory API: the field edits locally and writes nothing). It takes only what the
// instrument can show: printable ASCII without the colon, and white space. A character typed or pasted that
// the instrument has not becomes its nearest (NS_Widgets::instrumentName); one without a nearest is refused
// with a word: a tooltip under the field and characterRefused.
//
// Editing starts when the field gets the focus and ends with Return or Enter or the focus moving away (the
// name is written when it changed, as one undo step, and acceptEdit is emitted), with Escape or a change of
// the name from elsewhere (the model's name comes back, abortEdit is emitted). The context menu is the
// utilities' line edit's and does not end an edit. trancateMode removes spaces from the shown name only.
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CNameEditor : public NS_Utilities::CCustomLineEdit, public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(TrancateMode trancateMode READ trancateMode WRITE setTrancateMode)
    Q_PROPERTY(QColor baseColor READ baseColor WRITE setBaseColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor highlightColor READ highlightColor WRITE setHighlightColor)
    Q_PROPERTY(QColor highlightedTextColor READ highlightedTextColor WRITE setHighlightedTextColor)

public:
    enum TrancateMode
    {
        TrancateNone = 0,
        TrancateLeftSpaces = 1,
        TrancateRightSpaces = 2,
        TrancateBothSpaces = 3
    };
    Q_ENUM(TrancateMode)

    CNameEditor(QWidget* parent = nullptr, const char* name = nullptr);
    ~CNameEditor() override;

    TrancateMode trancateMode() const { return m_trancateMode; }
    void setTrancateMode(TrancateMode mode) { m_trancateMode = mode; }
    QColor baseColor() const;
    void setBaseColor(const QColor& colour);
    QColor textColor() const;
    void setTextColor(const QColor& colour);
    QColor highlightColor() const;
    void setHighlightColor(const QColor& colour);
    QColor highlightedTextColor() const;
    void setHighlightedTextColor(const QColor& colour);

    bool isEditing() const { return m_editing; }
    // The text with the spaces trancateMode removes taken off.
    QString trancated(const QString& text) const;

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Ends the edit without writing: abortEdit, and the model's name is shown again.
    void forceAbort();
    // Ends the edit: the text is written when it differs from the model's name; acceptEdit.
    void finishEditing();
    // Writes the name when bound and it differs from the model's (one undo step), then shows it trancated.
    void setText(const QString& text);

signals:
    void acceptEdit();
    // The user typed or pasted a character the instrument cannot hold; the text says which.
    void characterRefused(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Keeps the field's font large enough to draw each letter of the name (see changeEvent in the source).
    void changeEvent(QEvent* event) override;

private:
    // The model-service memory API when the field is bound to one, else null.
    ModelServiceIMemAPI* nameService() const;
    // Gives the focus to the parent widget, as the end of an edit does.
    void leaveField();
    // Says that a character typed or pasted was refused (only while the field has the focus).
    void refuseCharacter(const QString& character);

    TrancateMode m_trancateMode = TrancateNone;
    bool m_editing = false;
    // While setText shows a name: the validator's refusals are not the user's.
    bool m_showingName = false;
};

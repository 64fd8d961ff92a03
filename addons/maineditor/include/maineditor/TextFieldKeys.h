#pragma once
// Desktop habit of text fields: while a text field of the application has the focus (a name editor, an
// in-place field), the editing keys edit its text and run no window or menu command: Escape, Ctrl+Z, Ctrl+Y,
// Ctrl+Shift+Z, Ctrl+C, Ctrl+V, Ctrl+X, Backspace, Delete, Ctrl+Left and Ctrl+Right. The guard watches the
// application's shortcut requests and claims those keys for the focused field. GUI thread.

#include <QObject>

class QKeyEvent;

class TextFieldKeys : public QObject
{
    Q_OBJECT

public:
    // Installed on the application; removed when the guard goes.
    explicit TextFieldKeys(QObject* parent);
    ~TextFieldKeys() override;

    // Whether the key edits the text of a field (the field's own key, not a command's).
    static bool isTextEditingKey(const QKeyEvent& event);
    // Whether the object is a text field whose text the user can edit.
    static bool isEditableTextField(const QObject* object);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

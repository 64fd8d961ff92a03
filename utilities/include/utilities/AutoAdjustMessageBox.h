#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <string>

#include "utilities/utilities_export.h"

namespace NS_Utilities
{

// The one place where the editor's modal dialogs run: message boxes and the open and save file dialogs of the
// document mixin. The standard seam runs them for real; a test replaces it to look at what would be shown and
// to answer in the user's place. GUI thread only.
class UTILITIES_EXPORT DialogSeam
{
public:
    virtual ~DialogSeam();

    // Runs a built message box modally and answers the button that closed it (a QMessageBox::StandardButton).
    virtual int execMessageBox(QMessageBox& box);
    // The file dialogs, without parent: the chosen path, or an empty text when the user cancelled.
    // *selectedFilter, when given, receives the filter the user chose.
    virtual QString getSaveFileName(const QString& caption, const QString& suggestedPath,
                                    const QString& filter, QString* selectedFilter,
                                    QFileDialog::Options options);
    virtual QString getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter, QFileDialog::Options options);

    // Whether the program is ending and this seam answers in the user's place: a close is then not refused
    // for work in progress, and a document whose save failed is saved again under a file the seam hands out.
    // The standard seam: false.
    virtual bool programEnding() const;
    // Told that a write of a document file has made its temporary file (its name in the file system's bytes),
    // which takes the file's name once it is complete; documentWriteEnded follows. The standard seam:
    // nothing.
    virtual void documentWriteStarted(const QString& path, const std::string& temporary);
    // Told of the end of every write of a document file: written in full under its final name, or failed
    // (the old file, if any, untouched); the user has been told why through a message box. The standard
    // seam: nothing.
    virtual void documentWriteEnded(const QString& path, bool written);
};

// The property (a bool) of an editor dialog that shows over the editor, locks its menu bar and takes the keys
// meanwhile: a host that holds keys while the editor's menu bar is disabled hands them on while one shows.
inline constexpr const char* kEditorDialogProperty = "editorDialog";
// The method (no arguments, invokable through Qt's meta-object system) of an editor dialog that moves data
// over the link: it stops the transfer that runs as the dialog's own Stop does, and does nothing while none
// runs. The standalone program's close stops a transfer through it when the person chooses to stop it and
// close.
inline constexpr const char* kStopTransferMethod = "stopTransfer";

// The property (an int) of the editor's top-level window that counts the commands on their way to a modal
// dialog, from the menu trigger until the command has run (a File command starts 50 ms after its trigger): a
// host that takes the keys for that window holds those typed meanwhile for the command's own dialog
// (kDialogComingOwnProperty). DialogComing keeps the count.
inline constexpr const char* kDialogComingProperty = "editorDialogComing";

// The dialog a command opens itself, for the file it works on: the file to open (Open), the file to save
// under (Save, Save As), or none (New). What it shows on the way to it is not its own: the question whether
// to save the changes first, the file to save under that a Yes to that question asks for, a box saying why
// a file was not written.
enum class CommandDialog
{
    None = 0,
    OpenFile = 1,
    SaveFile = 2
};

// The property (an int, a CommandDialog) of the same window: the own dialog of the command counted last. A
// host holding keys for the command hands them to that dialog (a file dialog of that kind) only; no other
// dialog the command shows before it gets them, and when the command ends without its own dialog after
// showing another one, they are dropped.
inline constexpr const char* kDialogComingOwnProperty = "editorDialogComingOwn";

// One command on its way to a modal dialog, counted in kDialogComingProperty of the window of the widget
// given (none when it is null) for the object's life; its own dialog is written into
// kDialogComingOwnProperty. GUI thread only.
class UTILITIES_EXPORT DialogComing
{
public:
    DialogComing(QWidget* widget, CommandDialog own);
    ~DialogComing();
    DialogComing(const DialogComing&) = delete;
    DialogComing& operator=(const DialogComing&) = delete;

private:
    QPointer<QWidget> m_window;
};

// The current seam.
UTILITIES_EXPORT DialogSeam& dialogSeam();
// Installs a seam (not owned) and answers the former one; null puts the standard seam back.
UTILITIES_EXPORT DialogSeam* setDialogSeam(DialogSeam* seam);

// A message box with one OK button, run through the seam.
UTILITIES_EXPORT int showMessageBox(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                    const QString& text);

// A message box whose buttons all have one fixed size and whose own size is frozen. The static forms build
// one with their icon and the dialog flags, run it through the seam and answer the button pressed. A width
// or height below 1 keeps each button's own width or height (fixed all the same). GUI thread only.
class UTILITIES_EXPORT AutoAdjustMessageBox : public QMessageBox
{
public:
    explicit AutoAdjustMessageBox(QWidget* parent = nullptr);
    AutoAdjustMessageBox(Icon icon, const QString& title, const QString& text, int buttonWidth,
                         int buttonHeight, StandardButtons buttons, StandardButton defaultButton,
                         StandardButton escapeButton, QWidget* parent, Qt::WindowFlags flags);
    ~AutoAdjustMessageBox() override;

    static int question(QWidget* parent, const QString& title, const QString& text, int buttonWidth,
                        int buttonHeight, StandardButtons buttons, StandardButton defaultButton,
                        StandardButton escapeButton);
    static int information(QWidget* parent, const QString& title, const QString& text, int buttonWidth,
                           int buttonHeight, StandardButtons buttons, StandardButton defaultButton,
                           StandardButton escapeButton);
    static int warning(QWidget* parent, const QString& title, const QString& text, int buttonWidth,
                       int buttonHeight, StandardButtons buttons, StandardButton defaultButton,
                       StandardButton escapeButton);
    static int critical(QWidget* parent, const QString& title, const QString& text, int buttonWidth,
                        int buttonHeight, StandardButtons buttons, StandardButton defaultButton,
                        StandardButton escapeButton);

private:
    static int run(Icon icon, QWidget* parent, const QString& title, const QString& text, int buttonWidth,
                   int buttonHeight, StandardButtons buttons, StandardButton defaultButton,
                   StandardButton escapeButton);
};

} // namespace NS_Utilities

#pragma once
// The about box: a skinned frame of the main window's size with the product's version, the copyright and,
// outside the standalone program, a notice on the plug-in format (the standalone program shows a background
// of its own instead). It deletes itself when closed; Escape and the close button close it.

#include <QFrame>

#include "ui_about.h"

class R7QIMemAPI;

class about : public QFrame, public Ui::about
{
    Q_OBJECT

public:
    explicit about(QWidget* parent);
    ~about() override;

    // The memory API the box reads the host type from; null before it is given.
    virtual R7QIMemAPI* memapi() const = 0;
    // Fills the texts and, in the standalone program, the background.
    void initialize();

    // The texts the box shows.
    static QString copyrightText();
    static QString plugInNoticeText();
    static QString versionText(bool standalone);

private:
    void installShortcut(const char* keys, const char* slot);
};

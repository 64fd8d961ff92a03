#include "utilities/AutoAdjustMessageBox.h"

#include <QAbstractButton>
#include <QLayout>

#include <atomic>

namespace NS_Utilities
{

namespace auto_adjust_message_box
{

DialogSeam s_standardSeam;
std::atomic<DialogSeam*> s_seam{nullptr};

} // namespace auto_adjust_message_box
using auto_adjust_message_box::s_seam;
using auto_adjust_message_box::s_standardSeam;

DialogSeam::~DialogSeam() = default;

int DialogSeam::execMessageBox(QMessageBox& box)
{
    return box.exec();
}

QString DialogSeam::getSaveFileName(const QString& caption, const QString& suggestedPath,
                                    const QString& filter, QString* selectedFilter,
                                    QFileDialog::Options options)
{
    return QFileDialog::getSaveFileName(nullptr, caption, suggestedPath, filter, selectedFilter, options);
}

QString DialogSeam::getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter, QFileDialog::Options options)
{
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter, selectedFilter, options);
}

bool DialogSeam::programEnding() const
{
    return false;
}

void DialogSeam::documentWriteStarted(const QString&, const std::string&) {}

void DialogSeam::documentWriteEnded(const QString&, bool) {}

DialogSeam& dialogSeam()
{
    DialogSeam* seam = s_seam.load();
    return seam ? *seam : s_standardSeam;
}

DialogSeam* setDialogSeam(DialogSeam* seam)
{
    DialogSeam* former = s_seam.exchange(seam);
    return former ? former : &s_standardSeam;
}

int showMessageBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    return dialogSeam().execMessageBox(box);
}

AutoAdjustMessageBox::AutoAdjustMessageBox(QWidget* parent) : QMessageBox(parent) {}

AutoAdjustMessageBox::AutoAdjustMessageBox(Icon icon, const QString& title, const QString& text,
                                           int buttonWidth, int buttonHeight, StandardButtons buttons,
                                           StandardButton defaultButton, StandardButton escapeButton,
                                           QWidget* parent, Qt::WindowFlags flags)
    : QMessageBox(icon, title, text, buttons, parent, flags)
{
    setDefaultButton(defaultButton);
    setEscapeButton(escapeButton);
    // Before the box is first shown a button's geometry is still the default one; its own size is its hint.
    for (QAbstractButton* button : this->buttons())
    {
        const QSize own = button->sizeHint();
        button->setFixedSize(buttonWidth < 1 ? own.width() : buttonWidth,
                             buttonHeight < 1 ? own.height() : buttonHeight);
    }
    adjustSize();
    setFixedSize(size());
}

AutoAdjustMessageBox::~AutoAdjustMessageBox() = default;

int AutoAdjustMessageBox::run(Icon icon, QWidget* parent, const QString& title, const QString& text,
                              int buttonWidth, int buttonHeight, StandardButtons buttons,
                              StandardButton defaultButton, StandardButton escapeButton)
{
    AutoAdjustMessageBox box(icon, title, text, buttonWidth, buttonHeight, buttons, defaultButton,
                             escapeButton, parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    return dialogSeam().execMessageBox(box);
}

int AutoAdjustMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                                   int buttonWidth, int buttonHeight, StandardButtons buttons,
                                   StandardButton defaultButton, StandardButton escapeButton)
{
    return run(Question, parent, title, text, buttonWidth, buttonHeight, buttons, defaultButton,
               escapeButton);
}

int AutoAdjustMessageBox::information(QWidget* parent, const QString& title, const QString& text,
                                      int buttonWidth, int buttonHeight, StandardButtons buttons,
                                      StandardButton defaultButton, StandardButton escapeButton)
{
    return run(Information, parent, title, text, buttonWidth, buttonHeight, buttons, defaultButton,
               escapeButton);
}

int AutoAdjustMessageBox::warning(QWidget* parent, const QString& title, const QString& text, int buttonWidth,
                                  int buttonHeight, StandardButtons buttons, StandardButton defaultButton,
                                  StandardButton escapeButton)
{
    return run(Warning, parent, title, text, buttonWidth, buttonHeight, buttons, defaultButton, escapeButton);
}

int AutoAdjustMessageBox::critical(QWidget* parent, const QString& title, const QString& text,
                                   int buttonWidth, int buttonHeight, StandardButtons buttons,
                                   StandardButton defaultButton, StandardButton escapeButton)
{
    return run(Critical, parent, title, text, buttonWidth, buttonHeight, buttons, defaultButton,
               escapeButton);
}

} // namespace NS_Utilities

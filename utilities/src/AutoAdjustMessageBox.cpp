#include "utilities/AutoAdjustMessageBox.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>

#include <atomic>
#include <memory>

namespace NS_Utilities
{

namespace auto_adjust_message_box
{

DialogSeam s_standardSeam;
std::atomic<DialogSeam*> s_seam{nullptr};

// The suggested name of a save dialog's name field stands selected, its extension aside, as on every desktop,
// so that what the user types replaces it: at once, and again whenever the field gets the keys before the
// user changed the name (a window shown or raised hands the keys on with a focus change, which may leave the
// cursor at the end of the name). A click into the field places the cursor as the user wants.
class SuggestedNameSelection final : public QObject
{
public:
    SuggestedNameSelection(QLineEdit* field, int length) : m_field(field), m_length(length)
    {
        select();
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason && !m_field->isModified())
            QMetaObject::invokeMethod(this, &SuggestedNameSelection::select, Qt::QueuedConnection);
        return false;
    }

private:
    void select()
    {
        if (m_field && !m_field->isModified() && m_field->text().size() >= m_length)
            m_field->setSelection(0, m_length);
    }

    QPointer<QLineEdit> m_field;
    int m_length;
};

// A file dialog lists the files of its filter's extensions in either case (file names are case-sensitive
// here, and a file may come from a system where they are not). Qt's own dialog matches the patterns without
// regard to case and shows the filter as given; a desktop's own dialog may match them exactly, so it is given
// each pattern in both cases (it shows the filter's name, not its patterns).
void acceptEitherCase(QFileDialog& dialog, const QString& filter)
{
    if (dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return;
    static const QRegularExpression patterns(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    QStringList filters;
    for (const QString& entry : filter.split(QStringLiteral(";;")))
    {
        const QRegularExpressionMatch match = patterns.match(entry);
        if (!match.hasMatch())
        {
            filters << entry;
            continue;
        }
        QStringList widened;
        for (const QString& pattern : match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            for (const QString& variant : {pattern, pattern.toUpper(), pattern.toLower()})
                if (!widened.contains(variant))
                    widened << variant;
        filters << entry.left(match.capturedStart()) + QLatin1Char('(') + widened.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    dialog.setNameFilters(filters);
}

} // namespace auto_adjust_message_box
using auto_adjust_message_box::acceptEitherCase;
using auto_adjust_message_box::s_seam;
using auto_adjust_message_box::s_standardSeam;
using auto_adjust_message_box::SuggestedNameSelection;

DialogSeam::~DialogSeam() = default;

int DialogSeam::execMessageBox(QMessageBox& box)
{
    return box.exec();
}

QString DialogSeam::getSaveFileName(const QString& caption, const QString& suggestedPath,
                                    const QString& filter, QString* selectedFilter,
                                    QFileDialog::Options options)
{
    QFileDialog dialog(nullptr, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(options);
    acceptEitherCase(dialog, filter);
    const QFileInfo suggested(suggestedPath);
    if (suggestedPath.contains(QLatin1Char('/')))
        dialog.setDirectory(suggested.absolutePath());
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    const QString name = suggested.fileName();
    std::unique_ptr<SuggestedNameSelection> selection;
    if (!name.isEmpty())
    {
        dialog.selectFile(name);
        // Qt's own dialog (a desktop's dialog selects the name itself and has no such field).
        if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            selection = std::make_unique<SuggestedNameSelection>(
                field, static_cast<int>(dot > 0 ? dot : name.size()));
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    const QStringList chosen = dialog.selectedFiles();
    return chosen.value(0);
}

QString DialogSeam::getOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                                    QString* selectedFilter, QFileDialog::Options options)
{
    QFileDialog dialog(nullptr, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOptions(options);
    acceptEitherCase(dialog, filter);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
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

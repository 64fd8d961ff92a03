#include "utilities/AutoAdjustMessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <memory>

namespace NS_Utilities
{

namespace auto_adjust_message_box
{

DialogSeam s_standardSeam;
std::atomic<DialogSeam*> s_seam{nullptr};

// The name field of a save dialog as on every desktop. The suggested name stands selected, its extension
// aside, so that what the person types replaces it, until the person first acts in the field (a key, a click,
// text from an input method). Until then whatever takes the selection away (the dialog writing a name into
// the field again, the keys leaving the field and coming back, an input method moving the cursor) is undone
// at once, before keys that arrive together with it reach the field. From then on the field is the person's:
// what the dialog writes into it on its own gives way to the person's text and cursor, while what it writes
// in answer to the person's input anywhere in the dialog (a file chosen in the list, a completion picked)
// stands. The person acts from an input event until the event loop next handles posted events.
//
// The part of the suggested name after its last dot (its extension) stays after what the person types over
// the selection. A name typed whole, one that already ends in an extension of the dialog's kind in any case
// ("V.T5E" over "old.t5e"), is taken as typed: typedName() drops that kept part again. GUI thread only; lives
// while the dialog runs.
class NameFieldGuard final : public QObject
{
public:
    explicit NameFieldGuard(QLineEdit* field) : m_field(field)
    {
        hold();
        connect(field, &QLineEdit::textChanged, this, &NameFieldGuard::textChanged);
        connect(field, &QLineEdit::selectionChanged, this, &NameFieldGuard::moved);
        connect(field, &QLineEdit::cursorPositionChanged, this, &NameFieldGuard::moved);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~NameFieldGuard() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The path the dialog chose, without the suggested name's extension that stayed after the name the person
    // typed when that name ends in one of the extensions (each with its dot) in any case.
    QString typedName(const QString& chosen, const QStringList& extensions) const
    {
        if (!m_touched || !m_tailKept || m_tail.isEmpty() || !chosen.endsWith(m_tail))
            return chosen;
        const QString typed = QFileInfo(chosen.chopped(m_tail.size())).fileName();
        for (const QString& extension : extensions)
            if (typed.size() > extension.size() && typed.endsWith(extension, Qt::CaseInsensitive))
                return chosen.chopped(m_tail.size());
        return chosen;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_field || !isInput(event))
            return false;
        if (!m_acting)
        {
            m_acting = true;
            QMetaObject::invokeMethod(this, &NameFieldGuard::turnEnded, Qt::QueuedConnection);
        }
        if (!m_touched && touchesField(watched, event))
        {
            m_touched = true;
            m_personText = m_field->text();
            m_personCursor = m_field->cursorPosition();
        }
        return false;
    }

private:
    static bool isInput(QEvent* event)
    {
        switch (event->type())
        {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::Drop:
            return true;
        case QEvent::InputMethod:
        {
            const auto* input = static_cast<QInputMethodEvent*>(event);
            return !input->commitString().isEmpty() || !input->preeditString().isEmpty() ||
                   input->replacementLength() > 0;
        }
        default:
            return false;
        }
    }
    // A key or a click in the field, or in the completer's list that types into it.
    bool touchesField(QObject* watched, QEvent* event) const
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ShortcutOverride || type == QEvent::MouseButtonRelease || type == QEvent::Wheel)
            return false;
        if (watched == m_field)
            return true;
        const QCompleter* completer = m_field->completer();
        auto* widget = qobject_cast<QWidget*>(watched);
        return completer && completer->popup() && widget &&
               (widget == completer->popup() || completer->popup()->isAncestorOf(widget));
    }

    void turnEnded() { m_acting = false; }

    void textChanged()
    {
        if (m_restoring || !m_field)
            return;
        if (!m_touched)
        {
            hold();
            return;
        }
        if (m_acting)
        {
            m_personText = m_field->text();
            m_personCursor = m_field->cursorPosition();
            // Once the person's text no longer ends in the kept extension, a later one is theirs.
            if (!m_personText.endsWith(m_tail))
                m_tailKept = false;
            return;
        }
        // The dialog's own handlers may answer the restored text with a name of their own once more.
        m_restoring = true;
        for (int attempt = 0; attempt < 2 && m_field->text() != m_personText; ++attempt)
        {
            m_field->setText(m_personText);
            m_field->setCursorPosition(m_personCursor);
        }
        m_restoring = false;
    }

    void moved()
    {
        if (m_restoring || !m_field)
            return;
        if (!m_touched)
            hold();
        else if (m_acting)
            m_personCursor = m_field->cursorPosition();
    }

    void hold()
    {
        const QString name = m_field->text();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const int length = static_cast<int>(dot > 0 ? dot : name.size());
        m_tail = name.mid(length);
        if (m_field->selectionStart() == 0 && m_field->selectionLength() == length)
            return;
        m_restoring = true;
        m_field->setSelection(0, length);
        m_restoring = false;
    }

    QPointer<QLineEdit> m_field;
    // The suggested name's extension, kept after the selection (empty for a name without one), and whether
    // it is still the end of the person's text as it was kept.
    QString m_tail;
    bool m_tailKept = true;
    bool m_touched = false;
    bool m_acting = false;
    bool m_restoring = false;
    QString m_personText;
    int m_personCursor = 0;
};

// The extensions a filter's patterns name, each with its dot ("Editor Files (*.T5E *.t5e)": ".T5E", ".t5e").
QStringList filterExtensions(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*(\\.[^\\s()*]+)"));
    QStringList extensions;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(filter); it.hasNext();)
        extensions << it.next().captured(1);
    return extensions;
}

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
using auto_adjust_message_box::filterExtensions;
using auto_adjust_message_box::NameFieldGuard;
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
    std::unique_ptr<NameFieldGuard> guard;
    if (!name.isEmpty())
    {
        dialog.selectFile(name);
        // Qt's own dialog (a desktop's dialog selects the name itself and has no such field).
        if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            guard = std::make_unique<NameFieldGuard>(field);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    const QString chosen = dialog.selectedFiles().value(0);
    return guard ? guard->typedName(chosen, filterExtensions(dialog.selectedNameFilter())) : chosen;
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

DialogComing::DialogComing(QWidget* widget, CommandDialog own) : m_window(widget ? widget->window() : nullptr)
{
    if (!m_window)
        return;
    // The own dialog first: a host reads it when the count changes.
    m_window->setProperty(kDialogComingOwnProperty, static_cast<int>(own));
    m_window->setProperty(kDialogComingProperty, m_window->property(kDialogComingProperty).toInt() + 1);
}

DialogComing::~DialogComing()
{
    if (m_window)
        m_window->setProperty(kDialogComingProperty,
                              std::max(0, m_window->property(kDialogComingProperty).toInt() - 1));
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

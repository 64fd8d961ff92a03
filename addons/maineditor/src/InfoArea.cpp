/*
 * Writes the editor's info line and tooltips, shows the port error overlay at start-up and sets
 * the standalone window's title. For the info line, a message or a parameter is made current, and
 * updateInfo then picks the text: a held text stays, then comes a message, then a text registered
 * for the control, and last the names and values read from the memory API. Notifiers on the shown
 * addresses call updateInfo again when a value changes. Two timers run beside this, one ending a
 * held text and one removing the overlay. The host supplies the label, the window and the mode,
 * and most paths do nothing without it.
 */
#include "maineditor/InfoArea.h"

#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>
#include <QWidget>

#include "maineditor/MainEditorHosts.h"
#include "memapi/HostInterfaces.h"
#include "memapi/Notifiers.h"
#include "platform/appserver/ForeignWindowWrapper.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "utilities/FontAdjust.h"
#include "widgets/LabelDisplay.h"
#include "widgets/ProductFonts.h"

namespace InfoArea_cpp
{
// The parameters whose information lists the controller sets that they drive: the two assignable function
// switches (element 15) and the two assignable knobs of a part (element 50), with the controller-set source
// value that names each of them.
struct AssignableControl
{
    short element;
    short param;
    int sourceValue;
};
// The last entry, for example, says that element 50, parameter 57 drives each controller set whose
// source parameter reads 8.
constexpr AssignableControl kAssignableControls[] = {{15, 1, 10}, {15, 2, 11}, {50, 56, 7}, {50, 57, 8}};

// The six controller sets of the voice common block: source and destination parameters.
constexpr int kControllerSetElement = 62;
// The pairs go up in steps of three: set n has its source at 36 + 3 * (n - 1) and its destination
// right after it, so set 4 is 45 and 46.
constexpr int kControllerSetParams[6][2] = {{36, 37}, {39, 40}, {42, 43}, {45, 46}, {48, 49}, {51, 52}};

// The window title of the standalone host, before its "VST" goes.
constexpr const char* kEditorTitle = "Tarnlow A / Tarnlow B Editor VST";

// Compares element and parameter but not the channel, so a knob matches on any part. The proxy
// must not be null; the result points into the constant table.
const AssignableControl* assignableControl(const TMemProxy* proxy)
{
    for (const AssignableControl& control : kAssignableControls)
        if (proxy->element == control.element && proxy->param == control.param)
            return &control;
    return nullptr;
}
} // namespace InfoArea_cpp
using InfoArea_cpp::AssignableControl;
using InfoArea_cpp::assignableControl;
using InfoArea_cpp::kControllerSetElement;
using InfoArea_cpp::kControllerSetParams;
using InfoArea_cpp::kEditorTitle;

const QColor MainEditorInfoArea::PleaseWaitColor(255, 153, 0, 51);
const QColor MainEditorInfoArea::InitialErrorBackgroundColor(0, 0, 0, 128);
const QColor MainEditorInfoArea::InitialErrorColor(204, 0, 0, 255);
const QRect MainEditorInfoArea::SyncBarRect(220, 426, 571, 35);
const char* const MainEditorInfoArea::AudioPortError = "No Audio Port Connection";
const char* const MainEditorInfoArea::EditorPortError = "Port Open Error";

MainEditorInfoArea::MainEditorInfoArea(MainEditorInfoHost* host, QObject* parent)
    : QObject(parent), host(host)
{
}

MainEditorInfoArea::~MainEditorInfoArea()
{
    clearNotifiers();
}

void MainEditorInfoArea::initialize(R7QIMemAPI* api)
{
    memAPI = api;
}

TMemProxy* MainEditorInfoArea::currentInfoParam() const
{
    // A proxy that is also a QObject is watched through infoParamObject; once that reads null, the
    // bare pointer is no longer handed out. A proxy that is not a QObject cannot be watched and is
    // returned as stored.
    if (infoParamGuarded && !infoParamObject)
        return nullptr;
    return infoParam;
}

// --- the info text ---------------------------------------------------------------------------------------

void MainEditorInfoArea::showText(const QString& text)
{
    if (CLabelDisplay* label = host ? host->infoLabel() : nullptr)
        label->setText(text);
}

void MainEditorInfoArea::showInfoMessage(const QString& message)
{
    // Clears the current parameter and its notifiers first, so that a value change cannot replace
    // the message.
    hideInfo();
    infoMessage = message;
    updateInfo(false);
}

void MainEditorInfoArea::showInfoParam(TMemProxy* proxy)
{
    hideInfo();
    infoParam = proxy;
    infoParamObject = dynamic_cast<QObject*>(proxy);
    infoParamGuarded = infoParamObject != nullptr;
    // True asks for new notifiers, as the addresses to watch have changed.
    updateInfo(true);
}

void MainEditorInfoArea::clearNotifiers()
{
    qDeleteAll(infoNotifiers);
    infoNotifiers.clear();
    qDeleteAll(controllerSetNotifiers);
    controllerSetNotifiers.clear();
}

// Forgets the message and the parameter together. A held text stays on screen, since the label is
// only reset when no hold is running.
void MainEditorInfoArea::hideInfo()
{
    if (!infoMessage.isNull())
        infoMessage = QString();
    clearNotifiers();
    if (infoHoldTimer == 0 && host && host->infoLabel())
        showText(infoHideMessage);
    infoParam = nullptr;
    infoParamObject = nullptr;
    infoParamGuarded = false;
}

void MainEditorInfoArea::updateInfo()
{
    // The slot that the notifiers call. It passes false because a rebuild would delete the very
    // notifier that is calling.
    updateInfo(false);
}

void MainEditorInfoArea::rebuildNotifiers()
{
    // Replaces both notifier lists for the current parameter. With no parameter or no API the old
    // ones are deleted and the lists stay empty, which updateInfo takes as nothing to show.
    TMemProxy* proxy = currentInfoParam();
    qDeleteAll(infoNotifiers);
    infoNotifiers.clear();
    if (proxy && memAPI)
    {
        const QList<IMemAPI::TSingleAddress*> addresses = proxy->getAddressList();
        for (const IMemAPI::TSingleAddress* address : addresses)
            if (address)
                if (CSimpleNotifier* notifier =
                        CSimpleNotifier::Create(*memAPI, this, address, address->channel, SLOT(updateInfo())))
                {
                    // A name is a text: its number stays the same when it is renamed, so every change of
                    // the parameter is shown, not only a new number.
                    notifier->setAlwaysUpdate(true);
                    infoNotifiers.append(notifier);
                }
    }
    qDeleteAll(controllerSetNotifiers);
    controllerSetNotifiers.clear();
    if (proxy && memAPI && assignableControl(proxy))
    {
        // Voice mode keeps its controller sets on channel 0; otherwise those of the selected part
        // are watched. The host is used unchecked, since updateInfo has tested it before calling.
        const int part = host->infoVoiceMode() ? 0 : host->infoSelectedPart();
        // Two kinds times six sets make twelve notifiers, with names such as
        // "kControllerSet3Source". They trigger a refresh of the target list and are kept apart
        // from infoNotifiers, whose entries are printed line by line.
        for (const char* kind : {"Source", "Destination"})
            for (int set = 1; set <= 6; ++set)
                controllerSetNotifiers.append(
                    CSimpleNotifier::Create(*memAPI, this,
                                            QStringLiteral("FEkVoiceCommonParam8/kControllerSet%1%2")
                                                .arg(set)
                                                .arg(QLatin1String(kind)),
                                            part, SLOT(updateInfo())));
    }
}

void MainEditorInfoArea::updateInfo(bool updateParam)
{
    // A held text blocks any update until timerEvent clears the timer.
    if (infoHoldTimer != 0 || !host || !host->infoLabel())
        return;
    if (!infoMessage.isEmpty())
    {
        showText(infoMessage);
        return;
    }
    TMemProxy* proxy = currentInfoParam();
    if (!proxy)
    {
        showText(infoHideMessage);
        return;
    }
    const auto registered = infoMessageList.constFind(proxy);
    if (registered != infoMessageList.constEnd())
    {
        // The registered text becomes the current message, so later updates stop at the message
        // test above. No notifiers are built for such a control.
        infoMessage = registered.value();
        showText(infoMessage);
        showTip(proxy, infoMessage);
        return;
    }
    // Done only for a newly shown parameter; a refresh after a value change keeps the notifiers it
    // has.
    if (updateParam)
        rebuildNotifiers();
    if (infoNotifiers.isEmpty() || !memAPI)
    {
        showText(infoHideMessage);
        return;
    }

    QString text;
    QString lastPath;
    for (const CSimpleNotifier* notifier : std::as_const(infoNotifiers))
    {
        const short element = notifier->element;
        const short param = notifier->param;
        const short channel = notifier->channel;
        QString path;
        (void)memAPI->MAPI_getParamPath(element, param, channel, path);
        // The path is printed when it differs from the one before. Two addresses under the same
        // path give the path once, then name and value for each.
        if (path != lastPath)
        {
            if (!path.isEmpty())
                text += path + QLatin1Char('\n');
            lastPath = path;
        }
        QString name;
        (void)memAPI->MAPI_getParamName(element, param, channel, name, nullptr);
        if (!name.isEmpty())
            text += name + QLatin1Char('\n');
        const int value = memAPI->MAPI_getIndParam(element, param, channel, false, nullptr);
        QString valueText;
        QPixmap unused;
        (void)memAPI->MAPI_getDisplayStringForValue(channel, 0, &valueText, &unused, value, 0, element,
                                                    param);
        text += QStringLiteral("  ") + NS_Widgets::standInText(valueText) + QLatin1Char('\n');
    }

    if (const AssignableControl* control = assignableControl(proxy))
    {
        QStringList targets;
        // Goes through the six sets and collects the destinations of those driven by this control;
        // a knob with source value 7 picks up each set whose source reads 7.
        for (const auto& set : kControllerSetParams)
            appendAssignableMessage(&targets, kControllerSetElement, set[0], set[1], control->sourceValue);
        if (!targets.isEmpty())
        {
            text += QStringLiteral("Target");
            for (int i = 0; i < targets.size(); ++i)
            {
                // Two targets go on a line: three of them give "Target", then a line with the
                // first two, then a line with the third.
                if (i % 2 == 0)
                    text += QLatin1Char('\n');
                text += QStringLiteral("  ") + targets.at(i);
            }
            text += QLatin1Char('\n');
        }
    }
    showText(text);
    showTip(proxy, text);
}

void MainEditorInfoArea::showTip(TMemProxy* proxy, const QString& text)
{
    // The control's tooltip says what the info area says of it.
    if (auto* widget = dynamic_cast<QWidget*>(proxy))
        widget->setToolTip(text.trimmed());
}

void MainEditorInfoArea::appendAssignableMessage(QStringList* targets, int element, int sourceParam,
                                                 int destinationParam, int sourceValue)
{
    if (!memAPI || !targets)
        return;
    const short part = static_cast<short>(host->infoVoiceMode() ? 0 : host->infoSelectedPart());
    const short block = static_cast<short>(element);
    if (memAPI->MAPI_getIndParam(block, static_cast<short>(sourceParam), part, false, nullptr) != sourceValue)
        return;
    const int destination =
        memAPI->MAPI_getIndParam(block, static_cast<short>(destinationParam), part, false, nullptr);
    // A destination of zero or less is not listed as a target.
    if (destination <= 0)
        return;
    QString text;
    QPixmap unused;
    // A result of 0 means that the text was filled in.
    if (memAPI->MAPI_getDisplayStringForValue(part, 0, &text, &unused, destination, 0, block,
                                              static_cast<short>(destinationParam)) == 0 &&
        !text.isEmpty())
        targets->append(text);
}

void MainEditorInfoArea::setInfoHideMessage(const QString& message)
{
    infoHideMessage = message;
    // The new idle text appears at once only if nothing else has the label: no hold, no message
    // and no watched parameter.
    if (host && host->infoLabel() && infoHoldTimer == 0 && infoMessage.isEmpty() && infoNotifiers.isEmpty())
        showText(infoHideMessage);
}

void MainEditorInfoArea::appendInfoMessageList(TMemProxy* proxy, const QString& text)
{
    infoMessageList.insert(proxy, text);
    if (proxy && proxy == currentInfoParam())
    {
        // hideInfo drops the old registered text that updateInfo had copied into infoMessage;
        // otherwise that copy would be shown again and the new text ignored. It also clears the
        // parameter, which is therefore set again here.
        hideInfo();
        infoParam = proxy;
        infoParamObject = dynamic_cast<QObject*>(proxy);
        infoParamGuarded = infoParamObject != nullptr;
        updateInfo(true);
    }
}

void MainEditorInfoArea::removeInfoMessageList(TMemProxy* proxy)
{
    if (!infoMessageList.contains(proxy))
        return;
    // Hidden before the entry goes, because the copy in infoMessage would otherwise keep the
    // removed text on screen.
    if (proxy == currentInfoParam())
        hideInfo();
    infoMessageList.remove(proxy);
}

void MainEditorInfoArea::holdInfo(const QString& text, int ms)
{
    // Written directly and not through updateInfo, so a second held text replaces the first. The
    // running timer is restarted, and its non-zero id is what keeps other updates out.
    showText(text);
    if (infoHoldTimer != 0)
        killTimer(infoHoldTimer);
    infoHoldTimer = startTimer(ms);
}

// --- the start-up error overlay ----------------------------------------------------------------------------

void MainEditorInfoArea::initialError()
{
    initialError(0, QString());
}

void MainEditorInfoArea::initialError(int msec)
{
    initialError(msec, QString());
}

void MainEditorInfoArea::initialError(int msec, const QString& message)
{
    QWidget* window = host ? host->infoWindow() : nullptr;
    // A time below 1 or an empty message is the request to remove the overlay; anything else shows
    // one.
    if (msec < 1 || message.isEmpty())
    {
        // With no overlay nothing is touched, so the menu bar is unlocked here only after an
        // overlay was up.
        if (!initialErrorLabel)
            return;
        if (window)
            window->setUpdatesEnabled(false);
        initialErrorLabel->hide();
        initialErrorLabel->deleteLater();
        // The overlay is gone for every later request at once, before the event loop deletes it: a new
        // error makes a new overlay and a port change no longer re-checks.
        initialErrorLabel = nullptr;
        if (window)
            window->setUpdatesEnabled(true);
        if (initialErrorTimer != 0)
        {
            killTimer(initialErrorTimer);
            initialErrorTimer = 0;
        }
        if (memAPI)
            (void)memAPI->MAPI_lockMenuBar(false);
        return;
    }
    if (!window)
        return;

    if (!initialErrorLabel)
    {
        initialErrorLabel = new QLabel(window, Qt::WindowFlags());
        // The overlay covers the whole window, so the window filters the events that arrive at it.
        initialErrorLabel->installEventFilter(window);
    }
    initialErrorLabel->hide();
    initialErrorLabel->setGeometry(0, 0, window->width(), window->height());
    initialErrorLabel->raise();

    QPixmap overlay(window->size());
    // A colour with alpha makes the pixmap translucent; alpha 51 of 255 tints the editor beneath
    // by a fifth.
    overlay.fill(PleaseWaitColor);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // label takes it.
        QPainter painter(&overlay);
        painter.fillRect(SyncBarRect, InitialErrorBackgroundColor);
        painter.setPen(QPen(InitialErrorColor, 1));
        painter.setBrush(Qt::NoBrush);
        // Two one-pixel outlines along the inside edge of the box.
        painter.drawRect(SyncBarRect.adjusted(0, 0, -1, -1));
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height. For the box of 571 by 35 the outer outline is therefore asked for as 570 by 34,
        // and this one starts a pixel further in and covers 569 by 33.
        painter.drawRect(SyncBarRect.adjusted(1, 1, -2, -2));
        QFont font(QStringLiteral("Ferrule font 10"));
        font.setPixelSize(10);
        font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferQuality | QFont::NoAntialias));
        font.setWeight(QFont::Normal);
        font.setItalic(false);
        font.setUnderline(false);
        font.setStrikeOut(false);
        painter.setFont(NS_Utilities::deviceFont(font));
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.drawText(SyncBarRect, Qt::AlignCenter, message);
    }
    initialErrorLabel->setPixmap(overlay);
    // The message drawn, for assistive tools.
    initialErrorLabel->setAccessibleName(message);
    host->enablePanelUpdates();
    initialErrorLabel->show();
    // Painted at once and not at the next turn of the event loop, so the message is visible even
    // if start-up work follows.
    initialErrorLabel->repaint();
    if (memAPI)
        (void)memAPI->MAPI_lockMenuBar(true);
    if (initialErrorTimer != 0)
        killTimer(initialErrorTimer);
    // Starts after any earlier timer is stopped, so a repeated error gets its full time again.
    initialErrorTimer = startTimer(msec);
}

void MainEditorInfoArea::startupPortCheck()
{
    if (!memAPI || memAPI->MAPI_getVSTHostType() != VSTHostType::kDAWHost)
        return;
    // The audio port is tested first, so when both ports are missing only its message is shown.
    if (!memAPI->MAPI_isAudioPortConnection())
        initialError(portErrorTime, QString::fromLatin1(AudioPortError));
    else if (!memAPI->MAPI_isEditorPortConnection())
        initialError(portErrorTime, QString::fromLatin1(EditorPortError));
}

void MainEditorInfoArea::initialErrorAbort()
{
    // Re-checks the ports only while an error is showing. A port still missing redraws the overlay
    // with its message and a fresh time; both connected takes it away.
    if (!initialErrorLabel || !memAPI)
        return;
    if (!memAPI->MAPI_isAudioPortConnection())
    {
        (void)memAPI->MAPI_lockMenuBar(false);
        initialError(portErrorTime, QString::fromLatin1(AudioPortError));
    }
    else if (memAPI->MAPI_isEditorPortConnection())
    {
        initialError(0, QString());
    }
    else
    {
        (void)memAPI->MAPI_lockMenuBar(false);
        initialError(portErrorTime, QString::fromLatin1(EditorPortError));
    }
}

void MainEditorInfoArea::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == infoHoldTimer && infoHoldTimer != 0)
    {
        killTimer(infoHoldTimer);
        // Cleared before the update, because updateInfo returns at once while the id is not 0.
        infoHoldTimer = 0;
        updateInfo(false);
        return;
    }
    if (event->timerId() == initialErrorTimer && initialErrorTimer != 0)
    {
        // Qt timers repeat until killed, so each is stopped on its first tick.
        killTimer(initialErrorTimer);
        initialErrorTimer = 0;
        initialError(0, QString());
        return;
    }
    QObject::timerEvent(event);
}

// --- window title
// ----------------------------------------------------------------------------

long MainEditorInfoArea::getForeignWindowWrapperID() const
{
    IClientServices* services = host ? host->infoClientServices() : nullptr;
    if (!services)
        return 0;
    QWidget* widget = nullptr;
    // A result of 0 from the services means success. A return of 0 from this method means that
    // there is no native window to name.
    if (services->CS_mainWidget(&widget) != 0 || !widget)
        return 0;
    auto* wrapper = qobject_cast<CForeignWindowWrapper*>(widget->parentWidget());
    return wrapper ? wrapper->nativeViewHandle() : 0;
}

void MainEditorInfoArea::updateWindowTitle(const QString& filePath)
{
    if (!memAPI || memAPI->MAPI_getVSTHostType() != VSTHostType::kStandaloneHost)
        return;
    // A given path is used at once. Without one the name is read from the document in a queued
    // call, when the present event has been handled.
    if (!filePath.isEmpty())
    {
        setWindowTitleNaming(filePath);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this]
        {
            // Tested again, as the API may have been reset before the queued call runs. Having
            // this object as its context, the call is dropped if the object is destroyed first.
            if (!memAPI)
                return;
            const R7QQObject* document = memAPI->editorObject();
            setWindowTitleNaming(document ? document->DSL_documentName() : QString());
        },
        Qt::QueuedConnection);
}

void MainEditorInfoArea::setWindowTitleNaming(const QString& documentName)
{
    const long view = getForeignWindowWrapperID();
    // The plug-in's name without "VST", and without the blank that stood before it.
    const QString title = QString::fromLatin1(kEditorTitle).remove(QStringLiteral("VST")).trimmed();
    // Only the file name is kept: "songs/demo.x" gives "demo.x[*] - " followed by the title. An
    // empty name gives the title alone, without the edit marker.
    QString name = QFileInfo(documentName).fileName();
    // "[*]" after the name is where the window shows "*" while the document has unsaved edits (the window's
    // windowModified, which the document sets); one in the name itself is doubled, so that it shows as it is.
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    (void)NS_Utilities::setWindowTitle(view,
                                       name.isEmpty() ? title : name + QStringLiteral("[*] - ") + title);
}

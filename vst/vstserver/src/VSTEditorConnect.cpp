#include "VSTEditorConnect.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "EditorStateWatch.h"
#include "KeyForwarding.h"
#include "ServerClock.h"
#include "ServerWindows.h"
#include "UserVoiceSendBulk.h"
#include "VSTObserver.h"
#include "devicelink/MidiReceive.h"
#include "genericeditor/CompIMPInitialise.h"
#include "genericeditor/CompIPersistStream.h"
#include "genericeditor/CompIPropertyPage.h"
#include "genericeditor/UserInterfaceServer.h"
#include "jstd/JDebug.h"
#include "memapi/EditorAddresses.h"
#include "memapi/HostInterfaces.h"
#include "memapi/IMemAPI.h"
#include "memapi/MemProxy.h"
#include "platform/com/InterfaceIds.h"
#include "r7q/R7QIMemAPI.h"
#include "r7q/R7QQObject.h"
#include "r7q/R7QTypes.h"
#include "utilities/AutoAdjustMessageBox.h"
#include "utilities/DocuSaveLoad.h"
#include "utilities/WidgetHelpers.h"

namespace vst_editor_connect
{

constexpr std::int32_t kOk = VstServerStatus::kOk;
constexpr std::int32_t kFailed = VstServerStatus::kFailed;

// Editor parameters the server reads and writes (element, parameter).
constexpr short kPartSolo = EditorAddresses::kPartSoloParam8;
constexpr short kCurrentSelectPart = EditorAddresses::kCurrentSelectPart;

// Values whose change is no change of the state the host saves: the level meters (inside values of the
// editor's that follow the sound), the edit marks (they follow the edits) and the editor's own state but its
// mode. (What the editor only looks at, the memory API does not report.) A param of -1 stands for every param
// of the element but `except` (-1: none).
struct NoChange
{
    short element;
    short param;
    short except;
};
constexpr NoChange kNoChanges[] = {
    {214, -1, -1},                                               // the insertion blocks' level meters
    {216, -1, -1},                                               // the master effect's level meter
    {217, -1, -1},                                               // the parts' insertion level meters
    {EditorAddresses::kEditFlag, -1, -1},                        // the edit marks
    {EditorAddresses::kEditorState, -1, EditorAddresses::kMode}, // the editor's state but its mode
};

// Preferences read here.
constexpr int kAutoSync = EditorAddresses::kPrefAutoSyncStart;
constexpr int kStartMode = 567;
constexpr int kConnectTypeHost = 521;
constexpr int kConnectTypeStandalone = 573;

// The editor window's rectangle in the host's view.
constexpr tagRECT kWindowRect{0, 0, 1014, 679};
constexpr unsigned int kShowCommand = 5;
constexpr int kKeyPress = 6;
constexpr int kKeyRelease = 7;

// What a close asked for while a transfer holds the link asks first, and the width of its buttons.
constexpr const char* kStopTransferQuestion = "A transfer is running. Stop it and close?";
constexpr int kQuestionButtonWidth = 100;

// Closes the application's open pop-up widget, if there is one.
void closePopup()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// Why a state block cannot be read, judged from its frame: a big-endian length and that many bytes. Null when
// the frame is whole (then the contents are at fault).
const char* frameFault(const void* bytes, std::uint32_t length, std::uint32_t& declared)
{
    declared = 0;
    if (!bytes || length < 4)
        return "the state is shorter than its length field";
    const auto* data = static_cast<const unsigned char*>(bytes);
    declared = (std::uint32_t(data[0]) << 24) | (std::uint32_t(data[1]) << 16) |
               (std::uint32_t(data[2]) << 8) | std::uint32_t(data[3]);
    if (declared > length - 4)
        return "its length field runs past the data";
    if (declared > CompIPersistStream::kMaxPayload)
        return "its length field is beyond what a state may hold";
    return nullptr;
}

// The persistent-stream object of the component (one reference for the caller), or null.
IPersistStream* persistStream(CompIMPInitialise* component)
{
    if (!component)
        return nullptr;
    void* out = nullptr;
    if (component->QueryInterface(IID_IPersistStream, &out) != S_OK)
        return nullptr;
    return static_cast<IPersistStream*>(out);
}

// Copies a name's 8-bit bytes without a terminator, at most size bytes.
void copyName(const QString& name, char* buffer, std::uint32_t size)
{
    const QByteArray bytes = name.toLatin1();
    std::memcpy(buffer, bytes.constData(), std::min<std::size_t>(std::size_t(bytes.size()), size));
}

} // namespace vst_editor_connect
using EditorAddresses::kDeviceNumber;
using EditorAddresses::kEditFlag;
using EditorAddresses::kEditFlagVst;
using EditorAddresses::kEditorState;
using EditorAddresses::kMode;
using EditorAddresses::kOnline;
using EditorAddresses::kSelectPart;
using EditorAddresses::kSystemParam8;
using vst_editor_connect::closePopup;
using vst_editor_connect::copyName;
using vst_editor_connect::frameFault;
using vst_editor_connect::kAutoSync;
using vst_editor_connect::kConnectTypeHost;
using vst_editor_connect::kConnectTypeStandalone;
using vst_editor_connect::kCurrentSelectPart;
using vst_editor_connect::kFailed;
using vst_editor_connect::kKeyPress;
using vst_editor_connect::kKeyRelease;
using vst_editor_connect::kNoChanges;
using vst_editor_connect::kOk;
using vst_editor_connect::kPartSolo;
using vst_editor_connect::kQuestionButtonWidth;
using vst_editor_connect::kShowCommand;
using vst_editor_connect::kStartMode;
using vst_editor_connect::kStopTransferQuestion;
using vst_editor_connect::kWindowRect;
using vst_editor_connect::NoChange;
using vst_editor_connect::persistStream;

// --- life ------------------------------------------------------------------------------------------------

CVSTEditorConnect::CVSTEditorConnect()
{
    m_component = new CompIMPInitialise(nullptr, IID_IUnknown, false);
    if (m_component->createMemAPI() != S_OK)
        return;
    m_api = dynamic_cast<R7QIMemAPI*>(m_component->memApi());
    m_observers = new CVSTObserverManager(m_api);
    if (m_api)
    {
        m_stateWatch = std::make_unique<EditorStateWatch>(
            [this] { return savedStateNow(); },
            [this]
            {
                if (VstIControllerInterface* controller = m_controller.load())
                    controller->editorStateChanged();
            },
            [this] { return isBusy() || !m_api->isSyncReady(); },
            [this] { return m_api->instrumentDataTaken(); });
        m_api->MAPI_setVSTConnectInterface(static_cast<VstIVstConnect*>(this));
        m_userVoice = new CUserVoiceSendBulk(m_api);
    }
}

CVSTEditorConnect::~CVSTEditorConnect() = default;

void CVSTEditorConnect::release()
{
    if (m_api)
    {
        m_api->MAPI_closingDown(true);
        // The server leaves the memory API before anything of it goes: no thread of the memory API calls into
        // it from here on, and the calls under way have returned. One that does not return keeps the server.
        if (!m_api->MAPI_setVSTConnectInterface(nullptr))
        {
            JSTD::JDebug::dumpError(
                "!!! editor server: a call from the editor did not return within %d ms; the "
                "server and its editor are kept\n",
                VstConnectionLink::kLeaveWaitMs);
            // That call still runs in this library: it stays loaded when the plug-in closes it.
            CompIMPInitialise::keepModuleLoaded(reinterpret_cast<const void*>(&closePopup));
            return;
        }
        // What the instrument sends reaches the user-voice sender on a receive worker, and the preferences
        // there too: the workers end before either goes.
        m_api->MAPI_stopReceiving();
        // No change is noted from here on: its checks go.
        m_stateWatch.reset();
    }
    {
        std::lock_guard lock(m_lock);
        if (m_api)
            m_api->MAPI_syncForcedEnd();
        // A view the host ended although its removal was refused (a synchronisation ran when the program was
        // told to end): its editor windows go now, before the component and the memory API they use.
        if (m_page)
        {
            m_page->Deactivate();
            m_page->Release();
            m_page = nullptr;
        }
        delete m_userVoice;
        m_userVoice = nullptr;
        delete m_observers;
        m_observers = nullptr;
        if (m_component)
        {
            m_component->MPDisconnect();
            m_component->Release();
            m_component = nullptr;
        }
        m_api = nullptr;
    }
    delete this;
}

std::int32_t CVSTEditorConnect::initialize()
{
    const std::int32_t status = m_component ? m_component->VST_MPConnect() : kFailed;
    // The device number in the model follows the preference from the start, as the ports' set-up makes it
    // follow later, which a host that never says it is ready for port connections never asks for: the
    // core's own messages carry it, and a state saved before a port re-scan is the state saved after it.
    // Taken before the watch settles, it is no change of the person's.
    if (IPrefsQuery* prefs = status == kOk && m_api ? m_api->MAPI_prefs() : nullptr)
        (void)m_api->MAPI_setIndParam(kSystemParam8, kDeviceNumber, 0, prefs->getProperty(0).toInt(), 0,
                                      IMemAPI::ePostUpdate);
    if (m_stateWatch)
        m_stateWatch->settleNow();
    return status;
}

std::int32_t CVSTEditorConnect::connectEditor()
{
    if (m_editorConnected.load())
        return kOk;
    m_editorConnected = true;
    m_startSyncPending = true;
    if (m_api)
        m_api->MAPI_setStopSendMidi(false);
    return kOk;
}

std::int32_t CVSTEditorConnect::disconnectEditor()
{
    m_editorConnected = false;
    m_startSyncPending = true;
    if (!m_api)
        return kOk;
    m_api->MAPI_syncForcedEnd();
    editorDataInit();
    m_api->MAPI_setStopSendMidi(true);
    if (!m_component)
        return kOk;
    const std::int32_t status = m_component->MPDisconnect();
    releaseMidiPort();
    return status;
}

void CVSTEditorConnect::setParam(short element, short param, short channel, int value)
{
    m_api->MAPI_setIndParam(element, param, channel, value, m_api->MAPI_dirtyAllFlags(nullptr),
                            IMemAPI::ePostUpdate);
}

int CVSTEditorConnect::getParam(short element, short param, short channel) const
{
    return m_api->MAPI_getIndParam(element, param, channel, false, nullptr);
}

void CVSTEditorConnect::editorDataInit()
{
    std::lock_guard lock(m_lock);
    // MAPI_closingDown(false) answers 0 while the memory API closes down.
    if (!m_api || m_api->MAPI_closingDown(false) == 0)
        return;
    if (m_observers)
        m_observers->clearObserverData();
    if (getParam(kEditorState, kOnline, 0) == 2)
        setParam(kEditorState, kOnline, 0, 1);
    setParam(kPartSolo, kCurrentSelectPart, 0, 0);
    setParam(kEditorState, kSelectPart, 0, 0);
    m_api->MAPI_editorDataInit();
    if (m_component && m_component->ui())
        m_component->ui()->clearGUIStatus();
    if (auto* document = dynamic_cast<NS_Utilities::TDocuSaveLoad*>(m_api->MAPI_qself()))
        document->DSL_clearDocuSaveLoadState();
    if (CMidiReceive* receive = m_api->receiveDispatcher())
    {
        receive->clearModeChageCount();
        receive->clearModeChangeInit();
    }
}

void CVSTEditorConnect::releaseMidiPort()
{
    std::lock_guard lock(m_lock);
    if (m_api && m_component && m_api->MAPI_closingDown(false) != 0)
        m_api->MAPI_releaseMidiPort();
}

// --- forwarding ------------------------------------------------------------------------------------------

void CVSTEditorConnect::setVstEffectInterface(VstIEffectInterface* processor)
{
    m_processor = processor;
}

void CVSTEditorConnect::setVstControllerInterface(VstIControllerInterface* controller)
{
    m_controller = controller;
}

void CVSTEditorConnect::setVSTHostType(VSTHostType::HostType type)
{
    m_hostType = type;
}

VSTHostType::HostType CVSTEditorConnect::getVSTHostType()
{
    return m_hostType.load();
}

void CVSTEditorConnect::sendNoteData(const void* bytes, std::uint32_t length)
{
    if (m_api && bytes)
        m_api->MAPI_readMIDIFromPort(0, bytes, static_cast<int>(length), false, true);
}

void CVSTEditorConnect::setEditorPosition(std::int32_t x, std::int32_t y)
{
    if (m_page)
        m_page->VST_SetEditorPosition(x, y);
}

void CVSTEditorConnect::writeMidi(const void* data, std::int32_t length)
{
    VstIEffectInterface* processor = m_processor.load();
    VstIControllerInterface* controller = m_controller.load();
    if (!processor || !controller)
        return;
    // A host that needs the audio ports connected gets no MIDI until they are.
    if (controller->isConnectAudioPortHost() && !controller->isConnectAudioPort())
        return;
    processor->writeMidi(data, length);
}

std::vector<VSTiAudioPort::AudioPortInfo>* CVSTEditorConnect::getAudioPortList()
{
    VstIControllerInterface* controller = m_controller.load();
    return controller ? controller->getAudioPortList() : nullptr;
}

void CVSTEditorConnect::setAudioPortList(const char** portIds)
{
    if (VstIControllerInterface* controller = m_controller.load())
        controller->setAudioPortList(portIds);
}

std::vector<VSTiMidiPort::MidiOutPortInfo>* CVSTEditorConnect::getMidiOutPortList()
{
    VstIControllerInterface* controller = m_controller.load();
    return controller ? controller->getMidiOutPortList() : nullptr;
}

void CVSTEditorConnect::setMidiOutPort(const char* portId)
{
    if (VstIControllerInterface* controller = m_controller.load())
        controller->setMidiOutPort(portId);
}

void CVSTEditorConnect::editorPartSyncMidiCh(std::uint32_t part)
{
    if (VstIControllerInterface* controller = m_controller.load())
        controller->editorPartSyncMidiCh(part);
}

void CVSTEditorConnect::storeUserBank(VoiceBank::Bank bank, std::int32_t number)
{
    if (VstIControllerInterface* controller = m_controller.load())
        controller->storeUserBank(bank, number);
}

std::string CVSTEditorConnect::storeUserBankPreset(VoiceBank::Bank bank, std::int32_t number)
{
    VstIControllerInterface* controller = m_controller.load();
    return controller ? controller->storeUserBankPreset(bank, number) : std::string();
}

void CVSTEditorConnect::keyMouseEventNotification(std::int32_t eventType, std::uint32_t parameterId)
{
    if (m_editorConnected.load() && m_observers)
        m_observers->keyMouseEventFromEditor(eventType, parameterId);
}

void CVSTEditorConnect::valueChangedNotification(std::uint32_t parameterId)
{
    if (m_editorConnected.load() && m_observers)
        m_observers->valueChangedNotification(parameterId);
}

void CVSTEditorConnect::editorChangeNotification(short element, short param, short, std::uint32_t parameterId)
{
    // A parameter's value reaches the host as that parameter.
    if (parameterId != 0 || !m_editorConnected.load() || !m_stateWatch)
        return;
    for (const NoChange& row : kNoChanges)
        if (element == row.element && (param == row.param || (row.param < 0 && param != row.except)))
            return;
    m_stateWatch->noteChange();
}

void CVSTEditorConnect::editorSavedStateNotification()
{
    if (m_editorConnected.load() && m_stateWatch)
        m_stateWatch->noteChange();
}

void CVSTEditorConnect::editorOperationNotification()
{
    if (m_editorConnected.load() && m_stateWatch)
        m_stateWatch->operationBegins();
}

void CVSTEditorConnect::changeLatencyTrigger()
{
    if (VstIControllerInterface* controller = m_controller.load())
        controller->changeLatencyTrigger();
}

bool CVSTEditorConnect::isAudioPortConnectNecessaryHost()
{
    VstIControllerInterface* controller = m_controller.load();
    return controller ? controller->isConnectAudioPortHost() : true;
}

// --- the editor window -----------------------------------------------------------------------------------

std::int32_t CVSTEditorConnect::readyCreateEditorWindow()
{
    if (!m_page)
        m_page = new CompIPropertyPage(nullptr, IID_IUnknown, false);
    return kOk;
}

std::int32_t CVSTEditorConnect::getEditorWindowRect(tagRECT* rect)
{
    if (!rect)
        return kFailed;
    *rect = kWindowRect;
    return kOk;
}

std::int32_t CVSTEditorConnect::createEditorWindow(void* parentView, const tagRECT& rect)
{
    const std::int32_t ready = readyCreateEditorWindow();
    if (!m_page)
        return ready;
    m_page->VST_SetObjects(m_component);
    void* parent = parentView;
    m_page->Activate(&parent, &rect, false);
    return kOk;
}

std::int32_t CVSTEditorConnect::showEditorWindow()
{
    return m_page ? m_page->Show(kShowCommand) : kFailed;
}

std::int32_t CVSTEditorConnect::closeEditorWindow()
{
    if (m_hostType.load() == VSTHostType::kStandaloneHost)
    {
        // A program that ends (on a signal) closes whatever runs: the edits are saved first, then a transfer
        // that holds the sync token is ended, and the close is never refused.
        const bool ending = NS_Utilities::dialogSeam().programEnding();
        if (!ending && NS_Utilities::isActiveModalWidget())
            return kFailed;
        // A transfer holds the link: the close is refused unless the person, asked at once, stops it, or it
        // ends while they are asked (a dialog it left open refuses the close as any does).
        if (!ending && m_api && !m_api->isSyncReady())
        {
            const TransferClose answer = askToStopTransfer();
            if (answer == TransferClose::Keep ||
                (answer == TransferClose::Ended && NS_Utilities::isActiveModalWidget()))
                return kFailed;
        }
        closePopup();
        if (auto* editor = m_api ? qobject_cast<R7QQObject*>(m_api->MAPI_qself()) : nullptr)
        {
            if (ending)
                saveBeforeTheEnd(*editor);
            else if (const int answer = editor->closeConfirm(); answer != 0)
                return answer;
        }
        // A data sync ends as the host's preset change ends it; any other holder (a bulk transfer, a voice
        // store) through the bulk's own end.
        if (ending && m_api && !m_api->isSyncReady() && !m_api->MAPI_syncForcedEnd())
            (void)m_api->MAPI_abortBulk();
    }
    if (m_page)
    {
        m_page->Deactivate();
        m_page->Release();
        m_page = nullptr;
    }
    return kOk;
}

CVSTEditorConnect::TransferClose CVSTEditorConnect::askToStopTransfer()
{
    R7QIMemAPI* api = m_api;
    auto* editor = qobject_cast<R7QQObject*>(api->MAPI_qself());
    NS_Utilities::AutoAdjustMessageBox box(
        QMessageBox::Question, editor ? editor->DSL_moduleName() : QString(),
        QLatin1String(kStopTransferQuestion), kQuestionButtonWidth, 0, QMessageBox::Yes | QMessageBox::No,
        QMessageBox::No, QMessageBox::No, mainWidget(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The transfer that ends while the question waits for its answer takes the question along (its words
    // would no longer be true). An answer given first stands: the question no longer shows then.
    bool ended = false;
    QObject watch;
    api->watchSyncRelease(&watch,
                          [api, &box, &ended]
                          {
                              if (ended || !box.isVisible() || !api->isSyncReady())
                                  return;
                              ended = true;
                              box.done(QMessageBox::No);
                          });
    const int answer = NS_Utilities::dialogSeam().execMessageBox(box);
    if (m_api == api)
        api->unwatchSyncRelease(&watch);
    // The program began to end while the question showed: its end closes the window itself.
    if (NS_Utilities::dialogSeam().programEnding() || !m_api)
        return TransferClose::Keep;
    if (ended)
        return TransferClose::Ended;
    // No: the transfer goes on and the window stays.
    if (answer != QMessageBox::Yes)
        return TransferClose::Keep;
    // The transfer may have ended by itself as the person answered; what still runs is stopped by the
    // dialog that runs it, as its Stop does, so that it shows the stop should the close be cancelled after
    // all. A transfer without a dialog (the start's sync without its window, a voice sent or fetched) ends as
    // at the program's end.
    if (QWidget* main = mainWidget())
    {
        const QByteArray stopMethod = QByteArray(NS_Utilities::kStopTransferMethod) + "()";
        QList<QPointer<QWidget>> dialogs;
        for (QWidget* widget : main->window()->findChildren<QWidget*>())
            if (widget->isVisible() && widget->property(NS_Utilities::kEditorDialogProperty).toBool() &&
                widget->metaObject()->indexOfMethod(stopMethod.constData()) >= 0)
                dialogs.append(widget);
        for (const QPointer<QWidget>& dialog : dialogs)
            if (dialog)
                (void)QMetaObject::invokeMethod(dialog, NS_Utilities::kStopTransferMethod,
                                                Qt::DirectConnection);
    }
    if (!m_api->isSyncReady() && !m_api->MAPI_syncForcedEnd())
        (void)m_api->MAPI_abortBulk();
    return TransferClose::Stop;
}

void CVSTEditorConnect::saveBeforeTheEnd(R7QQObject& editor)
{
    // Answered Yes in the user's place: saved to the document's own file, or an untitled one to the file the
    // seam hands out.
    if (editor.closeConfirm() == 0)
        return;
    if (m_api->MAPI_getIndParam(kEditFlag, kEditFlagVst, 0, false, nullptr) == 0)
        return;
    // The document's own file could not be written (its folder gone, its disk full): the edits go to a new
    // file the seam hands out instead.
    (void)editor.DSL_saveAs(mainWidget(), 0);
}

QWidget* CVSTEditorConnect::mainWidget() const
{
    if (!m_page || !m_page->ui() || !m_component || !m_component->ui())
        return nullptr;
    return m_component->ui()->mainWidget();
}

bool CVSTEditorConnect::isMainEditorDisplayed() const
{
    return VstServer::isMainEditorDisplayed(m_api);
}

void CVSTEditorConnect::setActiveEditor(bool active)
{
    // While a modal dialog of the editor waits (a file dialog, a question), the host's word on its view's
    // focus changes nothing: the editor's window is blocked behind the dialog, and the dialog, which keeps
    // the X input focus and with it the keys, would no longer be the active window. Qt's file dialog then
    // follows a typed path only half (the folders named on the way stay chosen in its list) and opens the
    // first of them in place of the file. Ardour calls onFocus(true) for every key its plug-in window gets; a
    // host may call onFocus(false) when its window loses the keyboard to the dialog. Qt follows the dialog's
    // own activation through X.
    if (NS_Utilities::isActiveModalWidget())
        return;
    if (!active)
    {
        closePopup();
        QApplication::setActiveWindow(nullptr);
        return;
    }
    if (QWidget* widget = mainWidget())
    {
        QApplication::setActiveWindow(widget->window());
        // A dialog of the editor that shows (a part reset's question) keeps the focus it had.
        for (const QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget())
            if (focus->isVisible() && focus->property(NS_Utilities::kEditorDialogProperty).toBool())
                return;
        widget->setFocus(Qt::OtherFocusReason);
    }
}

// --- keys and wheel --------------------------------------------------------------------------------------

bool CVSTEditorConnect::sendKeyEvent(int eventType, char character, std::int16_t key, std::int16_t modifiers)
{
    // A key the host hands to the view is the editor's, also when the host had taken the editor's window out
    // of the active ones before (onFocus(false)) and gives it back only after the key (Ardour's onFocus(true)
    // comes with every key its plug-in window gets): without an active window the editor's shortcuts, a
    // dialog's Return among them, would not hear the key, and the host would take it.
    if (!QApplication::activeWindow() && isMainEditorDisplayed())
        setActiveEditor(true);
    return VstKeys::sendKeyEvent(eventType, character, key, modifiers);
}

bool CVSTEditorConnect::sendKeyDownEventToEditor(char character, std::int16_t key, std::int16_t modifiers)
{
    return sendKeyEvent(kKeyPress, character, key, modifiers);
}

bool CVSTEditorConnect::sendKeyUpEventToEditor(char character, std::int16_t key, std::int16_t modifiers)
{
    return sendKeyEvent(kKeyRelease, character, key, modifiers);
}

bool CVSTEditorConnect::sendWheelEventToEditor(float distance)
{
    if (QApplication::activePopupWidget() || NS_Utilities::isActiveModalWidget())
        return false;
    QWidget* widget = mainWidget();
    QWidget* search = widget ? widget->parentWidget() : nullptr;
    if (!search)
        return false;
    return VstKeys::sendWheel(search, QCursor::pos(), distance, QGuiApplication::queryKeyboardModifiers(),
                              QGuiApplication::mouseButtons());
}

// --- parameters ------------------------------------------------------------------------------------------

void CVSTEditorConnect::addObserver(VstIObserver* observer)
{
    if (auto* own = dynamic_cast<CVSTObserver*>(observer); own && m_observers)
        m_observers->attach(own);
}

void CVSTEditorConnect::removeObserver(VstIObserver* observer)
{
    if (auto* own = dynamic_cast<CVSTObserver*>(observer); own && m_observers)
        m_observers->detach(own);
}

void CVSTEditorConnect::connectSimpleNotifier()
{
    if (m_observers)
        m_observers->connectSimpleNotifier();
    if (m_stateWatch)
        m_stateWatch->settleNow();
}

std::int32_t CVSTEditorConnect::getValueStepCount(std::uint32_t parameterId)
{
    return m_observers ? m_observers->getParamMax(parameterId) - m_observers->getParamMin(parameterId) : 0;
}

std::int32_t CVSTEditorConnect::getVSTValue(std::uint32_t parameterId)
{
    return m_observers ? m_observers->getVSTValue(parameterId) : 0;
}

std::int32_t CVSTEditorConnect::getParamMin(std::uint32_t parameterId)
{
    return m_observers ? m_observers->getParamMin(parameterId) : 0;
}

std::int32_t CVSTEditorConnect::getParamMax(std::uint32_t parameterId)
{
    return m_observers ? m_observers->getParamMax(parameterId) : 0;
}

void CVSTEditorConnect::getDisplayStringForValue(std::uint32_t parameterId, std::int32_t value,
                                                 std::string& text)
{
    if (m_observers)
        m_observers->getDisplayStringForValue(parameterId, value, text);
}

bool CVSTEditorConnect::isBusy() const
{
    return m_api && m_api->isBusy();
}

void CVSTEditorConnect::setVSTValue(std::uint32_t parameterId, double normalized)
{
    VstIControllerInterface* controller = m_controller.load();
    if (!m_api || isBusy() || !m_api->isSyncReady() || !controller || !m_observers)
        return;
    std::int32_t value = 0;
    if (!controller->isSetVSTValue(parameterId, normalized, value))
        return;
    m_observers->setVSTValue(parameterId, value);
}

std::int32_t CVSTEditorConnect::findParameter(std::int32_t x, std::int32_t y, std::uint32_t& parameterId)
{
    QWidget* widget = mainWidget();
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (!parent || !m_observers)
        return kFailed;
    const auto* proxy = dynamic_cast<const TMemProxy*>(parent->childAt(x, y));
    if (!proxy)
        return kFailed;
    return m_observers->findParameterAt(proxy->element, proxy->param, proxy->channel, parameterId) ? kOk
                                                                                                   : kFailed;
}

// --- state, files and synchronisation --------------------------------------------------------------------

bool CVSTEditorConnect::isHostReadyForSetPort() const
{
    VstIControllerInterface* controller = m_controller.load();
    return controller && controller->isHostReadyForSetPort();
}

const VstByteBlock* CVSTEditorConnect::getSaveData()
{
    m_stateBuffer.clear();
    if (!m_editorConnected.load())
        return &m_stateBuffer;
    if (m_api)
        setParam(kEditFlag, kEditFlagVst, 0, 0);
    if (m_observers)
    {
        std::uint32_t id = 0;
        if (m_observers->findParameterAt(kEditFlag, kEditFlagVst, 0, id))
            if (VstIControllerInterface* controller = m_controller.load())
                controller->setVSTManageParameter(id, 0);
    }
    IPersistStream* persist = persistStream(m_component);
    if (!persist)
        return &m_stateBuffer;
    // Counted before the state is taken: a change noted from here on may be missing from it, and stays news.
    const std::uint64_t mark = m_stateWatch ? m_stateWatch->mark() : 0;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
    stream->Init_ClientIStream();
    stream->setIODevice(buffer);
    const HRESULT saved = persist->Save(stream, true);
    buffer.close();
    stream->Release();
    persist->Release();
    if (saved != S_OK)
    {
        JSTD::JDebug::dumpError("!!! editor server: the editor state could not be saved (status 0x%08X)\n",
                                static_cast<unsigned int>(saved));
        return &m_stateBuffer;
    }
    const QByteArray& bytes = buffer.data();
    m_stateBuffer.assign(bytes.constBegin(), bytes.constEnd());
    // The host holds these bytes now (after their length field, the state as savedStateNow takes it).
    if (m_stateWatch)
        m_stateWatch->settle(mark, bytes.mid(4));
    return &m_stateBuffer;
}

QByteArray CVSTEditorConnect::savedStateNow() const
{
    IPrefsQuery* prefs = m_api ? m_api->MAPI_prefs() : nullptr;
    if (!prefs)
        return {};
    QByteArray state;
    {
        QDataStream out(&state, QIODevice::WriteOnly);
        out.setVersion(CompIPersistStream::kStateStreamVersion);
        if (prefs->writeToStream(out) != 0)
            return {};
    }
    // The document as the host saves it (a library's try as the part before it), so that the watch
    // compares like with like.
    QByteArray document;
    if (!m_api->getKeptEditorFileData(document))
        return {};
    return state + document;
}

std::int32_t CVSTEditorConnect::setLoadData(const void* bytes, std::uint32_t length)
{
    VstIControllerInterface* controller = m_controller.load();
    if (!m_component || !m_api || isBusy())
    {
        // The state was handed over, though the editor cannot take it now.
        if (controller)
            controller->setInitialStartFileLoad(true);
        return kFailed;
    }
    // A state the editor refuses leaves the start as it was: the editor keeps its own settings, and with
    // them the ports its preferences name.
    const std::int32_t status = doLoadData(bytes, length);
    if (status == kOk && controller)
        controller->setInitialStartFileLoad(true);
    return status;
}

QString CVSTEditorConnect::stateFault(const void* bytes, std::uint32_t length) const
{
    std::uint32_t declared = 0;
    if (const char* cause = frameFault(bytes, length, declared))
        return QStringLiteral("%1 (%2 bytes declared, %3 held)")
            .arg(QString::fromLatin1(cause))
            .arg(declared)
            .arg(length);
    const QByteArray payload(static_cast<const char*>(bytes) + 4, static_cast<qsizetype>(declared));
    return m_api->checkSavedState(payload, CompIPersistStream::kStateStreamVersion, QDataStream::BigEndian);
}

bool CVSTEditorConnect::holdsState(const void* bytes, std::uint32_t length) const
{
    std::uint32_t declared = 0;
    if (frameFault(bytes, length, declared) || declared != length - 4)
        return false;
    const QByteArray now = savedStateNow();
    return !now.isEmpty() && std::uint32_t(now.size()) == declared &&
           std::memcmp(now.constData(), static_cast<const char*>(bytes) + 4, declared) == 0;
}

std::int32_t CVSTEditorConnect::doLoadData(const void* bytes, std::uint32_t length)
{
    if (!m_editorConnected.load())
        return kFailed;
    IPersistStream* persist = persistStream(m_component);
    if (!persist)
        return kFailed;
    std::lock_guard lock(m_lock);
    std::int32_t status = kOk;
    if (m_api && holdsState(bytes, length))
    {
        // The state the editor holds already (a host that sets again what it has just taken, as some answer
        // every restart): nothing is loaded, so the document, its undo history, a compare and the edit marks
        // stay, and no synchronisation starts.
        persist->Release();
        m_lastLoadStatus = kOk;
        return kOk;
    }
    if (m_api)
    {
        // The whole state is read and checked first: one the editor refuses changes nothing, not even a
        // running compare or synchronisation.
        if (const QString fault = stateFault(bytes, length); !fault.isEmpty())
        {
            JSTD::JDebug::dumpError(
                "!!! editor server: the saved editor state (%u bytes) was not loaded: %s\n", length,
                fault.toUtf8().constData());
            showLoadError(fault);
            persist->Release();
            m_lastLoadStatus = kFailed;
            return kFailed;
        }
        VstIControllerInterface* controller = m_controller.load();
        // A host already ready for port connections synchronises with the load; otherwise startAutoSync does.
        m_startSyncPending = controller ? !controller->isHostReadyForSetPort() : true;
        m_api->MAPI_syncForcedEnd();
        m_api->MAPI_cancelCompare();
        m_api->MAPI_cancelLibrary();
        // The instrument has kModeChangeWaitMs from the editor's newest mode change to answer; its answer
        // ends the wait, and what is unanswered by then is forgotten.
        if (CMidiReceive* receive = m_api->receiveDispatcher();
            receive && !receive->waitModeChangesAnswered(VstServer::kModeChangeWaitMs))
            receive->clearModeChageCount();
        // The edit flag as it was: a state the editor refuses leaves the document's changes to be saved.
        const int editFlag = getParam(kEditFlag, kEditFlagVst, 0);
        setParam(kEditFlag, kEditFlagVst, 0, 0);
        QBuffer buffer;
        buffer.setData(bytes ? QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(length))
                             : QByteArray());
        buffer.open(QIODevice::ReadOnly);
        auto* stream = new ClientIStream(nullptr, IID_IUnknown, false);
        stream->Init_ClientIStream();
        stream->setIODevice(buffer);
        m_api->MAPI_setStopSendMidi(true);
        const HRESULT loaded = persist->Load(stream);
        m_api->MAPI_setStopSendMidi(false);
        buffer.close();
        stream->Release();
        m_api->MAPI_preventOpenSyncDialog(false);
        if (loaded != S_OK)
        {
            setParam(kEditFlag, kEditFlagVst, 0, editFlag);
            const QString cause = m_api->stateLoadFailure().isEmpty()
                                      ? QStringLiteral("the editor could not read its contents")
                                      : m_api->stateLoadFailure();
            JSTD::JDebug::dumpError("!!! editor server: the saved editor state (%u bytes) was not loaded: %s "
                                    "(status 0x%08X)\n",
                                    length, cause.toUtf8().constData(), static_cast<unsigned int>(loaded));
            showLoadError(cause);
            status = static_cast<std::int32_t>(loaded);
        }
        else
        {
            // The host holds the state it has just handed over; a synchronisation that changes it is news.
            if (m_stateWatch)
                m_stateWatch->settleNow();
            vstSyncronizing();
        }
    }
    persist->Release();
    m_lastLoadStatus = status;
    return status;
}

void CVSTEditorConnect::showLoadError(const QString& cause)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    QWidget* widget = mainWidget();
    if (!widget || !widget->isVisible())
        return;
    NS_Utilities::showMessageBox(
        QMessageBox::Warning, widget->window(), QStringLiteral("Tarnlow Editor"),
        QStringLiteral("The editor settings saved with the project could not be loaded:\n%1.\n"
                       "The editor keeps its present settings.")
            .arg(cause));
}

std::int32_t CVSTEditorConnect::vstSyncronizing()
{
    if (!m_api || !m_controller.load() || !isHostReadyForSetPort())
        return kFailed;
    IPrefsQuery* prefs = m_api->MAPI_prefs();
    if (prefs && isMainEditorDisplayed())
        return m_api->MAPI_openSyncDialog(prefs->getProperty(kAutoSync).toInt() != 0, false, false);
    return m_api->MAPI_VSTNoScreenSync();
}

void CVSTEditorConnect::startAutoSync(bool)
{
    if (m_hostType.load() != VSTHostType::kDAWHost || !m_startSyncPending.load() || !m_api)
        return;
    IPrefsQuery* prefs = m_api->MAPI_prefs();
    if (prefs && prefs->getProperty(kAutoSync).toInt() != 0)
        m_api->MAPI_VSTNoScreenSync();
}

void CVSTEditorConnect::midiChSyncEditorPart(std::int32_t part)
{
    if (!m_api || part < 0 || part > 15 || getParam(kEditorState, kMode, 0) == 0)
        return;
    setParam(kPartSolo, kCurrentSelectPart, 0, part);
}

void CVSTEditorConnect::setStartMode(bool)
{
    IPrefsQuery* prefs = m_api ? m_api->MAPI_prefs() : nullptr;
    if (prefs)
        m_api->MAPI_doModeChange(static_cast<Mode::Mode>(prefs->getProperty(kStartMode).toInt()));
}

void CVSTEditorConnect::reflectionMidiAudioPortPreferences(bool applyPreferences)
{
    if (m_api)
        m_api->MAPI_reflectionMidiAudioPortPreferences(applyPreferences);
}

std::int32_t CVSTEditorConnect::getConnectType()
{
    IPrefsQuery* prefs = m_api ? m_api->MAPI_prefs() : nullptr;
    if (!prefs)
        return 0;
    return prefs
        ->getProperty(m_hostType.load() == VSTHostType::kStandaloneHost ? kConnectTypeStandalone
                                                                        : kConnectTypeHost)
        .toInt();
}

std::int32_t CVSTEditorConnect::getInstanceCount()
{
    return m_component ? m_component->getInstanceCount() : 0;
}

bool CVSTEditorConnect::isMyAudioPort(const char* portName)
{
    return portName && m_api && m_api->MAPI_isMyAudioPort(portName);
}

bool CVSTEditorConnect::regularExpComparison(const char* pattern, const char* text)
{
    if (!pattern || !text)
        return false;
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
    return expression.isValid() && expression.match(QString::fromLatin1(text)).hasMatch();
}

std::int32_t CVSTEditorConnect::loadEditorFileFromPath(const char16_t* path)
{
    if (!path || m_hostType.load() != VSTHostType::kStandaloneHost || NS_Utilities::isActiveModalWidget())
        return kFailed;
    auto* editor = m_api ? qobject_cast<R7QQObject*>(m_api->MAPI_qself()) : nullptr;
    if (!editor || !mainWidget())
        return kFailed;
    IClientServices* services = m_api->MAPI_cs();
    QMenu* menu = nullptr;
    if (!services ||
        services->CS_menuObject(QCoreApplication::translate("mainEditorAddOn", "&File"), &menu) != 0 ||
        !menu || !menu->menuAction()->isEnabled())
        return kFailed;
    if (m_api->MAPI_isLockMenuBar())
        return kFailed;
    QString file = QString::fromUtf16(path);
    return editor->postLoadEditorFileFromPath(file);
}

// --- voices ----------------------------------------------------------------------------------------------

const VstVoiceList* CVSTEditorConnect::getVoiceList()
{
    m_voiceList.clear();
    if (!m_api)
        return &m_voiceList;
    QMap<unsigned int, QMap<unsigned int, QString>> voices;
    if (m_api->MAPI_getVoiceList(voices) != 0)
        return &m_voiceList;
    const auto banks = static_cast<unsigned int>(voices.size());
    for (unsigned int bank = 0; bank < banks; ++bank)
    {
        const QMap<unsigned int, QString> numbers = voices.value(bank);
        const auto count = static_cast<unsigned int>(numbers.size());
        for (unsigned int number = 0; number < count; ++number)
            m_voiceList[bank][number] = numbers.value(number).toLatin1().toStdString();
    }
    return &m_voiceList;
}

std::int32_t CVSTEditorConnect::getVoiceCategoryName(std::int32_t category, char* buffer, std::uint32_t size)
{
    if (!m_api || !buffer || category < 0)
        return kFailed;
    QString name;
    const int status = m_api->MAPI_getVoiceCategoryName(static_cast<unsigned int>(category), &name);
    if (status == 0)
        copyName(name, buffer, size);
    return status;
}

std::int32_t CVSTEditorConnect::getVoiceSubCategoryName(std::int32_t category, std::int32_t subCategory,
                                                        char* buffer, std::uint32_t size)
{
    if (!m_api || !buffer || category < 0 || subCategory < 0)
        return kFailed;
    QString name;
    const int status = m_api->MAPI_getVoiceSubCategoryName(static_cast<unsigned int>(category),
                                                           static_cast<unsigned int>(subCategory), &name);
    if (status == 0)
        copyName(name, buffer, size);
    return status;
}

std::int32_t CVSTEditorConnect::getVoiceName(VoiceBank::Bank bank, std::int32_t number, char* buffer,
                                             std::uint32_t size)
{
    if (!m_api || !buffer || number < 0)
        return kFailed;
    QString name;
    const int status =
        m_api->MAPI_getVoiceName(static_cast<unsigned int>(bank), static_cast<unsigned int>(number), &name);
    if (status == 0)
        copyName(name, buffer, size);
    return status;
}

const VstByteBlock* CVSTEditorConnect::getVoiceData(VoiceBank::Bank bank, std::int32_t number)
{
    m_voiceData.clear();
    if (!m_api)
        return &m_voiceData;
    QByteArray data;
    if (m_api->MAPI_getBankVoiceParam(data, bank, number) == 0 && !data.isEmpty())
        m_voiceData.assign(data.constBegin(), data.constEnd());
    return &m_voiceData;
}

void CVSTEditorConnect::beginVoicePreset()
{
    m_api->MAPI_syncForcedEnd();
    m_api->MAPI_cancelLibrary();
    m_api->MAPI_setStopSendMidi(true);
    m_api->MAPI_doModeChange(Mode::kVoice);
}

void CVSTEditorConnect::endVoicePreset()
{
    m_api->MAPI_setStopSendMidi(false);
    m_api->MAPI_preventOpenSyncDialog(false);
    vstSyncronizing();
}

std::int32_t CVSTEditorConnect::voiceChange(VoiceBank::Bank bank, std::int32_t number)
{
    if (!m_api || isBusy() || !m_editorConnected.load() || number < 0)
        return kFailed;
    std::lock_guard lock(m_lock);
    beginVoicePreset();
    unsigned int msb = 0;
    unsigned int lsb = 0;
    std::int32_t status = kFailed;
    if (m_api->MAPI_getVoiceMSBLSBFromBank(static_cast<unsigned int>(bank), &msb, &lsb) == 0)
        status = m_api->MAPI_voiceChange(getParam(kEditorState, kSelectPart, 0), msb, lsb,
                                         static_cast<unsigned int>(number), false, false);
    endVoicePreset();
    return status;
}

void CVSTEditorConnect::loadUserBankData(VoiceBank::Bank bank, std::int32_t number, const void* bytes,
                                         std::uint32_t length)
{
    if (!m_api || isBusy() || !m_editorConnected.load() || !m_userVoice || number < 0)
        return;
    std::lock_guard lock(m_lock);
    beginVoicePreset();
    m_userVoice->loadUserVoiceData(bank, static_cast<std::uint32_t>(number), bytes, length, false);
    endVoicePreset();
}

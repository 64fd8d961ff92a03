#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtGlobal>

#include <cstdint>

#include "memapi/memapi_export.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Unknown.h"

class QBuffer;
class QDataStream;
class QMdiArea;
class QObject;
class QPixmap;
class QTimer;
class QWidget;
class IMPClientProgressHandler;
class IStream;
struct tagMPMSG;

class IClientServices;
class IPrefsQuery;
class MemAPITask;
class TMemProxy;
class TMemProxyBasic;
class TMIDIProxyInOut;
class TObserverProxy;
class TResponseHandler;

// The integer types of the observer signal and slot. The signatures are connected by their text,
// "trigger(const Q_UINT8*,int,Q_UINT32)" and "process(const Q_UINT8*,int,Q_UINT32)", so these names stay.
typedef quint8 Q_UINT8;
typedef quint32 Q_UINT32;

// The one door through which every page, widget, add-on and the editor component reach the instrument's
// memory: parameter values by element, param and channel, named addresses, observers of changes, the MIDI
// link, undo, preferences and the component's client services.
//
// A COM-style interface: objects are released, never deleted through this pointer, and every operation keeps
// its place in the table of virtual operations (other libraries call through it). Results are status codes
// (below); a query operation answers 0 for yes and kFailure for no; an operation that hands back a pointer or
// a value writes its code into an optional int* (null: the caller does not want it). Nothing throws.
//
// The three int16 numbers of the parameter operations are element, param and channel, in this order.
class MEMAPI_EXPORT IMemAPI : public IUnknown
{
public:
    // Status codes.
    static constexpr int kSuccess = 0;
    static constexpr int kNotImplemented = static_cast<int>(0x80000001u);
    static constexpr int kBadIndex = static_cast<int>(0x80000003u);
    static constexpr int kNoInterface = static_cast<int>(0x80000004u);
    static constexpr int kCancelled = static_cast<int>(0x80000007u);
    static constexpr int kFailure = static_cast<int>(0x80000008u);

    // One parameter: element, channel, param (-1: not set).
    struct TSingleBaseAddress
    {
        std::int16_t element = -1;
        std::int16_t channel = -1;
        std::int16_t param = -1;
    };

    // One entry of a parsed named address: the parameter of element and param on the channels first to
    // first + span - 1.
    struct TSingleAddress : TSingleBaseAddress
    {
        std::int16_t first = 0;
        std::int16_t span = 0;
    };

    // A parsed named address: count entries. The array is allocated with new[] by the parser and freed with
    // delete[] by its owner.
    struct TCompleteAddress
    {
        std::int32_t count = 0;
        TSingleAddress* entries = nullptr;
    };

    // What a parameter write does after the value is set; widgets pass ePostUpdate.
    enum EPostAction
    {
        ePostNone = 0,
        ePostUpdate = 1
    };

    // Records of the library and symbol operations; only the memory APIs that serve them define them.
    struct TLibData;
    struct TSymbolQuery;

    // The memory API's own QueryInterface, AddRef and Release come first (IUnknown).

    virtual int MAPI_stringList(int list, QStringList* out) const = 0;
    virtual int MAPI_translateErrorCode(int code, QString* text) = 0;
    virtual int MAPI_forceRecursiveUpdate(QWidget* widget) = 0;
    virtual int MAPI_associateEditor(short a, short b, short c, int d, const QUuid& editor, int value) = 0;
    virtual int MAPI_getAssociatedEditor(short a, short b, short c, int d, QUuid& editor, int& value) = 0;
    virtual int MAPI_registerWindowControl(const char* name, const QUuid& editor, int entry) = 0;
    virtual int MAPI_sendWindowControl(const char* name, unsigned short command) = 0;
    // Undoes (true) or redoes (false) one step.
    virtual int MAPI_performUndoRedo(bool undo) = 0;
    virtual int MAPI_save4undo(TMemProxy* proxy) = 0;
    virtual int MAPI_pushUndoObject(QBuffer* buffer) = 0;
    virtual int MAPI_flushUndoBuffers() = 0;
    virtual int MAPI_totalRecall(void* parent, bool send, unsigned int features,
                                 IMPClientProgressHandler* progress, int* error) = 0;
    virtual int MAPI_recallFeatureSet(unsigned int* a, unsigned short** name, unsigned int* b, bool* c,
                                      unsigned int* d) = 0;
    virtual int MAPI_cancelRecall() = 0;
    virtual int MAPI_ignoreIntermediateChanges() const = 0;
    virtual int MAPI_setIgnoreIntermediateChanges(bool ignore) const = 0;
    virtual int MAPI_closingDown(bool set) const = 0;
    virtual QObject* MAPI_qself() const = 0;
    virtual unsigned int MAPI_online() const = 0;
    virtual int MAPI_setOnline(unsigned int online) = 0;
    virtual int MAPI_pairCopy(short element, int source, int destination, bool flag) = 0;
    virtual int MAPI_pairBreak(short element, int source, int destination) = 0;
    virtual int MAPI_getNumElements(int* error) const = 0;
    virtual int MAPI_getNumParams(short element, int* error) const = 0;
    virtual int MAPI_getNumChannels(short element, int* error) const = 0;
    virtual int MAPI_getLibData(bool flag, int library, short a, short b, unsigned char* data, int length,
                                int* error) const = 0;
    virtual int MAPI_setLibData(int library, short a, short b, const unsigned char* data, int length,
                                bool flag) = 0;
    virtual int MAPI_getLibInfo(int library, short a, QObject** object, TLibData* data, bool flag,
                                unsigned char b) const = 0;
    virtual int MAPI_registerObserver(TMemProxyBasic* proxy, unsigned int id, TObserverProxy* given) = 0;
    virtual int MAPI_unregisterObserver(TMemProxyBasic* proxy, unsigned int id) = 0;
    virtual TObserverProxy* MAPI_findObserver(unsigned int id, int* error) const = 0;
    virtual int MAPI_getIndParamDefault(short element, short param, short channel, bool alternative,
                                        int* error) const = 0;
    virtual int MAPI_getIndParamMin(short element, short param, short channel, int* error) const = 0;
    virtual int MAPI_getIndParamMax(short element, short param, short channel, int* error) const = 0;
    virtual int MAPI_getIndParam(short element, short param, short channel, bool flag, int* error) const = 0;
    virtual int MAPI_setIndParam(short element, short param, short channel, int value, unsigned int flags,
                                 EPostAction action) = 0;
    virtual unsigned int MAPI_dirtyAllFlags(int* error) const = 0;
    virtual unsigned int MAPI_lcdFlags(int* error) const = 0;
    virtual unsigned int MAPI_smFlags(int* error) const = 0;
    virtual int MAPI_parse(TCompleteAddress& address, const QString* text) const = 0;
    virtual int MAPI_assignServerChannel(TMemProxy* proxy, int channel) const = 0;
    virtual int MAPI_assignServer(QObject* object, int channel) const = 0;
    virtual int MAPI_lock(bool lock) const = 0;
    virtual int MAPI_tryLock() const = 0;
    virtual int MAPI_suspendNotifications(bool suspend) const = 0;
    virtual int MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler* handler) const = 0;
    virtual MemAPITask* MAPI_memApiTaskObject(int* error) const = 0;
    virtual int MAPI_blocked() const = 0;
    virtual int MAPI_writeMIDI(const void* data, int length) const = 0;
    virtual int MAPI_readMIDI(const void* data, int length, bool addF0, bool channelMessage) = 0;
    virtual int MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index,
                               IClientServices* cs) = 0;
    virtual int MAPI_setWorkspace(QMdiArea* workspace) = 0;
    virtual QMdiArea* MAPI_workspace(int* error) const = 0;
    virtual TMIDIProxyInOut* MAPI_ioProxy(int index) const = 0;
    virtual int MAPI_proxiesNeeded() const = 0;
    virtual IClientServices* MAPI_cs() const = 0;
    virtual IPrefsQuery* MAPI_prefs() const = 0;
    virtual int MAPI_getIndParamDirectMemAPI(int& value, short element, short param, short channel) const = 0;
    virtual int MAPI_getElementDirty(short element, unsigned int flags) = 0;
    virtual int MAPI_getIndParamDirty(short element, short param, short channel, unsigned int flags,
                                      bool clear) = 0;
    virtual int MAPI_getIndFloatParam(int table, float value, int flag) = 0;
    virtual int MAPI_getDisplayStringForValue(short element, int value, QString* text, QPixmap* pixmap, int a,
                                              int b, short param, short channel) const = 0;
    virtual int MAPI_frequency(int* error) const = 0;
    virtual int MAPI_faderConvertLinearToNonLinear(int& value, short element, short param, int channel) = 0;
    virtual int MAPI_faderConvertNonLinearToLinear(int& value, short element, short param, int channel) = 0;
    virtual void* MAPI_xtndInterface(int* error) = 0;
    virtual int MAPI_translateSymbolicNames(TSymbolQuery* query) const = 0;
    virtual int MAPI_maxAllChannels(int* error) const = 0;
    virtual QTimer* MAPI_blinkingTimer(bool* state, int* error) const = 0;
    virtual int MAPI_postParamChangeMIDImsg(short element, short param, short channel, int value) const = 0;
    virtual bool MAPI_identicalElements(short element, short param, short otherParam, int* error) const = 0;
    virtual int MAPI_signalSlot(const char* signal, QObject* receiver, const char* slot,
                                bool connect) const = 0;
    virtual int MAPI_slotSignal(const char* slot, QObject* sender, const char* signal,
                                bool connect) const = 0;
    virtual int MAPI_serviceFrequentTasks() = 0;
    virtual int MAPI_MPNotify(const tagMPMSG& message) = 0;
    virtual int MAPI_saveViaStream(QDataStream& stream) = 0;
    virtual int MAPI_loadViaStream(QDataStream& stream) = 0;
    virtual int MAPI_getIndParamEditState(short element, short param, short channel, bool& visible,
                                          bool& enabled) = 0;
    virtual int MAPI_saveIStream(IStream* stream) = 0;
    virtual int MAPI_loadIStream(IStream* stream) = 0;
    virtual int MAPI_readMIDIFromPort(int port, const void* data, int length, bool addF0,
                                      bool channelMessage) = 0;
    virtual int MAPI_setPortsFromPreferences() = 0;
    virtual int MAPI_getQM719FromInpatch(short element, short param, short channel, bool* flag,
                                         TSingleBaseAddress* address, int* error) = 0;
    virtual int MAPI_setQM719FromInpatch(short element, short param, short channel, int value) = 0;
    virtual int MAPI_reqMeterData(bool on, TMemProxyBasic* proxy, short element, short param,
                                  short channel) const = 0;
    virtual const void* MAPI_meterTable(int table, int& count, int* error) const = 0;
    virtual int MAPI_reqTimeCodeCounter(bool on, TMemProxyBasic* proxy) const = 0;
    virtual QObject* MAPI_fsNotifier(int* error) const = 0;
    virtual int MAPI_showInformation(TMemProxy* proxy) = 0;
    virtual int MAPI_hideInformation(TMemProxy* proxy) = 0;
    virtual int MAPI_guideMode() const = 0;
    virtual int MAPI_knobMode() const = 0;
    virtual int MAPI_sliderMode() const = 0;
    virtual int MAPI_incDecMode() const = 0;

    // Defined in the library: the key function that keeps this interface's type information in one place.
    virtual ~IMemAPI();

    virtual int MAPI_suspended() const = 0;
    virtual int initialize() = 0;
    virtual int terminate() = 0;
};

// The memory API's interface id, 276D36C7-A738-442A-A2E4-A54D6C41E304.
inline constexpr CFUUIDBytes IID_IMemAPI = PlatformCom::uuid("276D36C7-A738-442A-A2E4-A54D6C41E304");

// The observer id of one parameter: element in the top 10 bits, param in the next 11, channel in the low 11.
constexpr unsigned int MAPI_observerId(int element, int param, int channel)
{
    return static_cast<unsigned int>(element) << 22 | static_cast<unsigned int>(param) << 11 |
           static_cast<unsigned int>(channel);
}

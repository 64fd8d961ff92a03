#pragma once

#include <QObject>
#include <QString>

#include <atomic>

#include "memapi/MemProxy.h"
#include "memapi/memapi_export.h"

// Notifiers: invisible memory proxies. A notifier is bound to one parameter like a widget, caches its value
// and turns every change into a Qt signal, so that a page can follow a parameter without a widget of its own.
// GUI thread only: setValue refuses other threads and process re-posts itself to the GUI thread.

// The working notifier. valueChanged(int) and valueChangedObj(int, this) are emitted when the value changes,
// and for an equal value when always-update is set or the parameter's edit state changed. A notification
// updates the cache and emits without writing back; setValue with a new value writes it to the model unless
// the notifier is silenced or inactive.
class MEMAPI_EXPORT CSimpleNotifier : public QObject, public TMemProxy
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool alwaysUpdate READ alwaysUpdate WRITE setAlwaysUpdate)

public:
    explicit CSimpleNotifier(QObject* parent = nullptr, const char* name = nullptr);
    ~CSimpleNotifier() override;

    // Makes (or reuses) a notifier, connects its signal to the slot of receiver (or of the notifier's
    // parent), sets the named address and, for a channel of 0 or more, binds it with MAPI_assignServer. A
    // slot whose text names CSimpleNotifier gets valueChangedObj, any other valueChanged.
    static CSimpleNotifier* Create(IMemAPI& api, QObject* receiver, const QString& namedAddress, int channel,
                                   const char* slot, CSimpleNotifier* reuse = nullptr,
                                   void* userData = nullptr);
    // The same over a numeric address (element, param and channel of the record).
    static CSimpleNotifier* Create(IMemAPI& api, QObject* receiver, const IMemAPI::TSingleAddress* address,
                                   int channel, const char* slot, CSimpleNotifier* reuse = nullptr,
                                   void* userData = nullptr);

    int connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;
    // The cached value, refreshed from the model while active and bound.
    virtual int getValue() const;
    virtual void triggerValueChanged();
    virtual int clipWithinRange(int value) const;
    virtual bool inActiveMode() const;

    bool alwaysUpdate() const { return m_alwaysUpdate; }
    void* userData() const { return m_userData; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setAlwaysUpdate(bool always);
    virtual void setValue(int value);

signals:
    void valueChanged(int value);
    void valueChangedObj(int value, CSimpleNotifier* notifier);

protected:
    // True when the parameter's edit state (visible, enabled) differs from the one remembered.
    bool visibilityChanged();
    // The cached value as it is, without asking the model.
    int cachedValue() const { return m_value; }

private:
    static constexpr quint8 kNoState = 0xFF;
    quint8 m_lastEnabled = kNoState;
    quint8 m_lastVisible = kNoState;
    mutable int m_value = static_cast<int>(0xDEADBEEFu);
    void* m_userData = nullptr;
    bool m_alwaysUpdate = false;
};

// A notifier whose value is clamped to a range, read from the model when it connects unless setRange gave
// one. While inactive it neither reads nor writes the model and ignores notifications; setValue still stores
// and emits.
class MEMAPI_EXPORT CValueRangeProxy : public CSimpleNotifier
{
    Q_OBJECT

public:
    explicit CValueRangeProxy(QObject* parent = nullptr, const char* name = nullptr);
    ~CValueRangeProxy() override;

    int connectMemAPI() override;
    int clipWithinRange(int value) const override;
    bool inActiveMode() const override;
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

public slots:
    void enableActiveMode();
    void disableActiveMode();
    void incValue();
    void decValue();
    // The range low to high - 1 (high is one past the largest value); connecting no longer overwrites it.
    void setRange(int low, int high);

private:
    int m_minimum = 0;
    int m_maximum = 0;
    bool m_active = true;
    bool m_rangeSet = false;
};

// A notifier of a block of consecutive channels: it observes channels channel to channel + count - 1.
class MEMAPI_EXPORT CSimpleNotifierRange : public CSimpleNotifier
{
    Q_OBJECT

public:
    CSimpleNotifierRange(QObject* parent, const char* name, int channelCount);
    ~CSimpleNotifierRange() override;

    int connectMemAPI() override;
    int disconnectMemAPI() override;
    int channelCount() const { return m_channelCount; }

public slots:
    // Takes effect at the next connect.
    void setChannelCount(int count);

private:
    int m_channelCount;
};

// A CSimpleNotifierRange under a class name of its own.
class MEMAPI_EXPORT CProxyNotifier : public CSimpleNotifierRange
{
    Q_OBJECT

public:
    CProxyNotifier(QObject* parent, const char* name, int channelCount);
    ~CProxyNotifier() override;
};

// Binds a line edit to a name stored four characters per parameter (first character in the most significant
// byte): a long name in four parameters, a short one in one. Changes of any of those parameters reach the
// edit once, on the GUI thread, as nameChange; a name set here is written with notifications suspended and
// announced once.
class MEMAPI_EXPORT TNameObserver : public QObject, public TMemProxy
{
    Q_OBJECT

public:
    TNameObserver(QObject* parent, const QString& namedAddress, int firstChar, int charCount);
    ~TNameObserver() override;

    // An observer of a long (16 characters) or short (4) name as a child of the edit, wired to its signals
    // returnPressed(), acceptEdit() and abortEdit() and to its slot setText; null for a null edit.
    static TNameObserver* CreateAndConnect(QObject* edit, const QString& namedAddress, bool longName);

    int connectMemAPI() override;
    int disconnectMemAPI() override;

    // On the GUI thread: emits the name when changes are pending.
    void emitChanges() const;
    static void emitChanges_bridge(QObject* observer);
    // On the GUI thread: reads the name from the model; a different name is stored and an emission posted.
    void doReloadValues(bool force = false) const;

    int first() const { return m_first; }
    int count() const { return m_count; }
    void setPadWithSpaces(bool pad) { m_padWithSpaces = pad; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setLongName(const QString& name);
    void setShortName(const QString& name);
    void setShortNameFromParent();
    void setLongNameFromParent();
    void setName(bool shortName, const QString& name);
    QString getName();
    void reloadValues();

signals:
    void nameChange(bool shortName, const QString& name);
    void nameChange(const QString& name);

private:
    bool addressComplete() const;
    void postEmission() const;
    // Reads the name from the model; true when it differs from the stored one, which it then replaces.
    bool readName() const;

    quint8 m_first;
    quint8 m_count;
    // Emissions asked for and not yet made; any thread adds, the GUI thread clears.
    mutable std::atomic<int> m_pending{0};
    mutable QString m_name;
    bool m_padWithSpaces = true;
};

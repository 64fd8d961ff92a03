#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "memapi/MemProxy.h"
#include "memapi/Notifiers.h"
#include "widgets/widgets_export.h"

class QDataStream;
class QObject;

// What every bound widget of this library shares. A bound widget is its Qt widget class with TMemProxy as a
// second base: the memory API binds it to a named address, tells it of every change through process, and
// takes its writes. The widgets declare their binding operations themselves; these helpers keep the rules in
// one place. GUI thread only.
namespace NS_Widgets
{

// Observer keys hold the channel in bits 0 to 10, the parameter in bits 11 to 21 and the element in bits 22
// to 31: a larger number would share its key with another parameter. Negative numbers (unset) fit.
WIDGETS_EXPORT bool addressFitsObserverKey(const IMemAPI::TSingleAddress& address);

// The widgets' applyConnection: an address the observer key cannot hold is refused as if it had not
// resolved (unbound, its address unset, so it reads and writes nothing, hidden unless disableAutoHide); then
// as TMemProxy::applyConnection: a bound widget is shown and connected, an unbound one with a named address
// hidden.
WIDGETS_EXPORT void applyConnection(TMemProxy& proxy, int channel);

// Registers the proxy as observer of its key when it has a memory API, is bound and its address is ready.
WIDGETS_EXPORT int connectProxy(TMemProxy& proxy);

// True when the widget may write its value: a memory API, bound, address ready, silence counter 0.
WIDGETS_EXPORT bool mayWrite(const TMemProxy& proxy);

// Writes a value as the widgets do (flags from MAPI_dirtyAllFlags, post action 1); false, with nothing
// written, when the widget may not write.
WIDGETS_EXPORT bool writeValue(TMemProxy& proxy, int value);

// Writes a value to an address with the same flags and post action, without those checks: for the handles
// of a widget with several (its notifiers) and for writes with rules of their own (the editable label, the
// value popup's restore), which the widget has checked itself.
WIDGETS_EXPORT void writeValue(IMemAPI& api, const IMemAPI::TSingleAddress& address, int value);

// A notifier child of parent bound to address at the next binding of the page; its valueChanged(int) goes to
// the parent's slot (when one is given) through Qt::AutoConnection, so a change on the GUI thread reaches the
// slot at once.
WIDGETS_EXPORT CSimpleNotifier* makeNotifier(QObject* parent, const QString& address, const char* slot);

// The undo companions of a widget: further named addresses whose values are saved and restored by undo
// together with the widget's own. Each is a notifier child of the widget, bound when its page is bound.
class WIDGETS_EXPORT TUndoCompanions
{
public:
    QString text() const { return m_text; }
    // Stores the text, deletes the companions that still exist, and makes one notifier per ";"-separated
    // address (empty ones too: they never resolve). The notifiers are not bound here.
    void set(QObject* widget, const QString& text);
    // Writes one copy record for every companion that is bound and has a ready address, with its current
    // value, in list order.
    void writeRecords(QDataStream& stream) const;
    QList<QPointer<CSimpleNotifier>> companions() const { return m_companions; }

private:
    QString m_text;
    QList<QPointer<CSimpleNotifier>> m_companions;
};

// The memory proxy of every bound widget, mixed in after its Qt class: it registers as connectProxy does and
// binds through applyConnection above; the getters are TMemProxy's. The widget class itself declares the
// binding slots (process and the setters), in its own order; a setter that does nothing more forwards to
// TMemProxy inline. A widget with several handles overrides connectMemAPI (and disconnectMemAPI) itself.
class WIDGETS_EXPORT TWidgetProxy : public TMemProxy
{
public:
    int connectMemAPI() override;
    void applyConnection(int channel) override;
};

} // namespace NS_Widgets

/*
 * Hands Qt and J_GUID data to plug-in interfaces, and closes a modal dialog on request. Strings go
 * out as zero-terminated 16-bit copies that the caller owns, plug-in instances as counted
 * references that the caller must release. The dialog observer relies on no state of its own: it
 * asks QApplication for the active modal widget at each call.
 */
#include "utilities/ComHelpers.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>

#include "platform/com/PlugInRegistry.h"

namespace com_helpers
{

// length counts 16-bit units without the terminator, so 3 units take (3 + 1) * 2 = 8 bytes. At
// length 0 units is not read. The caller frees the copy with std::free; null means the allocation
// failed.
unsigned short* copyUnits(const void* units, int length)
{
    auto* copy = static_cast<unsigned short*>(std::malloc((static_cast<size_t>(length) + 1) * 2));
    if (!copy)
        return nullptr;
    if (length > 0)
        std::memcpy(copy, units, static_cast<size_t>(length) * 2);
    copy[length] = 0;
    return copy;
}

} // namespace com_helpers
using com_helpers::copyUnits;

unsigned short* CreateOLEString(const unsigned short* text)
{
    return copyUnits(text, NS_Utilities::wideStrLen(text));
}

unsigned short* CreateOLEString(const QString& text)
{
    return copyUnits(text.utf16(), static_cast<int>(text.size()));
}

void* CreateIUnknown(const J_GUID& type, const J_GUID& factory)
{
    CFUUIDRef factoryId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factory.memoryBytes());
    CFUUIDRef typeId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, type.memoryBytes());
    void* made = CFPlugInInstanceCreate(kCFAllocatorDefault, factoryId, typeId);
    CFRelease(factoryId);
    CFRelease(typeId);
    if (!made)
        return nullptr;

    auto* instance = static_cast<IUnknown*>(made);
    void* answered = nullptr;
    // A failed query means the instance offers no initialising step, so it is returned as made.
    if (instance->QueryInterface(IID_IInstanceInitialise, &answered) < 0)
        return instance;
    if (!answered)
    {
        instance->Release();
        return nullptr;
    }
    auto* initialise = static_cast<IInstanceInitialise*>(answered);
    void* result = instance;
    if (initialise->InitialiseInstance(&factory, &type) < 0)
    {
        instance->Release();
        result = nullptr;
    }
    // QueryInterface added a reference of its own; giving it back leaves a successful caller just
    // the one from CFPlugInInstanceCreate.
    initialise->Release();
    return result;
}

TModalDialogObserver::TModalDialogObserver(QObject* parent) : QObject(parent) {}

TModalDialogObserver::~TModalDialogObserver() = default;

bool TModalDialogObserver::moreProcessingNeeded() const
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget();
}

void TModalDialogObserver::cancelAllDialogs()
{
    if (!NS_Utilities::mainThreadRunning() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    // Closed from the event loop, never inside this call: the caller may be running inside the dialog's own
    // handlers.
    QPointer<QWidget> target(modal);
    // With modal as the context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, modal,
                       [target]
                       {
                           if (auto* dialog = qobject_cast<QDialog*>(target.data()))
                               dialog->reject();
                           else if (target)
                               target->close();
                       });
}

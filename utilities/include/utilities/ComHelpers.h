#pragma once

#include <QObject>
#include <QString>

#include "platform/com/ComTypes.h"
#include "platform/com/Unknown.h"
#include "utilities/Helpers.h"
#include "utilities/utilities_export.h"

// Helpers of the COM-style boundaries between the editor's libraries.

// A new zero-terminated UTF-16 copy of a string, allocated with malloc; the receiver frees it with free. A
// null or empty string gives one 0 unit; null only when the allocation fails. Any thread may call.
UTILITIES_EXPORT unsigned short* CreateOLEString(const unsigned short* text);
UTILITIES_EXPORT unsigned short* CreateOLEString(const QString& text);

// The interface through which CreateIUnknown initialises a new plug-in instance. Slot order: QueryInterface,
// AddRef, Release, InitialiseInstance. InitialiseInstance receives the factory and type records the instance
// was made from and answers a status; a negative one makes CreateIUnknown release the instance.
class UTILITIES_EXPORT IInstanceInitialise : public IUnknown
{
public:
    virtual HRESULT InitialiseInstance(const J_GUID* factory, const J_GUID* type) = 0;

protected:
    ~IInstanceInitialise() = default;
};

inline constexpr CFUUIDBytes IID_IInstanceInitialise =
    PlatformCom::uuid("814B47E3-F1BF-4F0B-BFA4-2F52C04383B7");

// Creates an instance of the type from the factory registered under the factory id (the records' sixteen
// bytes in memory order are the ids) and initialises it: an instance without the initialisation interface is
// answered as it is; one whose initialisation fails, or that answers the interface without a pointer, is
// released. Answers the instance's interface pointer with one reference for the caller, or null. Any thread
// may call.
UTILITIES_EXPORT void* CreateIUnknown(const J_GUID& type, const J_GUID& factory);

// Tells whether a modal dialog is open and dismisses it. The component host asks it when it shuts down and,
// while a dialog is open, dismisses it and tries again later.
//
// moreProcessingNeeded may be asked from any thread; cancelAllDialogs acts on the GUI thread only.
class UTILITIES_EXPORT TModalDialogObserver : public QObject
{
    Q_OBJECT

public:
    explicit TModalDialogObserver(QObject* parent);
    ~TModalDialogObserver() override;

    // True while a modal dialog is open.
    bool moreProcessingNeeded() const;

public slots:
    // Schedules the open modal dialog's reject for the next turn of the event loop; nothing off the GUI
    // thread or without a modal dialog.
    void cancelAllDialogs();
};

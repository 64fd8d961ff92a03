#pragma once

#include <QDir>
#include <QObject>
#include <QUuid>

#include "genericeditor/genericeditor_export.h"

class IGenericEditorPluginInterface;
class QLibrary;
struct TGP_Information;

typedef quint32 Q_UINT32;

// One loaded add-on, owned by the component's add-on list. Deleting it releases the interface and destroys
// the QLibrary object; the library itself stays loaded until the process ends.
struct GENERICEDITOR_EXPORT TAddOnDescriptor
{
    TAddOnDescriptor(QLibrary* library, IGenericEditorPluginInterface* addOn, const QDir& folder);
    ~TAddOnDescriptor();
    TAddOnDescriptor(const TAddOnDescriptor&) = delete;
    TAddOnDescriptor& operator=(const TAddOnDescriptor&) = delete;

    // Null until the menus are built; then the class id of the add-on's entries (the last one read).
    QUuid classId;
    QLibrary* library;
    IGenericEditorPluginInterface* addOn; // one reference
    QDir folder;                          // the folder that holds the library
};

Q_DECLARE_METATYPE(TAddOnDescriptor*)

// A record collected while the menus are built.
struct TInfoPair
{
    TGP_Information* info;
    TAddOnDescriptor* descriptor;
    int entry;
};

// One per menu item, a child of the user-interface server: its activation asks the server to open the entry.
class GENERICEDITOR_EXPORT TSlotRouter : public QObject
{
    Q_OBJECT

public:
    TSlotRouter(QObject* parent, TAddOnDescriptor* descriptor, int entry);
    ~TSlotRouter() override;

    TAddOnDescriptor* descriptor() const { return m_descriptor; }
    int entry() const { return m_entry; }

signals:
    void trigger_editor_helper(Q_UINT32 id, TAddOnDescriptor* desc, Q_UINT32 modifierFlags);

public slots:
    // Emits trigger_editor_helper with the entry, the descriptor and the modifier keys held now.
    void menuActionRouter();

private:
    TAddOnDescriptor* m_descriptor;
    int m_entry;
};

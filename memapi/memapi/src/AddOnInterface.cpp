/*
 * Holds the out-of-line bodies of the editor plug-in interfaces: the information record's
 * destructor frees its title, shortcut and menu path, while the base methods forward the call or
 * return a fixed answer without looking at their arguments.
 */
#include "memapi/AddOnInterface.h"

#include <QKeySequence>
#include <QString>

TGP_Information::~TGP_Information()
{
    // The record owns these objects, so each must come from new and belong to one record alone.
    if (QString* text = title)
    {
        title = nullptr;
        delete text;
    }
    if (QKeySequence* keys = shortcut)
    {
        shortcut = nullptr;
        delete keys;
    }
    if (QString* path = menuPath)
    {
        menuPath = nullptr;
        delete path;
    }
}

TGP_Information* IGenericEditorPluginInterface::GP_rawInformation(int entry, int* status)
{
    return GP_inforamtion(entry, status);
}

int IGenericEditorPluginInterface::GP_selectSubId(QWidget*, int)
{
    return static_cast<int>(0x80000001u);
}

void* IGenericEditorPluginInterface::GP_queryInterface(const QUuid&)
{
    return nullptr;
}

IGenericEditorPluginInterface::~IGenericEditorPluginInterface() = default;
IPersistPrivateData::~IPersistPrivateData() = default;
IEditorExtensionsBase::~IEditorExtensionsBase() = default;
IEditorExtensions::~IEditorExtensions() = default;

// The store windows of the Edit menu, each inside the window wrapper that makes it modal.
#include "importstore/StoreDialogsHook.h"

#include "importstore/ImportStoreIEditorExtensions.h"
#include "importstore/StoreDialogs.h"

namespace ImportStoreDialogs
{
QWidget* makeStoreMixing(QWidget* parent, IClientServices* services)
{
    return new ImportStoreIEditorExtensions<StoreMixing>(parent, services);
}

QWidget* makeStoreVoice(QWidget* parent, IClientServices* services)
{
    return new ImportStoreIEditorExtensions<StoreVoice>(parent, services);
}
} // namespace ImportStoreDialogs

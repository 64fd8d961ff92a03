// The store windows are not part of this build yet: their entries open nothing.
#include "importstore/StoreDialogsHook.h"

namespace ImportStoreDialogs
{
QWidget* makeStoreMixing(QWidget*, IClientServices*)
{
    return nullptr;
}

QWidget* makeStoreVoice(QWidget*, IClientServices*)
{
    return nullptr;
}
} // namespace ImportStoreDialogs

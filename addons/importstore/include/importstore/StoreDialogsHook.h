#pragma once
// Where the add-on object builds the two store windows (Edit > Store Mixing... and Edit > Store Voice...):
// each answers the wrapped dialog under the parent, or null while the dialog does not exist in this build.

class IClientServices;
class QWidget;

namespace ImportStoreDialogs
{
QWidget* makeStoreMixing(QWidget* parent, IClientServices* services);
QWidget* makeStoreVoice(QWidget* parent, IClientServices* services);
} // namespace ImportStoreDialogs

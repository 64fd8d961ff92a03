#pragma once
// What an effect add-on's GP_create builds: the binding of an entry over a new editor widget of the add-on,
// for the entry's effect block. The widget is a top-level window (no parent, no object name) that Qt deletes
// when it is closed, and the binding knows the add-on that made it (its EX_module answers it).

#include "effectframeworkqt/PvxEditorIEditorExtensions.h"

template <template <class> class Binding, class Widget>
QWidget* PvxCreateBinding(IGenericEditorPluginInterface* addOn, PvxEditor::EAssignBlock block)
{
    auto* binding = new Binding<Widget>(nullptr, nullptr, Qt::WindowFlags(), block);
    binding->setAttribute(Qt::WA_DeleteOnClose);
    binding->module = addOn;
    return binding;
}

// The entries of the effects with meter: 1 the voice insertion, 2 the A/D insertion, 3 (the compressor only)
// the master effect.
template <class Widget> QWidget* PvxCreateMeterEntry(int entry, IGenericEditorPluginInterface* addOn)
{
    switch (entry)
    {
    case 1:
        return PvxCreateBinding<PvxInsertionEditorIEditorExtensionsWithMeter, Widget>(
            addOn, PvxEditor::kVoiceInsertion);
    case 2:
        return PvxCreateBinding<PvxAdInsertionEditorIEditorExtensionsWithMeter, Widget>(
            addOn, PvxEditor::kADInsertion);
    case 3:
        return PvxCreateBinding<PvxMasterEditorIEditorExtensionsWithMeter, Widget>(addOn,
                                                                                   PvxEditor::kMasterEffect);
    default:
        return nullptr;
    }
}

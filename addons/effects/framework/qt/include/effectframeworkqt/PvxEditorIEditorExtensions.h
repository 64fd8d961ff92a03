#pragma once
// The bindings of an effect editor widget to one effect block of the instrument: class templates over a
// widget T (a PvxEditor descendant) that add the add-on host's IEditorExtensions and, when the host hands the
// window its memory API (EX_postInitialize), bind the widget to the sixteen parameters of the block through
// sixteen notifiers and, for the variants with meter, to the block's level meter through a meter notifier.
//
//   variant                                      block (EAssignBlock)  parameters / meter
//   PvxInsertionEditorIEditorExtensions          voice insertion (0)
//   "FCkVoiceInsertionBlockParam16/kParameterN" PvxInsertionEditorIEditorExtensionsWithMeter +
//   "FCkVoiceInsertionBlockMeter/kLevelMeter" PvxAdInsertionEditorIEditorExtensions        A/D insertion (3)
//   "FDkMultiInsertionBlockParam16/kParameterN" PvxAdInsertionEditorIEditorExtensionsWithMeter +
//   "FDkMultiInsertionBlockMeter/kLevelMeter" PvxMasterEditorIEditorExtensions             master effect (4)
//   "00kMultiMasterEffectParam16/kParameterN" PvxMasterEditorIEditorExtensionsWithMeter +
//   "00kMultiMasterEffectMeter/kLevelMeter" PvxReverbEditorIEditorExtensions             reverb (2)
//   "00kMultiReverbParam16/kParameterN" PvxChorusEditorIEditorExtensions             chorus (1)
//   "00kMultiChorusParam16/kParameterN"
//
// Notifier N (1 .. 16) reports to the widget's slot parameterNChanged, that is to device slot N - 1. The
// notifiers are Qt children of the window and go with it. Binding again with another memory API first removes
// the notifiers and the meter notifier of the earlier binding, so no edit is written twice; binding again
// with the same memory API does nothing. A memory API that is not the product's binds nothing (the widget
// keeps no memory API, so no notifier can be made on it). The add-on that made the window writes itself into
// `module`. GUI thread only (the add-on host calls the add-on interface there).

#include <QByteArray>
#include <QString>

#include <utility>

#include "devicelink/MeterNotifier.h"
#include "effectframeworkqt/PvxEditor.h"
#include "memapi/AddOnInterface.h"
#include "memapi/Notifiers.h"
#include "r7q/R7QIMemAPI.h"

// Status codes of the add-on interface.
inline constexpr int kPvxStatusOk = 0;
inline constexpr int kPvxStatusNotImplemented = static_cast<int>(0x80000001u);
inline constexpr int kPvxStatusFailure = static_cast<int>(0x80000008u);

template <class T> class PvxEditorIEditorExtensions : public T, public IEditorExtensions
{
public:
    // T's constructor arguments: parent, name, window flags and the block of the variant.
    template <class... Args>
    explicit PvxEditorIEditorExtensions(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }
    ~PvxEditorIEditorExtensions() override = default;

    // Nothing is kept.
    int ppd_save(QVariant*) override { return kPvxStatusOk; }
    int ppd_load(const QVariant*) override { return kPvxStatusOk; }
    int EX_execute() override { return kPvxStatusNotImplemented; }
    int EX_module(IGenericEditorPluginInterface** addOn) override
    {
        if (addOn == nullptr)
            return kPvxStatusFailure;
        *addOn = module;
        return module != nullptr ? kPvxStatusOk : kPvxStatusFailure;
    }
    // The widget's memory API, null until bound.
    virtual IMemAPI* memapi() { return this->memAPI(); }

    // The add-on that made the window; not owned.
    IGenericEditorPluginInterface* module = nullptr;

protected:
    // Steps of every variant's EX_postInitialize: the widget takes m, and sixteen notifiers on
    // "<table>/kParameter1" ... "<table>/kParameter16" go to slots 0 .. 15.
    void bindParameters(IMemAPI* m, const char* table)
    {
        releaseBinding();
        this->setMemAPI(m);
        R7QIMemAPI* api = this->memAPI();
        if (api == nullptr)
            return;
        for (int i = 1; i <= kKVP_R7QSlots; ++i)
        {
            const QString address = QStringLiteral("%1/kParameter%2").arg(QLatin1String(table)).arg(i);
            // Wired before it is bound, so that the first value reaches the slot.
            auto* notifier = new CSimpleNotifier(this);
            QObject::connect(notifier, &CSimpleNotifier::valueChanged, this,
                             [this, slot = i - 1](int value) { this->parameterChanged(slot, value); });
            this->setParameterNotifier(i - 1,
                                       CSimpleNotifier::Create(*api, this, address, 0, nullptr, notifier));
        }
    }
    // The meter notifier of a variant with meter, on the bound memory API.
    void bindMeter(const char* address)
    {
        R7QIMemAPI* api = this->memAPI();
        if (api == nullptr)
            return;
        // A child of the window: it goes with the window.
        this->setMeterNotifier(
            new CMeterNotifier(api, this, QString::fromLatin1(address), 0, "1meterChanged( int )"));
    }

    // EX_postInitialize of every block variant: nothing for the memory API already bound, else the block's
    // parameters and, with a meter address, its meter.
    int bindBlock(IMemAPI* m, const char* table, const char* meterAddress)
    {
        if (memapi() == m)
            return kPvxStatusOk;
        bindParameters(m, table);
        if (meterAddress != nullptr)
            bindMeter(meterAddress);
        return kPvxStatusOk;
    }

private:
    // Removes what an earlier binding made: its notifiers (the storage forgets their proxies first) and its
    // meter notifier, after the information display lets go of them.
    void releaseBinding()
    {
        this->parameterInfoChanged(false);
        for (int slot = 0; slot < kKVP_R7QSlots; ++slot)
        {
            CSimpleNotifier* notifier = this->notifierAt(slot);
            if (notifier == nullptr)
                continue;
            this->setParameterNotifier(slot, nullptr);
            delete notifier;
        }
        for (CMeterNotifier* meter : this->template findChildren<CMeterNotifier*>(Qt::FindDirectChildrenOnly))
            delete meter;
    }
};

template <class T> class PvxInsertionEditorIEditorExtensions : public PvxEditorIEditorExtensions<T>
{
public:
    using PvxEditorIEditorExtensions<T>::PvxEditorIEditorExtensions;
    int EX_postInitialize(IMemAPI* m) override
    {
        return this->bindBlock(m, "FCkVoiceInsertionBlockParam16", nullptr);
    }
};

template <class T>
class PvxInsertionEditorIEditorExtensionsWithMeter : public PvxInsertionEditorIEditorExtensions<T>
{
public:
    using PvxInsertionEditorIEditorExtensions<T>::PvxInsertionEditorIEditorExtensions;
    int EX_postInitialize(IMemAPI* m) override
    {
        return this->bindBlock(m, "FCkVoiceInsertionBlockParam16", "FCkVoiceInsertionBlockMeter/kLevelMeter");
    }
};

template <class T> class PvxAdInsertionEditorIEditorExtensions : public PvxEditorIEditorExtensions<T>
{
public:
    using PvxEditorIEditorExtensions<T>::PvxEditorIEditorExtensions;
    int EX_postInitialize(IMemAPI* m) override
    {
        return this->bindBlock(m, "FDkMultiInsertionBlockParam16", nullptr);
    }
};

template <class T>
class PvxAdInsertionEditorIEditorExtensionsWithMeter : public PvxAdInsertionEditorIEditorExtensions<T>
{
public:
    using PvxAdInsertionEditorIEditorExtensions<T>::PvxAdInsertionEditorIEditorExtensions;
    int EX_postInitialize(IMemAPI* m) override
    {
        return this->bindBlock(m, "FDkMultiInsertionBlockParam16", "FDkMultiInsertionBlockMeter/kLevelMeter");
    }
};

template <class T> class PvxMasterEditorIEditorExtensions : public PvxEditorIEditorExtensions<T>
{
public:
    using PvxEditorIEditorExtensions<T>::PvxEditorIEditorExtensions;
    int EX_postInitialize(IMemAPI* m) override
    {
        return this->bindBlock(m, "00kMultiMasterEffectParam16", nullptr);
    }
};

template <class T>
class PvxMasterEditorIEditorExtensionsWithMeter : public PvxMasterEditorIEditorExtensions<T>
{
public:
    using PvxMasterEditorIEditorExtensions<T>::PvxMasterEditorIEditorExtensions;
    int EX_postInitialize(IMemAPI* m) override
    {
        return this->bindBlock(m, "00kMultiMasterEffectParam16", "00kMultiMasterEffectMeter/kLevelMeter");
    }
};

template <class T> class PvxReverbEditorIEditorExtensions : public PvxEditorIEditorExtensions<T>
{
public:
    using PvxEditorIEditorExtensions<T>::PvxEditorIEditorExtensions;
    int EX_postInitialize(IMemAPI* m) override
    {
        return this->bindBlock(m, "00kMultiReverbParam16", nullptr);
    }
};

template <class T> class PvxChorusEditorIEditorExtensions : public PvxEditorIEditorExtensions<T>
{
public:
    using PvxEditorIEditorExtensions<T>::PvxEditorIEditorExtensions;
    int EX_postInitialize(IMemAPI* m) override
    {
        return this->bindBlock(m, "00kMultiChorusParam16", nullptr);
    }
};

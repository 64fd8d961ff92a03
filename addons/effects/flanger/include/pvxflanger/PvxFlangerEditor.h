#pragma once
// The editor widget of the flanger: it builds the effect, storage, panel and core on its wrapper and, made
// for the chorus block, hides the MIX control for the widget's life. No meter.

#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/PvxEditor.h"
#include "pvxflanger/FlangerEditor.h"

class JPVX_FlangerStorage : public JR7QParameterStorage
{
public:
    JPVX_FlangerStorage();
    ~JPVX_FlangerStorage() override;
};

class PvxFlangerEditor : public PvxEditor
{
    Q_OBJECT

public:
    PvxFlangerEditor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    ~PvxFlangerEditor() override;

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};

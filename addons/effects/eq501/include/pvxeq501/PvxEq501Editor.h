#pragma once
// The editor widget of the EQ 501: it builds the effect, storage, panel and core on its wrapper from the
// EQ's tables. Parameters 0 .. 13 are device slots 0 .. 13; there is no meter.

#include "effectframeworkqt/JR7QParameterStorage.h"
#include "effectframeworkqt/PvxEditor.h"
#include "pvxeq501/Eq501Editor.h"

class JPVX_EQ501Storage : public JR7QParameterStorage
{
public:
    JPVX_EQ501Storage();
    ~JPVX_EQ501Storage() override;
};

class PvxEq501Editor : public PvxEditor
{
    Q_OBJECT

public:
    PvxEq501Editor(QWidget* parent, const char* name, Qt::WindowFlags flags, EAssignBlock block);
    ~PvxEq501Editor() override;

    static const KVP_R7QIndexInfo kIndexInfoList[];
    static const KVP_R7QBitmapInfo kBitmapInfoList[];
};

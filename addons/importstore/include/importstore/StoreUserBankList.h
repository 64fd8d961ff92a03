#pragma once
// The target lists of the store dialogs, on the user-bank list base:
//
//  - StoreUserBankList adds the list's right-hand column (a scroll bar between two folder-jump buttons),
//  fixes
//    the list widget at 476 x 461 and keeps the scroll bar in step with the list's scroll position both ways;
//  - StoreVoiceUserBankList lists the places the voice of the selected part may be stored to: the storable
//    banks of the voice's type (normal: the four normal user banks, and "Mixing" in multi mode; drum: "Drum
//    User"), with the cursor on the place the voice came from;
//  - StoreMixingUserBankList lists the stored mixings in one folder "User", with the cursor on the current
//    mixing.
//
// Each list keeps one record per list item, in item order, so an item index of the list widget is the index
// of its record. The content is read once, at construction. GUI thread only; the memory API is not owned.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "importstore/UserBankList.h"

#include "ui_storeUserBankList.h"

class StoreUserBankList : public UserBankList, public Ui::storeUserBankList
{
    Q_OBJECT

public:
    StoreUserBankList(QWidget* parent, R7QIMemAPI* memApi);
    ~StoreUserBankList() override;

    static constexpr QSize kListSize{476, 461};

public slots:
    // Copies the list's scroll state (offset, lines, visible lines) into the scroll bar.
    void scrollUpdate();
};

class StoreVoiceUserBankList : public StoreUserBankList
{
    Q_OBJECT

public:
    struct VoiceProgram
    {
        VoiceBank::Bank bank;
        int number;
    };

    StoreVoiceUserBankList(QWidget* parent, R7QIMemAPI* memApi);
    ~StoreVoiceUserBankList() override;

    // The bank and place of the item under the cursor; false, outputs untouched, on a folder row or without
    // cursor.
    bool getCurrentVoiceBankNumber(VoiceBank::Bank* bank, int* number) const;
    // The same for an item index; false, outputs untouched, for an index outside the list.
    bool getVoiceBankNumber(int item, VoiceBank::Bank* bank, int* number) const;
    // The name and the sub-texts (place, category, sub-category) of a place from its list text.
    void createBankItem(const QString& text, int number, QString& name, QStringList& subTexts) const;

    const QList<VoiceProgram>& programList() const { return programs; }

    // The texts for an empty voice name and for a place without category.
    static const QString NoVoiceName;
    static const QString NoCategory;

private:
    QMap<unsigned int, QMap<unsigned int, QString>> voices;
    QList<VoiceProgram> programs;
};

class StoreMixingUserBankList : public StoreUserBankList
{
    Q_OBJECT

public:
    StoreMixingUserBankList(QWidget* parent, R7QIMemAPI* memApi);
    ~StoreMixingUserBankList() override;

    // The mixing number of the item under the cursor; false, output untouched, on the folder row or without
    // cursor.
    bool getCurrentMixingNumber(int* number) const;
    // The same for an item index; false, output untouched, for an index outside the list.
    bool getMixingNumber(int item, int* number) const;

    const QList<quint32>& mixingNumbers() const { return numbers; }

    // The one folder's name.
    static const QString UserBank;

private:
    QList<quint32> numbers;
};

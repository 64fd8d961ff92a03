#pragma once
// LibraryWave: the wave library, in which the user picks the wave of one element of the voice of one part
// from the instrument's wave catalogue, by category (view 1) or by bank (view 2). Every pick writes the
// element's wave bank ("kWaveSelect", table 67 + element) and wave number ("kWaveNumber", table 140 +
// element) at once through the ordinary edit road; OK keeps the picks as one undo step holding the element's
// old wave, Cancel writes the part's whole voice and its edit flag back as they were at targeting, under the
// main window's late synchronisation. No refresh, no favourites, and the online state is not followed.
//
// The main window makes the panel once, initialises it with the memory API and calls setPartElement at every
// opening. GUI thread only.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "library/LibraryProgram.h"

class LibraryWave : public LibraryProgram
{
    Q_OBJECT

public:
    struct WaveProgram
    {
        unsigned int bank = 0;   // 0 preset, 1 user: the value of kWaveSelect
        unsigned int number = 0; // the value of kWaveNumber
        bool operator==(const WaveProgram&) const = default;
    };
    static QString NoWaveName() { return QStringLiteral("---"); }
    static QString NoCategory() { return QStringLiteral("--"); }
    // The parameter tables of an element's wave bank and wave number.
    static short waveSelectTable(int element) { return short(67 + element); }
    static short waveNumberTable(int element) { return short(140 + element); }

    LibraryWave(QWidget* parent, MainEditorIEditorExtensions* mainEditor);
    ~LibraryWave() override;

    int part = 0;
    int element = 0;
    bool changed = false;
    QMap<unsigned int, QMap<unsigned int, QString>> waveList;
    // The snapshot taken at targeting.
    int savedEditFlag = 0;
    int savedWaveSelect = 0;
    int savedWaveNumber = 0;
    QByteArray voiceData;
    // The wave of each row of the two lists, in row order.
    QList<WaveProgram> categoryPrograms;
    QList<WaveProgram> bankPrograms;

public slots:
    // Targets a part and an element (0-72), takes the snapshot and rebuilds the shown list.
    void setPartElement(int part, int element);
    void decideClose() override;
    void cancelClose() override;

protected slots:
    void programChange(int index) override;
    void refreshList() override {}
    void updateOnlineState(int) override {}

protected:
    int triedPart() const override { return part; }
    void createCategoryList() override;
    void createBankList() override;

private:
    // Fills a list: folder by category (byCategory) or by bank.
    void createList(CLibraryList* list, QList<WaveProgram>& programs, bool byCategory);
};

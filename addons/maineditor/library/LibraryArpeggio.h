#pragma once
// LibraryArpeggio: the arpeggio library, in which the user picks the arpeggio type of one arpeggio switch
// (SF1-SF5) of one part from the instrument's arpeggio catalogue, by category (view 1) or by bank (view 2).
// Every pick is applied at once (an arpeggio change, sent to the instrument while online); OK keeps the picks
// (the undo history is emptied when one was made), Cancel writes back the part as it was at targeting, under
// the main window's late synchronisation. A change of the selected arpeggio switch closes the shown panel
// as OK does. The refresh button (online only) reads the user arpeggio names again.
//
// Keys: 0 is no arpeggio ("Off"), 1-8191 the preset arpeggios of bank 0 (number shown: the key), from 8192
// the user arpeggios of bank 1 (number shown: key - 8191).
//
// The main window makes the panel once, initialises it with the memory API and calls setPartSF at every
// opening. GUI thread only.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "library/LibraryProgram.h"

class LibraryArpeggio : public LibraryProgram
{
    Q_OBJECT

public:
    static QString NoArpeggioName() { return QStringLiteral("---"); }
    static QString NoCategory() { return QStringLiteral("---"); }
    static QString NoNumber() { return QStringLiteral("-"); }
    static QString OffName() { return QStringLiteral("Off"); }
    // The bank index (0 preset, 1 user) and the number shown of a key.
    static unsigned int bankOf(unsigned int key) { return key > 8191 ? 1 : 0; }
    static QString numberText(unsigned int key);

    LibraryArpeggio(QWidget* parent, MainEditorIEditorExtensions* mainEditor);
    ~LibraryArpeggio() override;

    void initialize(R7QIMemAPI* memApi) override;

    int part = 0;
    int sf = 0;
    bool changed = false;
    short typeTable = 57;
    short typeParam = 1;
    QMap<unsigned int, QString> arpeggioList;
    // The snapshot taken at targeting (blocks are the memory API's, kept opaque).
    int savedEditFlag = 0;
    int savedBankMsb = 0;
    int savedBankLsb = 0;
    int savedProgram = 0;
    QByteArray multiWithVoiceData;
    QByteArray multiData;
    QByteArray arpeggioData;
    QByteArray voiceData;
    QByteArray initialVoiceData;
    QByteArray initialMultiData;
    QByteArray initialArpeggioData;
    // The key of each row of the two lists, in row order.
    QList<unsigned int> categoryKeys;
    QList<unsigned int> bankKeys;

public slots:
    // Targets a part and a switch (0-4), takes the snapshot and rebuilds the shown list.
    void setPartSF(int part, int sf);
    void decideClose() override;
    void cancelClose() override;

protected slots:
    void programChange(int index) override;
    void refreshList() override;
    void acquiredList();
    // The selected arpeggio switch changed: a shown panel closes keeping its picks.
    void updateSF();

protected:
    int triedPart() const override { return part; }
    void createCategoryList() override;
    void createBankList() override;

private:
    // The category and sub-category names of a catalogue text (NoCategory without a code); a failed lookup
    // leaves an empty text.
    void categoryNames(const QString& text, QString* name, QString* category, QString* subCategory) const;
    int currentKey() const;
};

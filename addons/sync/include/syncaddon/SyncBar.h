#pragma once
// SyncBar: the progress bar of the add-on's transfers (571 x 35). It fills from the left in the colour of its
// type, shows the running action ("Sending", "Receiving" or "Synchronizing") and the item being transferred
// as a text over the empty outline, the Complete frame of its caption strip at 100 %, and an alert image in
// place of everything when the transfer fails (errors 1 to 6; 0 clears the alert). A transfer refused because
// another one holds the link (error 7) shows the empty outline with a text that says so; an error above 7
// changes nothing.
//
// The front image and the text are chosen from the level (0 nothing done, 1 in progress, 2 complete), the
// percent and the error; the fill is painted by the bar under them. Every change that the user must see at
// once repaints the bar synchronously. GUI thread only; the bar owns its strip and its alert images.

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

#include "r7q/BulkTypes.h"
#include "ui_syncBar.h"

class QPaintEvent;

class SyncBar : public QWidget, public Ui::syncBar
{
    Q_OBJECT
    // Read by the tests that only see the bar through Qt (the add-on's own build of the class).
    Q_PROPERTY(int percent READ percent)
    Q_PROPERTY(int error READ error)
    Q_PROPERTY(int frameIndex READ frameIndex)
    Q_PROPERTY(QString shownText READ shownText)

public:
    enum Type
    {
        TypeBulk = 0,
        TypeSync = 1
    };

    static const QColor kSyncBarColor;
    static const QColor kBulkBarColor;
    static const QColor kSyncTextColor;
    static const QColor kBulkTextColor;

    SyncBar(QWidget* parent, Type type);
    ~SyncBar() override;

    // A bulk bar switches between sending and receiving: strip and message change, the colours stay.
    void setDirection(bool isTransmit);
    // The item shown after the message; an empty text shows the message alone.
    void setAdditionalMessage(const QString& text);
    // Recomputes the front image and the text from level, percent and error.
    void updateFront();

    int level() const { return m_level; }
    int percent() const { return m_percent; }
    int error() const { return m_error; }
    int shownError() const { return m_shownError; }
    int frameIndex() const { return m_frameIndex; }
    const QColor& barColor() const { return *m_barColor; }
    const QString& message() const { return m_message; }
    const QString& additionalMessage() const { return m_additionalMessage; }
    QString shownText() const;
    // The strip frame, or alert image, the front shows now.
    QPixmap frontImage() const;

public slots:
    void setPercent(int percent);
    void setError(Bulk::Error error);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The frame of the level: the empty outline while in progress (under the text), else the level itself.
    static int frameOfLevel(int level) { return level == 1 ? 0 : level; }
    void showStripFrame(int index);

    int m_level = 3;
    int m_percent = 0;
    int m_error = Bulk::kNoError;
    int m_shownError = Bulk::kNoError;
    int m_frameIndex = -1;
    const QColor* m_barColor;
    std::unique_ptr<QPixmap> m_strip;
    QMap<int, QPixmap> m_alerts;
    QString m_message;
    QString m_additionalMessage;
};

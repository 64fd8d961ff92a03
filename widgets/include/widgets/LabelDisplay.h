#pragma once

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include "memapi/MemProxy.h"
#include "utilities/EditFields.h"
#include "widgets/Binding.h"
#include "widgets/DoubleBuffer.h"
#include "widgets/widgets_export.h"

class QEnterEvent;
class QMouseEvent;
class QPainter;

// The value label: the display text of one parameter (a table text or a number with its unit, as the memory
// API formats it) on a skinned ground, a row of a one-column strip (the last row while disabled), a picture
// or a colour. It can show a temporary alternative text that gives way to the normal text 700 ms after the
// alternative display ends, split its text over several lines (lineSpace not 0: at "{", "}", carriage
// returns and line feeds), and shorten it with a trim label (blanks at its end are not seen: a name padded
// with them to its length is whole without them).
//
// An editable label opens a number field on a double click; the typed number is only emitted
// (valueChanged(double)): the page that owns the label decides whether to write it. An editable label writes
// its parameter only for a reset, a paste or an alternative reset, or when its value differs from the
// model's; a refresh never writes.
//
// GUI thread only; process re-posts itself from other threads.
class WIDGETS_EXPORT CLabelDisplay : public NS_Widgets::TDoubleBuffered<QLabel>,
                                     public NS_Widgets::TWidgetProxy
{
    Q_OBJECT
    Q_PROPERTY(QColor focusColor READ focusColor WRITE setFocusColor)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setcombinedImage)
    Q_PROPERTY(bool inverseColorOnFocus READ inverseColorOnFocus WRITE setInverseColorOnFocus)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(QString editFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool greyOnDisable READ greyOnDisable WRITE setGreyOnDisable)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor)
    Q_PROPERTY(QPixmap bgPixmap READ bgPixmap WRITE setBgPixmap)
    Q_PROPERTY(int lineSpace READ lineSpace WRITE setLineSpace)
    Q_PROPERTY(bool trim READ trim WRITE setTrim)
    Q_PROPERTY(QString trimLabel READ trimLabel WRITE setTrimLabel)
    Q_PROPERTY(int tableId READ tableId WRITE setTableId)
    Q_PROPERTY(QString undoNamedAddressList READ undoNamedAddressList WRITE setUndoNamedAddressList)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)

public:
    CLabelDisplay(QWidget* parent = nullptr, const char* name = nullptr);
    ~CLabelDisplay() override;

    // The double buffer.
    // Draws the ground and the shown text (nothing while the number field is open).
    virtual void repaintScreenPrimitive(QPainter& painter);
    // Marks the buffer out of date.

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Sets the font, marks the buffer out of date and updates.
    void setFont(const QFont& font);

    QColor focusColor() const { return QColor(); }
    int nSubImages() const { return m_nSubImages; }
    QPixmap combinedImage() const { return m_combinedImage; }
    bool inverseColorOnFocus() const { return m_inverseColorOnFocus; }
    bool editable() const { return m_editable; }
    QString editFormat() const { return m_editFormat; }
    bool greyOnDisable() const { return m_greyOnDisable; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor foregroundColor() const { return m_foregroundColor; }
    QPixmap bgPixmap() const { return m_bgPixmap; }
    int lineSpace() const { return m_lineSpace; }
    bool trim() const { return m_trim; }
    QString trimLabel() const { return m_trimLabel; }
    int tableId() const { return m_tableId; }
    QString undoNamedAddressList() const { return m_companions.text(); }
    void setLineSpace(int space) { m_lineSpace = space; }
    void setTrim(bool trim) { m_trim = trim; }
    void setTrimLabel(const QString& label) { m_trimLabel = label; }
    void setTableId(int id) { m_tableId = id; }
    void setUndoNamedAddressList(const QString& text);

    // The text drawn now, the normal and the alternative text, and the depth of alternative displays.
    QString shownText() const { return m_shownText; }
    QString normalText() const { return m_normalText; }
    QString alternativeText() const { return m_alternativeText; }
    int alternativeDepth() const { return m_altDepth; }
    bool isEditing() const { return m_editing; }
    NS_Utilities::CNumEdit* numberEditor() const { return m_numEdit; }

public slots:
    int process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    void setNamedAddress(const QString& address) override { TMemProxy::setNamedAddress(address); }
    void setUndoEnable(bool enable) override { TMemProxy::setUndoEnable(enable); }
    void setNumDefaultKind(int kind) override { TMemProxy::setNumDefaultKind(kind); }
    // Into the alternative text during an alternative display, else into the normal text; the same text
    // again changes nothing.
    virtual void setText(const QString& text);
    // The text without its last two characters (its unit).
    virtual void setTextNoUnit(const QString& text);
    void setEditable(bool editable);
    void setEditFormat(const QString& format);
    void setnSubImages(int rows);
    void altDisplayBegin();
    // The alternative display ends 700 ms later.
    void altDisplayEnd();
    void handle_altDisplayEnd();
    void setFocusColor(const QColor& colour);
    void setcombinedImage(const QPixmap& strip);
    void setInverseColorOnFocus(bool inverse);
    void setGreyOnDisable(bool grey);
    // The number typed: the field closes and the number is emitted, not written.
    void acceptNum(double value);
    void abortNum();
    void setBackgroundColor(const QColor& colour);
    void setForegroundColor(const QColor& colour);
    void setBgPixmap(const QPixmap& picture);

signals:
    void valueChanged(double value);
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int m_altDepth = 0;
    QString m_normalText;
    QString m_alternativeText;
    bool m_textSet = false;
    QPixmap m_combinedImage;
    int m_nSubImages = 1;
    bool m_inverseColorOnFocus = false;
    bool m_editable = false;
    bool m_editing = false;
    QPointer<NS_Utilities::CNumEdit> m_numEdit;
    QString m_editFormat;
    bool m_greyOnDisable = false;
    QColor m_backgroundColor;
    QColor m_foregroundColor;
    QString m_shownText;
    QPixmap m_bgPixmap;
    int m_tableId = 0;
    int m_lineSpace = 0;
    bool m_trim = false;
    QString m_trimLabel = QStringLiteral("...");
    NS_Widgets::TUndoCompanions m_companions;
};

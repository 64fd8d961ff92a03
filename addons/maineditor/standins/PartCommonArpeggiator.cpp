/*
 * Builds a page with a row of five arpeggio switches that share one event filter. The constructor
 * makes the filter and the buttons; initialize binds the memory API before it clicks the first
 * switch.
 */
#include "standins/PartCommonArpeggiator.h"

#include "maineditor/EventFilters.h"
#include "widgets/RadioButton.h"

PartCommonArpeggiator::PartCommonArpeggiator(MainEditorPageHost* mainEditor) : CPartEditor(mainEditor)
{
    setObjectName(QStringLiteral("PartCommonArpeggiator"));
    resize(608, 540);
    // The page host is cast across to its widget side; the filter's target is null if the host is
    // no widget.
    m_filter = new CEditCopyableEventFilter(dynamic_cast<QWidget*>(mainEditor), this);
    for (int index = 0; index < 5; ++index)
    {
        const QByteArray name = "arpeggioSwitch" + QByteArray::number(index + 1);
        auto* button = new CRadioButton(this, name.constData());
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QStringLiteral("ARP %1").arg(index + 1));
        button->setGeometry(20 + 70 * index, 20, 64, 20);
        m_switches.append(button);
    }
}

PartCommonArpeggiator::~PartCommonArpeggiator()
{
    // Deleting the filter also takes it off the buttons and out of this page's children, so Qt
    // does not delete it a second time.
    delete m_filter;
}

void PartCommonArpeggiator::initialize(R7QIMemAPI* api)
{
    CPartEditor::initialize(api);
    m_switches.first()->click();
    for (CRadioButton* button : m_switches)
        button->installEventFilter(m_filter);
}

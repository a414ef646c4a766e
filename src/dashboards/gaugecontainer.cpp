#include "gaugecontainer.h"
#include "ui_gaugecontainer.h"

#include "basicgauge.h"
#include "gaugecontainerdata.h"
#include "gaugewidget.h"
#include "textvaluewidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QThread>

GaugeContainer::GaugeContainer(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::GaugeContainer)
    , logger(KelvoLog::get("gauges"))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Each view scrolls where the window is smaller than its dials or lines
    // need to be read; in a window large enough it fills the window as
    // before.
    m_gaugeScroll = scrolling(ui->gaugeWidget, QStringLiteral("gaugeScroll"));
    m_textScroll = scrolling(ui->textWidget, QStringLiteral("textScroll"));
    m_textScroll->hide();
    ui->gaugeWidget->installEventFilter(this);

    connect(&m_animationTimer, &QTimer::timeout, this, &GaugeContainer::animate);
    m_animationTimer.start(1000 / m_frameRate);

    m_data = new GaugeContainerData(nullptr);
    m_thread = new QThread(nullptr);
    m_thread->setObjectName(QStringLiteral("gaugeDataThread"));
    connect(this, &GaugeContainer::jobFinished, m_data, &GaugeContainerData::onJobFinished);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_data->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

GaugeContainer::~GaugeContainer()
{
    LOG4CPLUS_DEBUG(logger, "~GaugeContainer");
    m_animationTimer.stop();
    // Cut first: the worker, ending in its own thread, then has no link back
    // to this screen to undo while the screen goes.
    disconnect(this, nullptr, m_data, nullptr);
    // The worker goes in its own thread as the thread's loop ends; the
    // thread object then deletes itself.
    m_data->deleteLater();
    m_thread->quit();
    m_thread->wait();
    m_data = nullptr;
    disconnect(this, nullptr, this, nullptr);
    delete ui;
}

QScrollArea *GaugeContainer::scrolling(QWidget *view, const QString &name)
{
    auto *area = new QScrollArea(this);
    area->setObjectName(name);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Space, Enter, "+" and "-" stay the screen's; a click on the dials
    // reaches the screen as before.
    area->setFocusPolicy(Qt::NoFocus);
    ui->verticalLayout->replaceWidget(view, area);
    area->setWidget(view);
    return area;
}

bool GaugeContainer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->gaugeWidget && event->type() == QEvent::LayoutRequest)
        evenDials();
    return QWidget::eventFilter(watched, event);
}

void GaugeContainer::evenDials()
{
    // Every dial as large as the one whose digits need the most room: a
    // screen that scrolls keeps an even grid.
    int side = 0;
    for (GaugeWidget *gauge : qAsConst(m_gauges))
        side = qMax(side, gauge->gauge()->minimumSizeHint().width());
    for (GaugeWidget *gauge : qAsConst(m_gauges))
        gauge->gauge()->setMinimumSize(side, side);
}

void GaugeContainer::setColumns(int n)
{
    m_columns = n < 0 ? 1 : n;
}

void GaugeContainer::addGauge(const CJobResultPair &pair, const GaugeDef &def, bool autoScale,
                              const GaugeLookFor &lookFor)
{
    auto *gauge = new GaugeWidget(this);
    gauge->setResultPair(pair);
    gauge->setGaugeDef(def);
    gauge->setAutoScale(autoScale);
    ui->gridGauge->addWidget(gauge, m_nextRow, m_nextColumn);
    ++m_nextColumn;
    if (m_nextColumn > m_columns - 1) {
        ++m_nextRow;
        m_nextColumn = 0;
    }

    auto *text = new TextValueWidget(this);
    text->setResultPair(pair);
    text->setGaugeDef(def);
    ui->gridText->addWidget(text, ui->gridText->count(), 0);

    gauge->setFocusPolicy(Qt::StrongFocus);

    const QString key = GaugeContainerData::resultKey(pair);
    m_gaugeTable[key].append(gauge);
    m_textTable[key].append(text);
    m_gauges.append(gauge);
    m_texts.append(text);
    if (!m_kinds.contains(key))
        m_kinds.insert(key, ResultKind(pair.result));
    if (lookFor) {
        m_lookFor.insert(gauge, lookFor);
        m_lookFor.insert(text, lookFor);
        // Values of another kind may have come before this dial.
        const ResultKind shown(pair.result);
        if (m_kinds.value(key) != shown) {
            const GaugeLook look = lookFor(m_kinds.value(key));
            gauge->showAs(look.def, look.autoScale);
            text->setGaugeDef(look.def);
        }
    }
}

void GaugeContainer::showKind(const QString &key, const ResultKind &kind)
{
    m_kinds.insert(key, kind);
    LOG4CPLUS_DEBUG_FMT(logger, "%s now comes as %s [%s]", KELVO_QS(key), kind.name.c_str(), kind.unit.c_str());
    for (GaugeWidget *gauge : m_gaugeTable.value(key)) {
        const GaugeLookFor lookFor = m_lookFor.value(gauge);
        if (!lookFor)
            continue;
        const GaugeLook look = lookFor(kind);
        gauge->showAs(look.def, look.autoScale);
    }
    for (TextValueWidget *text : m_textTable.value(key)) {
        const GaugeLookFor lookFor = m_lookFor.value(text);
        if (lookFor)
            text->setGaugeDef(lookFor(kind).def);
    }
}

void GaugeContainer::onJobFinished(CJob argJob, int result)
{
    emit jobFinished(argJob, result);
}

void GaugeContainer::animate()
{
    for (auto it = m_gaugeTable.cbegin(); it != m_gaugeTable.cend(); ++it) {
        // A dial whose result has not come shows no reading.
        double v = 0.0;
        ResultKind kind;
        if (!m_data->value(it.key(), &v, &kind))
            continue;
        // Values of another kind than the last ones: the dials take the
        // look for it before they show one of them.
        if (!m_kinds.value(it.key()).takes(kind))
            showKind(it.key(), kind);
        for (GaugeWidget *gauge : it.value()) {
            gauge->setValue(v);
            gauge->refresh();
        }
        // The result's text lines take the same value in the same frame:
        // read again, a value come in between would reach them and not
        // the dials.
        for (TextValueWidget *text : m_textTable.value(it.key())) {
            text->setValue(v);
            text->refresh();
        }
    }
}

void GaugeContainer::switchViews()
{
    if (m_showingGauges) {
        m_gaugeScroll->hide();
        m_textScroll->show();
    } else {
        m_textScroll->hide();
        m_gaugeScroll->show();
    }
    m_showingGauges = !m_showingGauges;
    // The layout gives the view that comes back the room the other one had.
    // Sizing the views to their hints instead would shrink the dials to
    // their minimum in the corner until the window is resized.
    layout()->activate();
}

void GaugeContainer::setFrameRate(int rate)
{
    // 100 frames a second at most: beyond that the interval would reach 0
    // and the timer would keep the GUI thread busy.
    m_frameRate = qBound(1, rate, int(MaxFrameRate));
    m_animationTimer.start(1000 / m_frameRate);
    LOG4CPLUS_DEBUG_FMT(logger, "gauge frame rate %d, %d ms", m_frameRate, 1000 / m_frameRate);
}

void GaugeContainer::mousePressEvent(QMouseEvent *event)
{
    switchViews();
    event->accept();
}

void GaugeContainer::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Enter:
        switchViews();
        break;
    case Qt::Key_Plus:
        setFrameRate(m_frameRate + FrameRateStep);
        break;
    case Qt::Key_Minus:
        setFrameRate(m_frameRate - FrameRateStep);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

/*
 * Shows a wrapping title above a BasicGauge on a black, margin-free vertical layout. The widget
 * keeps its own copy of the definition. Auto-scale widens that copy's min and max as values
 * arrive, so gaugeDef() returns the widened range. showAs() is the call that both swaps the
 * definition and redraws the scale.
 */
#include "gaugewidget.h"

#include "basicgauge.h"
#include "mylabel.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

GaugeWidget::GaugeWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("GaugeWidget"));
    resize(371, 218);
    setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 0);"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_title = new MyLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_title->setWordWrap(true);
    m_title->setMinPointSize(12);
    m_gauge = new BasicGauge(this);
    m_gauge->setObjectName(QStringLiteral("gauge"));
    layout->addWidget(m_title);
    layout->addWidget(m_gauge);
}

void GaugeWidget::setGaugeDef(const GaugeDef &def)
{
    m_def = def;
    m_gauge->setGaugeDef(def);
    m_title->setText(def.title);
    // A definition without a valid title colour falls back to white.
    m_title->setColor(def.titleColor.isValid() ? def.titleColor : QColor(Qt::white));
}

void GaugeWidget::setValue(double value)
{
    // Example: factor 0.1, value 1500, scale 0 to 100: shown is 150, so max becomes 150 and min
    // stays 0.
    if (m_autoScale) {
        // The scale shows converted values: compare those. Only a limit
        // that moves costs a new background.
        const double shown = m_def.conversionFactor * value;
        // NaN and infinite values are skipped, so the limits never become non-finite.
        if (std::isfinite(shown)) {
            const double oldMax = m_gauge->scaleMax();
            const double oldMin = m_gauge->scaleMin();
            bool moved = false;
            if (shown > oldMax) {
                m_def.max = shown;
                moved = true;
            }
            if (shown < oldMin) {
                m_def.min = shown;
                moved = true;
            }
            if (moved) {
                // The widened definition goes to the gauge before the redraw, so the new
                // background uses the new limits.
                m_gauge->setGaugeDef(m_def);
                redrawScale();
            }
        }
    }
    m_gauge->setValue(value);
}

void GaugeWidget::showAs(const GaugeDef &def, bool autoScale)
{
    setGaugeDef(def);
    m_autoScale = autoScale;
    redrawScale();
}

void GaugeWidget::redrawScale()
{
    // The force flag is set first, so that the following resizeDone() call sees it.
    m_gauge->setForceRedraw(true);
    m_gauge->resizeDone();
}

void GaugeWidget::refresh()
{
    m_gauge->update();
}

void GaugeWidget::mousePressEvent(QMouseEvent *event)
{
    emit clicked(this);
    event->ignore();
}

#include "textvaluewidget.h"

#include "basicgauge.h"
#include "mylabel.h"

#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {
// Right, centred horizontally and vertically: the flags the lines always had.
const Qt::Alignment valueAlignment = Qt::Alignment(134);

MyLabel *makeLabel(QWidget *parent, const char *name, const char *text, const char *family, int maxPoints)
{
    auto *label = new MyLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setText(QLatin1String(text));
    QFont f = label->font();
    f.setFamily(QLatin1String(family));
    label->setFont(f);
    label->setMaxPointSize(maxPoints);
    label->setUnderline(true);
    return label;
}
} // namespace

TextValueWidget::TextValueWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TextValueWidget"));
    resize(400, 300);
    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout();
    grid->setSpacing(0);
    outer->addLayout(grid);

    m_title = makeLabel(this, "title", "Text", "Courier New", 32);
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_title->setWordWrap(true);
    m_valueLabel = makeLabel(this, "value", "", "Courier New", 32);
    // No reading yet: the line shows no figure until a value comes.
    m_valueText = BasicGauge::noValueText();
    m_valueLabel->setText(m_valueText);
    m_valueLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_valueLabel->setAlignment(valueAlignment);
    m_valueLabel->setFitWidth(true);
    m_valueLabel->installEventFilter(this);
    m_unit = makeLabel(this, "unit", "unit", "Arial Narrow", 16);
    m_unit->setMinimumWidth(100);
    // A plain label's policy: with the label's own (width ignored) the grid
    // would leave the unit no column and push it past the right edge.
    m_unit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_unit->setAlignment(valueAlignment);
    grid->addWidget(m_title, 0, 0);
    grid->addWidget(m_valueLabel, 0, 1);
    grid->addWidget(m_unit, 0, 2);
}

void TextValueWidget::setGaugeDef(const GaugeDef &def)
{
    m_def = def;
    m_title->setText(def.title);
    m_unit->setText(def.unit);
    const QColor colour = def.titleColor.isValid() ? def.titleColor : QColor(Qt::white);
    m_title->setColor(colour);
    m_valueLabel->setColor(colour);
    m_useDecimals = def.decimals != -1;
}

void TextValueWidget::setValue(double value)
{
    m_value = m_def.conversionFactor * value;
    m_valueText = BasicGauge::formatValue(m_value, m_useDecimals, m_def.decimals);
}

void TextValueWidget::refresh()
{
    const QString text = readableText();
    if (m_valueLabel->text() != text)
        m_valueLabel->showText(text);
}

bool TextValueWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The digits for the new width are chosen before the label fits its
    // font to them: fitted to the old ones, the font would stay smaller
    // than the new width needs until the next resize.
    if (watched == m_valueLabel && event->type() == QEvent::Resize)
        m_valueLabel->setText(readableText());
    return QWidget::eventFilter(watched, event);
}

QString TextValueWidget::readableText()
{
    if (m_valueText == m_readableFor && m_valueLabel->width() == m_readableWidth)
        return m_readable;
    // A number shrunk below the lines' smallest font no longer reads: the
    // digits after the point go first, as on the dial.
    const QFontMetrics &metrics = smallestMetrics();
    const QMargins margins = m_valueLabel->contentsMargins();
    const int frame = margins.left() + margins.right() + 2 * m_valueLabel->margin();
    if (m_valueText != BasicGauge::noValueText()) {
        // Room for the widest whole digits shown: where the screen is too
        // narrow for them, it scrolls. Whole digits that cannot be wider
        // than the room there is, or that asked for it last, are not
        // measured again.
        const QString digits = BasicGauge::wholeDigits(m_valueText);
        if (digits != m_roomFor && digits.size() * m_smallestMaxWidth + frame + 1 > m_valueLabel->minimumWidth()) {
            m_roomFor = digits;
            const int whole = metrics.horizontalAdvance(digits) + frame + 1;
            if (whole > m_valueLabel->minimumWidth())
                m_valueLabel->setMinimumWidth(whole);
        }
    }
    const int room = m_valueLabel->width() - frame;
    QString text = m_valueText;
    // No text is wider than its characters at their widest.
    if (text.size() * m_smallestMaxWidth > room && metrics.horizontalAdvance(text) > room) {
        for (const QString &fewer : BasicGauge::fewerDigitTexts(m_valueText, m_value, m_useDecimals, m_def.decimals)) {
            text = fewer;
            if (metrics.horizontalAdvance(fewer) <= room)
                break;
        }
    }
    m_readableFor = m_valueText;
    m_readableWidth = m_valueLabel->width();
    m_readable = text;
    return text;
}

const QFontMetrics &TextValueWidget::smallestMetrics()
{
    QFont font = m_valueLabel->font();
    font.setPointSize(m_valueLabel->minPointSize());
    if (!(font == m_smallestFont)) {
        m_smallestFont = font;
        m_smallestMetrics = QFontMetrics(font);
        m_smallestMaxWidth = m_smallestMetrics.maxWidth();
    }
    return m_smallestMetrics;
}

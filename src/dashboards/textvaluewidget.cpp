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
    // The title gets what the number leaves of the line: it asks for no
    // width of its own, or the grid would take the room it lacks from both.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->setWordWrap(true);
    m_title->installEventFilter(this);
    m_valueLabel = makeLabel(this, "value", "", "Courier New", 32);
    // No reading yet: the line shows no figure until a value comes.
    m_valueText = BasicGauge::noValueText();
    m_valueLabel->setText(m_valueText);
    m_valueLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_valueLabel->setAlignment(valueAlignment);
    m_valueLabel->setFitWidth(true);
    m_valueLabel->installEventFilter(this);
    m_unit = makeLabel(this, "unit", "unit", "Arial Narrow", 16);
    m_unit->setMinimumWidth(100);
    // A plain label's policy: with the label's own (width ignored) the grid
    // would leave the unit no column and push it past the right edge.
    m_unit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_unit->setAlignment(valueAlignment);
    m_unit->installEventFilter(this);
    grid->addWidget(m_title, 0, 0);
    grid->addWidget(m_valueLabel, 0, 1);
    grid->addWidget(m_unit, 0, 2);
    grid->setColumnStretch(0, 1);
    m_widest = m_valueText;
    arrange();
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
    // Figures of another result ask for their own room.
    m_widest = m_valueText;
    m_widestWidth = fullMetrics().horizontalAdvance(m_widest);
    arrange();
}

void TextValueWidget::setValue(double value)
{
    m_value = m_def.conversionFactor * value;
    m_valueText = BasicGauge::formatValue(m_value, m_useDecimals, m_def.decimals);
}

void TextValueWidget::refresh()
{
    noteWidth(m_valueText);
    const QString text = readableText();
    if (m_valueLabel->text() != text)
        m_valueLabel->showText(text);
}

bool TextValueWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The digits for the new width are chosen before the label fits its
    // font to them: fitted to the old ones, the font would stay smaller
    // than the new width needs until the next resize.
    if (watched == m_valueLabel && event->type() == QEvent::Resize) {
        arrange();
        m_valueLabel->setText(readableText());
    }
    // The labels' fonts follow their height: the space between them and the
    // room the number asks for follow their fonts.
    if (event->type() == QEvent::FontChange && (watched == m_title || watched == m_unit || watched == m_valueLabel))
        arrange();
    return QWidget::eventFilter(watched, event);
}

void TextValueWidget::arrange()
{
    const QFontMetrics titleMetrics(m_title->font());
    const int gap = qMax(4, titleMetrics.horizontalAdvance(QLatin1Char(' ')));
    m_title->setContentsMargins(0, 0, gap, 0);
    m_unit->setContentsMargins(qMax(4, QFontMetrics(m_unit->font()).horizontalAdvance(QLatin1Char(' '))), 0, 0, 0);
    const QString title = m_title->text().simplified();
    const QString least = title.size() > TitleLeast ? title.left(TitleLeast) + QChar(0x2026) : title;
    m_title->setMinimumWidth(titleMetrics.horizontalAdvance(least) + gap + 1);
    const QMargins margins = m_valueLabel->contentsMargins();
    const int frame = margins.left() + margins.right() + 2 * m_valueLabel->margin();
    fullMetrics();
    m_valueLabel->setPreferredWidth(m_widestWidth + frame + 1);
}

void TextValueWidget::noteWidth(const QString &text)
{
    // No text is wider than its characters at their widest (the metrics
    // are those of the label's height, taken again as it changes).
    if (text.size() * m_fullMaxWidth <= m_widestWidth)
        return;
    const int width = fullMetrics().horizontalAdvance(text);
    if (width <= m_widestWidth)
        return;
    m_widest = text;
    m_widestWidth = width;
    arrange();
    // The number gets its room before its font is fitted to the label:
    // fitted to the old room, it would stay smaller until the next resize.
    if (layout())
        layout()->activate();
}

const QFontMetrics &TextValueWidget::fullMetrics()
{
    QFont font = m_valueLabel->font();
    // The label's height is the line's once laid out.
    font.setPointSize(m_valueLabel->fittedPointSize(m_valueLabel->height()));
    if (!(font == m_fullFont)) {
        m_fullFont = font;
        m_fullMetrics = QFontMetrics(font);
        m_fullMaxWidth = m_fullMetrics.maxWidth();
        m_widestWidth = m_fullMetrics.horizontalAdvance(m_widest);
    }
    return m_fullMetrics;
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

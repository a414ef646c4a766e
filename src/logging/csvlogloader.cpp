/*
 * Runs the one-pass load. The reader checks the file and fills the parser, and its row offsets
 * bound the data bytes that are streamed. Each line is split with the parser's separator. Each
 * number cell in a column without byte data goes to the sink, stamped with the row's time
 * unwrapped across midnight. Once the file opens, begin() is called once, before any cell, even
 * when no row is usable. Skipped rows are counted by cause and turned into messages after the
 * pass.
 */
#include "csvlogloader.h"
#include "csvtext.h"

#include <QFile>
#include <vector>

bool CSVLogLoader::load(const QString &fileName, Sink &sink)
{
    m_error.clear();
    m_messages.clear();
    m_startTime = 0;
    // On failure the sink is never called, and the reader's error becomes errorString().
    if (!m_reader.load(fileName, m_parser)) {
        m_error = m_reader.errorString();
        return false;
    }
    m_messages << m_parser.warnings() << m_reader.warnings();

    const QList<JobInfo> columns = m_parser.resultOrder();
    const int columnCount = columns.size();
    // Byte data has no number to plot: its slots get no cells.
    std::vector<int> columnField;
    // columnSlot maps the k-th number column back to its slot in resultOrder, so slots skip byte
    // data without shifting: columns [number, bytes, number] give columnField [c0, c2] and
    // columnSlot [0, 2].
    std::vector<int> columnSlot;
    for (int s = 0; s < columnCount; ++s) {
        if (columns[s].isByteData())
            continue;
        columnField.push_back(columns[s].column);
        columnSlot.push_back(s);
    }
    const size_t numberColumns = columnField.size();
    const int fields = m_parser.fieldCount();
    const QByteArray separator = m_parser.separator().toLatin1();
    const char sep = separator.isEmpty() ? ';' : separator.at(0);
    // lines is the row index of the last offset read, the row bound given to begin(), and at zero
    // the cause of "empty log".
    const qint64 lines = m_reader.rowCount() - 1;

    QMap<int, qint64> skippedByWidth;
    qint64 overlong = 0;
    qint64 withNul = 0;
    bool begun = false;
    CSVDayUnwrap days;
    std::vector<CSVText::Field> cells;
    cells.reserve(size_t(fields) + 1);

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot open \"%1\": %2").arg(fileName, file.errorString());
        return false;
    }
    const bool read = CSVText::forEachLine(
        file, m_reader.rowOffset(0), m_reader.rowOffset(int(lines)), [&](const char *b, const char *e, bool whole) {
            if (!whole) {
                ++overlong;
                return true;
            }
            const int n = CSVText::splitRow(b, e, sep, cells);
            if (n < 0) {
                ++withNul;
                return true;
            }
            // Counts are kept per width in a sorted map, so the width messages come out in
            // ascending field count.
            if (n != fields) {
                ++skippedByWidth[n];
                return true;
            }
            bool timeOfDay = false;
            const qint64 raw = CSVText::readTime(cells[0].begin, cells[0].end, timeOfDay);
            // The first usable row fixes the start. A raw time under a day (a time of day, or a
            // small count) gives 0: "08:00:00" reads 28800000 < 86400000, so the start is 0. A
            // larger count such as 100000000 becomes the start itself.
            if (!begun) {
                m_startTime = raw < CSVText::DayMs ? 0 : raw;
                sink.begin(columns, lines, m_startTime);
                begun = true;
            }
            const qint64 time = days.apply(raw, timeOfDay);
            for (size_t k = 0; k < numberColumns; ++k) {
                const CSVText::Field &f = cells[size_t(columnField[k])];
                double value;
                // Only Number cells reach the sink. Empty and text cells leave that column without
                // a point for this row.
                if (CSVText::readNumber(f.begin, f.end, value) == CSVText::Number)
                    sink.cell(columnSlot[k], time, value);
            }
            return true;
        });
    // With no usable row, the sink is still started, with zero rows.
    if (!begun)
        sink.begin(columns, 0, 0);
    // A read error keeps what was already handed over and still returns true.
    if (!read)
        m_messages << QStringLiteral("read error: %1").arg(file.errorString());
    for (auto it = skippedByWidth.cbegin(); it != skippedByWidth.cend(); ++it)
        m_messages << QStringLiteral("%1 rows skipped: %2 fields, header names %3").arg(it.value()).arg(it.key()).arg(fields);
    if (withNul > 0)
        m_messages << QStringLiteral("%1 rows skipped: NUL bytes").arg(withNul);
    if (overlong > 0)
        m_messages << QStringLiteral("%1 rows skipped: longer than %2 MiB").arg(overlong).arg(CSVText::MaxLineBytes >> 20);
    if (lines == 0)
        m_messages << QStringLiteral("empty log");
    return true;
}

/*
 * Simulates a diagnostic adapter with an ECU behind it on the master side of a PtyDevice. A worker
 * thread started by start() reads incoming bytes. It frames a request as soon as the pending bytes
 * begin with a scripted request, or otherwise after quietGapMs of silence. It then records the
 * frame with its time since start, picks that request's next answer (or the fallback) and plays
 * back the echo and the reply chunks with their delays. EcuAnswer's chained setters shape the
 * chunks and the echo before an answer is scripted. The mutex guards the entries, the fallback and
 * the seen lists, which the test thread and the worker share.
 */
#include "scriptedecu.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>

EcuAnswer EcuAnswer::reply(const QByteArray &replyBytes)
{
    EcuAnswer a;
    if (!replyBytes.isEmpty())
        a.chunks.append(EcuChunk{0, replyBytes});
    return a;
}

EcuAnswer EcuAnswer::silence()
{
    return EcuAnswer();
}

EcuAnswer &EcuAnswer::echo(Echo mode, int splitDelay)
{
    echoMode = mode;
    splitDelayMs = splitDelay;
    return *this;
}

EcuAnswer &EcuAnswer::after(int delayMs)
{
    firstDelayMs = delayMs;
    return *this;
}

// Only the first chunk is treated as the reply; later chunks from thenJunk are set aside and
// appended unchanged after the pieces. n is clamped to between 1 and the reply size. For example,
// a 7-byte reply with n = 3 gives base 2 and pieces of 2, 2 and 3 bytes, the first with no delay
// and the others gapMs after the one before. An empty reply yields one empty chunk.
EcuAnswer &EcuAnswer::inChunks(int n, int gapMs)
{
    QByteArray all;
    QList<EcuChunk> junk;
    for (int i = 0; i < chunks.size(); ++i) {
        if (i == 0)
            all = chunks[i].bytes;
        else
            junk.append(chunks[i]);
    }
    chunks.clear();
    if (n < 1)
        n = 1;
    if (n > all.size())
        n = qMax(1, all.size());
    const int base = all.size() / n;
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        // The last piece takes the remainder of the integer division.
        const int len = (i == n - 1) ? all.size() - pos : base;
        chunks.append(EcuChunk{i == 0 ? 0 : gapMs, all.mid(pos, len)});
        pos += len;
    }
    chunks.append(junk);
    return *this;
}

EcuAnswer &EcuAnswer::wrongCheckByte()
{
    // Inverts the last byte of the last non-empty chunk, so after thenJunk it is the junk's last
    // byte that changes. With no bytes at all, nothing changes.
    for (int i = chunks.size() - 1; i >= 0; --i) {
        if (!chunks[i].bytes.isEmpty()) {
            QByteArray &b = chunks[i].bytes;
            b[b.size() - 1] = char(~quint8(b.at(b.size() - 1)));
            break;
        }
    }
    return *this;
}

EcuAnswer &EcuAnswer::thenJunk(const QByteArray &junk, int delayMs)
{
    chunks.append(EcuChunk{delayMs, junk});
    return *this;
}

EcuAnswer &EcuAnswer::withEchoInFirstChunk()
{
    joinEcho = true;
    return *this;
}

ScriptedEcu::ScriptedEcu(PtyDevice &device, Check c)
    : dev(device)
    , check(c)
{
}

ScriptedEcu::~ScriptedEcu()
{
    stop();
}

QByteArray ScriptedEcu::hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

quint8 ScriptedEcu::xorOf(const QByteArray &bytes)
{
    // Example: 12 05 0B 03 gives 12^05=17, 17^0B=1C, 1C^03=1F, the check byte in the header's
    // example.
    quint8 x = 0;
    for (char c : bytes)
        x ^= quint8(c);
    return x;
}

quint8 ScriptedEcu::sumOf(const QByteArray &bytes)
{
    quint8 s = 0;
    // The quint8 cast keeps the sum modulo 256; 12+05+0B+03 gives 25.
    for (char c : bytes)
        s = quint8(s + quint8(c));
    return s;
}

QByteArray ScriptedEcu::withCheck(const QByteArray &bytes, Check c)
{
    return bytes + char(c == Check::Xor ? xorOf(bytes) : sumOf(bytes));
}

void ScriptedEcu::on(const QByteArray &request, const EcuAnswer &answer)
{
    on(request, QList<EcuAnswer>{answer});
}

void ScriptedEcu::on(const QByteArray &request, const QList<EcuAnswer> &answers)
{
    // The check byte is appended with the check kind current at this call, so a later setCheck
    // does not reframe entries already scripted.
    const QByteArray framed = withCheck(request, check);
    std::lock_guard<std::mutex> lock(mutex);
    for (Entry &e : entries) {
        if (e.request == framed) {
            e.answers = answers;
            // Resetting the counter makes the replacement list start from its first answer.
            e.used = 0;
            return;
        }
    }
    entries.append(Entry{framed, answers, 0});
}

void ScriptedEcu::otherwise(const EcuAnswer &answer)
{
    std::lock_guard<std::mutex> lock(mutex);
    fallback = answer;
}

void ScriptedEcu::start()
{
    // exchange makes a second start() a no-op while the worker runs.
    if (running.exchange(true))
        return;
    startedAt = QDateTime::currentMSecsSinceEpoch();
    worker = std::thread([this] { loop(); });
}

void ScriptedEcu::stop()
{
    // The worker notices the cleared flag at its next check of running, and sleepMs checks it
    // every 5 ms.
    running = false;
    if (worker.joinable())
        worker.join();
}

QList<QByteArray> ScriptedEcu::requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
}

QVector<qint64> ScriptedEcu::requestTimes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return seenAt;
}

bool ScriptedEcu::waitForRequests(int n, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    // Polls every 5 ms and processes no Qt events. A last check after the timeout catches a
    // request framed during the final sleep.
    while (t.elapsed() < timeoutMs) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (seen.size() >= n)
                return true;
        }
        QThread::msleep(5);
    }
    std::lock_guard<std::mutex> lock(mutex);
    return seen.size() >= n;
}

bool ScriptedEcu::sleepMs(int ms)
{
    // Sleeps in small steps so that stop() is never kept waiting long.
    QElapsedTimer t;
    t.start();
    while (running && t.elapsed() < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(5, ms - t.elapsed())));
    // Returns false once stopped, so play() abandons the rest of the answer.
    return running;
}

void ScriptedEcu::loop()
{
    QByteArray pending;
    while (running && dev.isOpen()) {
        // With bytes pending, a wait of quietGapMs without input ends the frame in the else branch
        // below.
        const int wait = pending.isEmpty() ? 20 : quietGapMs;
        if (dev.waitForReadable(wait)) {
            pending += dev.drain();
            // A known request ends its frame at once.
            QByteArray frame;
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (const Entry &e : qAsConst(entries)) {
                    // This is a prefix match, and the first matching entry in scripting order
                    // wins. Bytes after it stay pending for the next frame. Without a match, bytes
                    // accumulate until the line goes quiet.
                    if (pending.startsWith(e.request)) {
                        frame = e.request;
                        break;
                    }
                }
            }
            if (!frame.isEmpty()) {
                pending.remove(0, frame.size());
                handle(frame);
            }
        } else if (!pending.isEmpty()) {
            // Quiet line: whatever came is one (unknown or broken) request.
            const QByteArray frame = pending;
            pending.clear();
            handle(frame);
        }
    }
}

void ScriptedEcu::handle(const QByteArray &frame)
{
    EcuAnswer answer;
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        seen.append(frame);
        seenAt.append(QDateTime::currentMSecsSinceEpoch() - startedAt);
        for (Entry &e : entries) {
            if (e.request == frame) {
                // Clamping the index repeats the last answer: with answers A and B, successive
                // requests get A, B, B, B. An empty list gives index -1, for which value() returns
                // a default EcuAnswer (whole echo, no reply).
                answer = e.answers.value(qMin(e.used, e.answers.size() - 1));
                ++e.used;
                known = true;
                break;
            }
        }
        if (!known) {
            answer = fallback;
            // The default fallback is a default EcuAnswer, which gives the echo only.
            ++bad;
        }
    }
    // Playback runs outside the lock, so the test thread can script or query during long delays.
    play(frame, answer);
}

void ScriptedEcu::play(const QByteArray &frame, const EcuAnswer &a)
{
    QList<EcuChunk> out = a.chunks;
    QByteArray echo = frame;
    switch (a.echoMode) {
    case EcuAnswer::Echo::None:
        echo.clear();
        break;
    case EcuAnswer::Echo::Corrupt:
        if (!echo.isEmpty())
            echo[0] = char(quint8(echo.at(0)) ^ 0x40);
        break;
    default:
        break;
    }
    // The echo joins the first chunk, so it is also delayed by that chunk's delay and by
    // firstDelayMs. With no chunks, it is written separately.
    if (a.joinEcho && !out.isEmpty()) {
        out[0].bytes.prepend(echo);
        echo.clear();
    }
    // A 5-byte echo goes out as 2 and then 3 bytes, splitDelayMs apart. A 1-byte echo is written
    // whole.
    if (a.echoMode == EcuAnswer::Echo::Split && echo.size() > 1) {
        const int half = echo.size() / 2;
        dev.write(echo.left(half));
        if (!sleepMs(a.splitDelayMs))
            return;
        dev.write(echo.mid(half));
    } else if (!echo.isEmpty()) {
        dev.write(echo);
    }
    for (int i = 0; i < out.size(); ++i) {
        // firstDelayMs is added only to the first chunk's own delay.
        const int delay = out[i].delayMs + (i == 0 ? a.firstDelayMs : 0);
        if (delay > 0 && !sleepMs(delay))
            return;
        dev.write(out[i].bytes);
    }
}

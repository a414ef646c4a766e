/*
 * Gathers the bytes of one serial exchange and judges them. setTelegram and setReplyCheck must
 * come before any bytes, since they choose the layout, and clear resets for the next exchange.
 * addData appends to receiveBuffer and calls updateStatus, which runs four checks in order (echo
 * long enough, echo equal to the request, length byte arrived, whole reply arrived), each of which
 * sets the status when it fails. It then cuts the reply out and compares its last byte with the
 * XOR or the sum of the others. buildRequest makes the bytes to send.
 */
#include "ecumsg.h"

#include "kelvolog.h"

EcuMsg::EcuMsg()
    : logger(KelvoLog::get("serial"))
{
}

namespace {
// The header of a KWP2000 reply of the fast serial ECUs: format, target,
// source.
const int kwpHeader = 3;

// The data bytes a KWP2000 format byte gives: physical addressing with a
// length in its low six bits; -1 for any other.
int kwpDataLength(quint8 format)
{
    // 0x83 gives 3, while 0x80 (no length) and 0xC3 (other addressing) give -1.
    if ((format & 0xC0) != 0x80 || (format & 0x3F) == 0)
        return -1;
    return format & 0x3F;
}
} // namespace

void EcuMsg::clear()
{
    receiveBuffer.clear();
    m_status = Incomplete;
    m_expectedCheck = -1;
    m_receivedCheck = -1;
}

void EcuMsg::setTelegram(const QByteArray &telegram)
{
    m_sentTelegram = telegram;
    m_telegramKind = telegram.startsWith(QByteArray("\xB8\x12\xF1", 3)) ? ME72 : MS4x;
}

void EcuMsg::addData(const QByteArray &bytes)
{
    receiveBuffer.append(bytes);
    // Until a whole reply is cut out, message() shows everything received so far.
    m_message = receiveBuffer;
    updateStatus();
}

void EcuMsg::updateStatus()
{
    // The order matters: each check guarantees the bytes the next one reads, such as the length
    // byte that getActualMsgLength indexes.
    if (!checkTelLen(receiveBuffer) || !checkTelStart(receiveBuffer)
        || !canReadMsgLen(receiveBuffer) || !canReadFullMsg(receiveBuffer))
        return;

    m_message = extractMessage(receiveBuffer);
    if (m_message.isEmpty()) {
        // A reply length of 0 leaves no check byte to verify: not a reply.
        m_status = ChecksumError;
        m_expectedCheck = m_receivedCheck = -1;
        LOG4CPLUS_DEBUG_FMT(logger, "empty reply message, no check byte");
        return;
    }
    const QByteArray body = m_message.left(m_message.size() - 1);
    const unsigned char expected = m_replyCheck == SumCheck ? sumCheckSum(body) : xorCheckSum(body);
    const unsigned char got = getCheckSum(m_message);
    m_expectedCheck = expected;
    m_receivedCheck = got;
    if (expected == got) {
        m_status = Complete;
    } else {
        // The runner reports what failed, once for a run of bad replies.
        m_status = ChecksumError;
        LOG4CPLUS_DEBUG_FMT(logger, "chksum error expected %x got %x", unsigned(expected), unsigned(got));
    }
}

int EcuMsg::getActualMsgLength(const QByteArray &buffer) const
{
    const int t = m_sentTelegram.size();
    // The format byte is the first byte after the echo.
    if (m_replyCheck == SumCheck && m_telegramKind != ME72)
        return buffer.size() > t ? kwpDataLength(quint8(buffer.at(t))) : -1;
    // The length is the fourth reply byte for ME72 and the second for MS4x; as a signed byte, 0xFF
    // reads as -1.
    const int at = m_telegramKind == ME72 ? t + 3 : t + 1;
    if (buffer.size() <= at)
        return -1;
    return int(static_cast<signed char>(buffer.at(at)));
}

QByteArray EcuMsg::extractMessage(const QByteArray &buffer) const
{
    const int t = m_sentTelegram.size();
    if (buffer.size() <= t)
        return QByteArray();
    const int count = replyLength(buffer);
    // With an unknown length, everything after the echo counts as the reply.
    if (count < 0)
        return buffer.mid(t);
    return buffer.mid(t, count);
}

int EcuMsg::replyLength(const QByteArray &buffer) const
{
    const int len = getActualMsgLength(buffer);
    // ME72: L = 2 gives 7 bytes (four header bytes, two data bytes, the check byte).
    if (m_telegramKind == ME72)
        return len + 5;
    if (m_replyCheck == SumCheck)
        return len < 0 ? -1 : kwpHeader + len + 1;
    return len;
}

int EcuMsg::dataBegin() const
{
    if (m_telegramKind == ME72)
        return 4;
    return m_replyCheck == SumCheck ? kwpHeader : 2;
}

int EcuMsg::dataEnd() const
{
    // The index of the check byte, which therefore lies outside the data; 0 for an empty message.
    return qMax(0, m_message.size() - 1);
}

bool EcuMsg::isRefusal() const
{
    const int at = dataBegin();
    // Only a Complete reply can be a refusal, so a corrupt 7F byte is never read as one.
    return m_status == Complete && at < dataEnd() && quint8(m_message.at(at)) == RefusalByte;
}

int EcuMsg::refusedService() const
{
    const int at = dataBegin() + 1;
    return isRefusal() && at < dataEnd() ? int(quint8(m_message.at(at))) : -1;
}

int EcuMsg::refusalCode() const
{
    const int at = dataBegin() + 2;
    return isRefusal() && at < dataEnd() ? int(quint8(m_message.at(at))) : -1;
}

const char *EcuMsg::refusalName(int code)
{
    switch (code) {
    case 0x10: return "general reject";
    case 0x11: return "service not supported";
    case 0x12: return "sub-function not supported or invalid format";
    case 0x21: return "busy, repeat request";
    case 0x22: return "conditions not correct";
    case 0x23: return "routine not complete";
    case 0x31: return "request out of range";
    case 0x33: return "security access denied";
    case 0x78: return "response pending";
    default: return nullptr;
    }
}

unsigned char EcuMsg::getCheckSum(const QByteArray &message) const
{
    if (message.isEmpty())
        return 0;
    return static_cast<unsigned char>(message.at(message.size() - 1));
}

bool EcuMsg::checkTelLen(const QByteArray &buffer)
{
    if (buffer.size() < m_sentTelegram.size()) {
        m_status = Incomplete;
        return false;
    }
    return true;
}

bool EcuMsg::checkTelStart(const QByteArray &buffer)
{
    if (!buffer.startsWith(m_sentTelegram)) {
        m_status = NoEcho;
        return false;
    }
    return true;
}

bool EcuMsg::canReadMsgLen(const QByteArray &buffer)
{
    // Two bytes past the echo (four for ME72) hold the length or format byte.
    const int need = m_sentTelegram.size() + (m_telegramKind == ME72 ? 4 : 2);
    if (buffer.size() < need) {
        m_status = Incomplete;
        return false;
    }
    return true;
}

bool EcuMsg::canReadFullMsg(const QByteArray &buffer)
{
    // With no length given, whatever has arrived counts as whole.
    if (getActualMsgLength(buffer) < 0)
        return true;
    const int need = m_sentTelegram.size() + replyLength(buffer);
    if (buffer.size() < need) {
        m_status = Incomplete;
        return false;
    }
    return true;
}

unsigned char EcuMsg::xorCheckSum(const QByteArray &bytes)
{
    unsigned char x = 0;
    for (char c : bytes)
        x ^= static_cast<unsigned char>(c);
    return x;
}

unsigned char EcuMsg::sumCheckSum(const QByteArray &bytes)
{
    unsigned int sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    // 80 12 F1 sum to 0x183, which gives 0x83.
    return static_cast<unsigned char>(sum & 0xFF);
}

QByteArray EcuMsg::telegramBytes(const std::string &telegram)
{
    // QByteArray::fromHex skips non-digits and pairs from the end, so an odd
    // leading digit stands alone, as the telegram texts expect.
    return QByteArray::fromHex(QByteArray(telegram.data(), int(telegram.size())));
}

bool EcuMsg::isFastSerialEcu(const std::string &ecuName)
{
    // Upper-casing makes the match ignore letter case.
    const QByteArray name = QByteArray(ecuName.data(), int(ecuName.size())).toUpper();
    return name == "D73N57C0_SERIAL" || name == "MRMA24_SERIAL";
}

QByteArray EcuMsg::buildRequest(const std::string &ecuName, const std::string &telegram)
{
    QByteArray request = telegramBytes(telegram);
    // Without a hex digit there is nothing to send, so no check byte is added.
    if (request.isEmpty())
        return request;
    if (isFastSerialEcu(ecuName)) {
        // KWP2000 format byte 0x80 + the data bytes behind format, target
        // and source.
        request[0] = char((request.size() + 0x7D) & 0xFF);
        request.append(char(sumCheckSum(request)));
    } else {
        request.append(char(xorCheckSum(request)));
    }
    return request;
}

#pragma once
// One serial exchange with an ECU behind a K-line adapter: the request as
// sent, every byte received since (the adapter echoes the request before the
// ECU answers), the reply once it has been cut out, and how far it got.
//
// Two reply layouts, chosen by the start of the request:
//   ME72 (request B8 12 F1 ...): format, target, source, length L, L data
//        bytes, check byte; the reply is L + 5 bytes long.
//   MS4x (anything else): address, length L, data, check byte; L counts
//        the whole reply.
// The length byte is signed: a negative reply length takes every byte after
// the echo. The reply's last byte is the XOR of the others.
//
// The fast serial ECUs answer in KWP2000's short form instead, whatever the
// request: format 0x80 + n, target, source, n data bytes and a check byte
// that is the sum of the others. A format byte without a length takes every
// byte after the echo.
//
// A reply's data lie between its header and its check byte; a reply whose
// first data byte is 0x7F is the ECU's refusal (KWP2000's negative response:
// 7F, the refused service, the reason).
#include <QByteArray>
#include <QString>
#include <log4cplus/logger.h>
#include <string>

class EcuMsg
{
public:
    enum TelegramKind { ME72 = 0, MS4x = 1 };
    enum Status {
        NoEcho = 0,        // the received bytes do not begin with the request
        Complete = 1,      // whole reply, check byte right
        ChecksumError = 2, // whole reply, check byte wrong (or no check byte)
        Incomplete = 3     // too few bytes so far
    };

    // How the reply's check byte is made from its other bytes; the sum goes
    // with the fast serial ECUs' KWP2000 header.
    enum ReplyCheck { XorCheck = 0, SumCheck = 1 };
    // The first data byte of a refusal.
    enum { RefusalByte = 0x7F };

    EcuMsg();

    void clear();
    // Set for each exchange, before its bytes come: a fast serial ECU's
    // reply is framed and checked the KWP2000 way.
    void setReplyCheck(ReplyCheck check) { m_replyCheck = check; }
    void setTelegram(const QByteArray &telegram);
    void addData(const QByteArray &bytes);
    void updateStatus();

    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    bool hasError() const { return m_status == ChecksumError || m_status == NoEcho; }
    int bufferLength() const { return receiveBuffer.size(); }
    QByteArray message() const { return m_message; }
    QByteArray sentTelegram() const { return m_sentTelegram; }
    int telegramKind() const { return m_telegramKind; }

    // The reply's length byte (sign-extended), or -1 while it has not arrived.
    // For the KWP2000 header: the number of data bytes its format byte
    // gives, or -1 when it gives none or has not arrived.
    int getActualMsgLength(const QByteArray &buffer) const;
    // The reply cut out of the buffer, bounded by what has been received.
    QByteArray extractMessage(const QByteArray &buffer) const;
    // The message's last byte; 0 for an empty message.
    unsigned char getCheckSum(const QByteArray &message) const;

    // Where the data of the cut-out reply lie: from dataBegin() (after
    // address and length, after ME72's four header bytes, after the KWP2000
    // header's format, target and source) up to dataEnd(), its check byte.
    int dataBegin() const;
    int dataEnd() const;

    // The check byte the reply's other bytes call for and the one it
    // carries, set when a whole reply is judged; -1 until then and for a
    // reply too short to have one.
    int expectedCheckByte() const { return m_expectedCheck; }
    int receivedCheckByte() const { return m_receivedCheck; }

    // A whole, right reply whose first data byte is RefusalByte: the ECU
    // refused the request. The refused service and the reason follow it;
    // -1 for what the reply does not hold.
    bool isRefusal() const;
    int refusedService() const;
    int refusalCode() const;
    // KWP2000's name of a well-known reason code, or null.
    static const char *refusalName(int code);

    bool checkTelLen(const QByteArray &buffer);
    bool checkTelStart(const QByteArray &buffer);
    bool canReadMsgLen(const QByteArray &buffer);
    bool canReadFullMsg(const QByteArray &buffer);

    static unsigned char xorCheckSum(const QByteArray &bytes);
    // The low 8 bits of the sum of all bytes: the check byte of the fast
    // serial ECUs.
    static unsigned char sumCheckSum(const QByteArray &bytes);

    // Hexadecimal telegram text to bytes: two digits a byte, any other
    // character ignored, with an odd count the first digit alone is a byte.
    static QByteArray telegramBytes(const std::string &telegram);
    // "D73N57C0_SERIAL" and "MRMA24_SERIAL" (compared upper-cased) talk
    // KWP2000 with a length header and a sum check byte.
    static bool isFastSerialEcu(const std::string &ecuName);
    // The request written to the port for a job: the telegram bytes (for a
    // fast serial ECU with byte 0 set to the KWP2000 format byte) and the
    // check byte. Empty when the telegram holds no hexadecimal digit: then
    // there is nothing to send.
    static QByteArray buildRequest(const std::string &ecuName, const std::string &telegram);

private:
    // The whole reply's length as far as the bytes so far tell it; -1 when
    // it takes every byte after the echo.
    int replyLength(const QByteArray &buffer) const;

    QByteArray receiveBuffer;
    QByteArray m_sentTelegram;
    int m_status = Incomplete;
    QByteArray m_message;
    int m_telegramKind = MS4x;
    ReplyCheck m_replyCheck = XorCheck;
    int m_expectedCheck = -1;
    int m_receivedCheck = -1;
    log4cplus::Logger logger;
};

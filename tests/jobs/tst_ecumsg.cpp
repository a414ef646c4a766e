// Request framing and the judging of what the adapter returns: echo, reply
// layouts, length byte, check byte, replies arriving in pieces.
#include "ecumsg.h"
#include "logcapture.h"

#include <QtTest>

// Each X_data slot feeds QtTest rows to the test slot of the same name. The status codes used
// throughout are 3 while the reply is incomplete, 1 for a whole reply, 0 for a wrong echo, and 2
// for a wrong check byte or a reply that has none.
class TstEcuMsg : public QObject
{
    Q_OBJECT
private slots:
    void request_data();
    void request();
    void status_data();
    void status();
    void replyCheck_data();
    void replyCheck();
    void replyParts_data();
    void replyParts();
    void clearKeepsMessage();
    void emptyRequest();
};

void TstEcuMsg::request_data()
{
    QTest::addColumn<QString>("ecu");
    QTest::addColumn<QString>("telegram");
    QTest::addColumn<QByteArray>("sent");

    // The XOR check byte is appended to the telegram's bytes: 12^05 = 17, 17^0B = 1C, 1C^03 = 1F.
    QTest::newRow("xor check byte 1F") << "MS430DS0_SERIAL" << "12050B03" << QByteArray("12050B031F");
    // Here the check byte is a sum kept to its low byte: 84+12+F1+2C+10+07+6D = 0x237, so the byte
    // is 37.
    QTest::newRow("fast ECU: length header and sum 37")
        << "D73N57C0_SERIAL" << "8412F12C10076D" << QByteArray("8412F12C10076D37");
    // For ME72 the B8 header is kept as given, and the check byte is the XOR B8^12^F1^02^21^05 =
    // 7D.
    QTest::newRow("KWP2000 of ME72: xor 7D") << "ME72KWP1_SERIAL" << "B812F1022105" << QByteArray("B812F10221057D");
    // The lower-case name still gets fast framing. The 00 header becomes 0x80 plus the count of
    // bytes after the first three, here 21 A1, so 82. The sum 82+12+F3+21+A1 = 0x249 gives 49.
    QTest::newRow("fast ECU named in lower case")
        << "mrma24_serial" << "0012F321A1" << QByteArray("8212F321A149");
    // Ten bytes follow the first three, so the header becomes 8A whatever it held before.
    QTest::newRow("fast ECU header replaced whatever it was")
        << "D73N57C0_SERIAL" << "0012F12C10188107090500076D" << QByteArray("8A12F12C10188107090500076DEB");
    // With nine digits, the first digit forms the byte 01, followed by 20 60 B0 20. The XOR of
    // these is D1.
    QTest::newRow("odd digit count: first digit alone") << "DM338DS0_SERIAL" << "12060B020" << QByteArray("012060B020D1");
    // Once the x is dropped, eleven digits are left, so the same leading-zero rule gives 01 20 72
    // 2B 00 00 with XOR 78.
    QTest::newRow("non-digit ignored") << "MS430DS0_SERIAL" << "120722Bx0000" << QByteArray("0120722B000078");
    QTest::newRow("lower-case digits") << "DM338DS0_SERIAL" << "12090b020e000003" << QByteArray("12090B020E0000031F");
    // When no byte is parsed, no check byte is added either, and the request is empty.
    QTest::newRow("no hex digit: nothing to send") << "MS430DS0_SERIAL" << "xyz" << QByteArray();
    QTest::newRow("empty telegram") << "D73N57C0_SERIAL" << "" << QByteArray();
}

void TstEcuMsg::request()
{
    QFETCH(QString, ecu);
    QFETCH(QString, telegram);
    QFETCH(QByteArray, sent);
    const QByteArray request = EcuMsg::buildRequest(ecu.toStdString(), telegram.toStdString());
    // Bytes are compared as upper-case hex so that the table can be written as text.
    QCOMPARE(request.toHex().toUpper(), sent);
}

void TstEcuMsg::status_data()
{
    QTest::addColumn<QByteArray>("request");
    // Each entry is one read from the adapter, given in hex, and it is added in order.
    QTest::addColumn<QList<QByteArray>>("chunks");
    // This is the status expected after each chunk, one per chunk.
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QByteArray>("message");

    using L = QList<QByteArray>;
    using S = QList<int>;
    // The adapter echoes the sent telegram first, so every reply here starts with these five
    // bytes.
    const QByteArray ds2("12050B031F");
    // After the echo, 12 is the address and 06 the length, which counts all six bytes including
    // the check byte: 12^06^A0^01^02 = B7.
    QTest::newRow("complete reply") << ds2 << L{"12050B031F1206A00102B7"} << S{1} << QByteArray("1206A00102B7");
    QTest::newRow("echo split across reads")
        << ds2 << L{"12050B", "031F1206A00102B7"} << S{3, 1} << QByteArray("1206A00102B7");
    // The status stays 3 until the check byte B7 is in.
    QTest::newRow("byte by byte after the echo")
        << ds2 << L{"12050B031F", "12", "06", "A00102", "B7"} << S{3, 3, 3, 3, 1} << QByteArray("1206A00102B7");
    // The length byte ends the message, so the trailing FF FF are counted in the buffer but left
    // out of the message.
    QTest::newRow("bytes after the reply are not part of it")
        << ds2 << L{"12050B031F1206A00102B7FFFF"} << S{1} << QByteArray("1206A00102B7");
    // The fifth byte, 1E, does not match the sent 1F. The message is then the whole buffer, echo
    // included.
    QTest::newRow("wrong echo") << ds2 << L{"12050B031E1206A00102B7"} << S{0} << QByteArray("12050B031E1206A00102B7");
    // A single byte cannot be judged against a five-byte echo, so the status stays 3 until all
    // five bytes are in.
    QTest::newRow("wrong echo judged once T bytes are in")
        << ds2 << L{"13", "050B031F"} << S{3, 0} << QByteArray("13050B031F");
    QTest::newRow("wrong check byte") << ds2 << L{"12050B031F1206A00102B8"} << S{2} << QByteArray("1206A00102B8");
    // A length of 0 leaves no room for a check byte, so the message is empty with status 2.
    QTest::newRow("length byte 0: no check byte") << ds2 << L{"12050B031F1200"} << S{2} << QByteArray();
    // The byte after the address, F1, is negative as a signed byte, so everything after the echo
    // is the message. After 82 F1 the XOR 82 does not match F1, giving 2. After all the bytes,
    // 82^F1^12^61^A1^96 = 37 matches, giving 1.
    QTest::newRow("negative length byte: all after the echo")
        << QByteArray("8212F321A149") << L{"8212F321A149", "82F1", "1261A19637"} << S{3, 2, 1}
        << QByteArray("82F11261A19637");
    // In ME72 the length is the fourth byte and counts only the data: B8 F1 12 03, then 61 05 AA,
    // then check 96. The trailing 00 changes neither the status nor the message.
    QTest::newRow("ME72 layout")
        << QByteArray("B812F10221057D") << L{"B812F10221057DB8F11203", "6105AA", "96", "00"} << S{3, 3, 1, 1}
        << QByteArray("B8F112036105AA96");
    QTest::newRow("ME72 length byte FB: empty")
        << QByteArray("B812F10221057D") << L{"B812F10221057DB8F112FB"} << S{2} << QByteArray();
    QTest::newRow("ME72 length byte 80: all after the echo")
        << QByteArray("B812F10221057D") << L{"B812F10221057DB8F11280", "01"} << S{2, 2} << QByteArray("B8F1128001");
}

void TstEcuMsg::status()
{
    QFETCH(QByteArray, request);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, statuses);
    QFETCH(QByteArray, message);
    // The table must give exactly one status per chunk.
    QCOMPARE(chunks.size(), statuses.size());

    EcuMsg msg;
    // A fresh EcuMsg reports incomplete before anything is set.
    QCOMPARE(msg.status(), 3);
    msg.clear();
    QByteArray sent = QByteArray::fromHex(request);
    msg.setTelegram(sent);
    int received = 0;
    for (int i = 0; i < chunks.size(); ++i) {
        const QByteArray bytes = QByteArray::fromHex(chunks.at(i));
        received += bytes.size();
        msg.addData(bytes);
        // The buffer length counts every received byte, including the echo and bytes past the
        // reply.
        QCOMPARE(msg.bufferLength(), received);
        QVERIFY2(msg.status() == statuses.at(i), qPrintable(QStringLiteral("chunk %1: status %2").arg(i).arg(msg.status())));
        // hasError holds exactly for statuses 0 and 2.
        QCOMPARE(msg.hasError(), statuses.at(i) == 0 || statuses.at(i) == 2);
    }
    QCOMPARE(msg.message().toHex().toUpper(), message);
}

void TstEcuMsg::replyCheck_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");

    // MRMA24's reply to 8212F321A1, echo first: target F3, sum check byte D3.
    const QByteArray sumReply("8212F321A1498CF31261A1963C78325A1E28644080D3");
    // After the echo there are 16 bytes: the header 8C announces 12 data bytes, plus the 3 header
    // bytes and the check byte D3.
    QTest::newRow("fast ECU: sum check byte") << int(EcuMsg::SumCheck) << sumReply << 1;
    QTest::newRow("sum check byte where the XOR is due") << int(EcuMsg::XorCheck) << sumReply << 2;
    // Here 37 is the XOR of 82 F1 12 61 A1 96, which is not their sum, so the sum check fails.
    QTest::newRow("fast ECU: XOR check byte where the sum is due")
        << int(EcuMsg::SumCheck) << QByteArray("8212F321A14982F11261A19637") << 2;
}

void TstEcuMsg::replyCheck()
{
    QFETCH(int, check);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    LogCapture log("serial");
    EcuMsg msg;
    msg.clear();
    // The check kind is set before the telegram and the reply, so it governs how the reply is
    // judged.
    msg.setReplyCheck(EcuMsg::ReplyCheck(check));
    msg.setTelegram(QByteArray::fromHex("8212F321A149"));
    msg.addData(QByteArray::fromHex(reply));
    QCOMPARE(msg.status(), status);
    // Only a wrong check byte is called one.
    QCOMPARE(log.contains("chksum error"), status == 2);
}

void TstEcuMsg::replyParts_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("check");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");
    // Where the data lie in the message.
    QTest::addColumn<int>("dataBegin");
    // This is the index of the check byte, which also ends the data.
    QTest::addColumn<int>("dataEnd");
    // The expected and received check bytes are -1 when the reply has no check byte.
    QTest::addColumn<int>("expectedCheck");
    QTest::addColumn<int>("receivedCheck");
    // The refused service and reason; -2: no refusal.
    QTest::addColumn<int>("service");
    QTest::addColumn<int>("reason");

    const QByteArray fast("8212F321A149");
    const QByteArray ds2("12050B031F");
    const QByteArray me72("B812F10221057D");
    const int sum = EcuMsg::SumCheck;
    const int xorCheck = EcuMsg::XorCheck;
    // The header 85 announces 5 data bytes, so the reply ends at 5F, the 9th byte. The sum
    // 85+F3+12+61+A1+A0+11+22 = 0x35F gives 5F. The 01 02 are never fed, because the loop stops
    // first.
    QTest::newRow("fast ECU: the reply its header announces, not what follows")
        << fast << sum << QByteArray("85F31261A1A011225F0102") << 1 << QByteArray("85F31261A1A011225F") << 3 << 8
        << 0x5F << 0x5F << -2 << -2;
    // The header 8C announces 12 data bytes. The sum gives D0 but 8A arrived, so the status is 2
    // and the whole reply is kept.
    QTest::newRow("fast ECU: wrong check byte")
        << fast << sum << QByteArray("8CF31261A1100102030405060708098A") << 2
        << QByteArray("8CF31261A1100102030405060708098A") << 3 << 15 << 0xD0 << 0x8A << -2 << -2;
    // The data 7F 21 12 make a refusal of service 21 for reason 12.
    QTest::newRow("fast ECU: refusal") << fast << sum << QByteArray("83F3127F21123A") << 1
                                       << QByteArray("83F3127F21123A") << 3 << 6 << 0x3A << 0x3A << 0x21 << 0x12;
    // With only 7F as data, it is a refusal whose service and reason are -1. Check: 81+F3+12+7F =
    // 0x205, which gives 05.
    QTest::newRow("fast ECU: refusal without service or reason")
        << fast << sum << QByteArray("81F3127F05") << 1 << QByteArray("81F3127F05") << 3 << 4 << 5 << 5 << -1 << -1;
    // A wrong check byte keeps the reply from being read as a refusal.
    QTest::newRow("fast ECU: a refusal with a wrong check byte is none")
        << fast << sum << QByteArray("83F3127F21123B") << 2 << QByteArray("83F3127F21123B") << 3 << 6 << 0x3A << 0x3B
        << -2 << -2;
    // For the ordinary layout the data run from index 2 to the check byte at index 5.
    QTest::newRow("ordinary ECU: data after address and length")
        << ds2 << xorCheck << QByteArray("1206A00102B7") << 1 << QByteArray("1206A00102B7") << 2 << 5 << 0xB7 << 0xB7
        << -2 << -2;
    QTest::newRow("ordinary ECU: wrong check byte")
        << ds2 << xorCheck << QByteArray("1206A00102B8") << 2 << QByteArray("1206A00102B8") << 2 << 5 << 0xB7 << 0xB8
        << -2 << -2;
    QTest::newRow("ordinary ECU: refusal") << ds2 << xorCheck << QByteArray("12067F0B2242") << 1
                                           << QByteArray("12067F0B2242") << 2 << 5 << 0x42 << 0x42 << 0x0B << 0x22;
    // For ME72 the data begin at index 4, after the length byte.
    QTest::newRow("ME72: refusal") << me72 << xorCheck << QByteArray("B8F112037F211214") << 1
                                   << QByteArray("B8F112037F211214") << 4 << 7 << 0x14 << 0x14 << 0x21 << 0x12;
    // With the reply 12 00 there is no data and no check byte, so dataEnd is 0 and both check
    // bytes are -1.
    QTest::newRow("empty reply: no check byte")
        << ds2 << xorCheck << QByteArray("1200") << 2 << QByteArray() << 2 << 0 << -1 << -1 << -2 << -2;
}

void TstEcuMsg::replyParts()
{
    QFETCH(QByteArray, request);
    QFETCH(int, check);
    QFETCH(QByteArray, received);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    QFETCH(int, dataBegin);
    QFETCH(int, dataEnd);
    QFETCH(int, expectedCheck);
    QFETCH(int, receivedCheck);
    QFETCH(int, service);
    QFETCH(int, reason);
    EcuMsg msg;
    msg.clear();
    msg.setReplyCheck(EcuMsg::ReplyCheck(check));
    const QByteArray sent = QByteArray::fromHex(request);
    msg.setTelegram(sent);
    // No expected check byte exists until a reply is judged.
    QCOMPARE(msg.expectedCheckByte(), -1);
    // Byte by byte, as a slow line brings it: the reply is whole only at
    // its announced end.
    const QByteArray all = sent + QByteArray::fromHex(received);
    // Feeding stops at the first judgement, so bytes past the announced end are never added.
    for (int i = 0; i < all.size(); ++i) {
        msg.addData(all.mid(i, 1));
        if (msg.status() != EcuMsg::Incomplete)
            break;
    }
    QCOMPARE(msg.status(), status);
    QCOMPARE(msg.message().toHex().toUpper(), message);
    QCOMPARE(msg.dataBegin(), dataBegin);
    QCOMPARE(msg.dataEnd(), dataEnd);
    QCOMPARE(msg.expectedCheckByte(), expectedCheck);
    QCOMPARE(msg.receivedCheckByte(), receivedCheck);
    // In the table, -2 means no refusal. Both getters then report -1.
    QCOMPARE(msg.isRefusal(), service != -2);
    QCOMPARE(msg.refusedService(), service == -2 ? -1 : service);
    QCOMPARE(msg.refusalCode(), reason == -2 ? -1 : reason);
}

void TstEcuMsg::clearKeepsMessage()
{
    EcuMsg msg;
    msg.setTelegram(QByteArray::fromHex("12050B031F"));
    msg.addData(QByteArray::fromHex("12050B031F1206A00102B7"));
    QCOMPARE(msg.status(), 1);
    // clear resets the status to 3 and empties the buffer, while the last message and the telegram
    // kind stay.
    msg.clear();
    QCOMPARE(msg.status(), 3);
    QCOMPARE(msg.bufferLength(), 0);
    QCOMPARE(msg.message().toHex().toUpper(), QByteArray("1206A00102B7"));
    QCOMPARE(msg.telegramKind(), int(EcuMsg::MS4x));
    // The kind is derived again from the telegram that was just set.
    msg.setTelegram(QByteArray::fromHex("B812F10221057D"));
    QCOMPARE(msg.telegramKind(), int(EcuMsg::ME72));
    // Setting the status to 1 by hand clears the error state.
    msg.setStatus(1);
    QVERIFY(!msg.hasError());
}

void TstEcuMsg::emptyRequest()
{
    // Nothing sent: whatever arrives is judged without reading outside it.
    EcuMsg msg;
    msg.setTelegram(QByteArray());
    msg.addData(QByteArray());
    QCOMPARE(msg.status(), 3);
    // One byte cannot hold both address and length, so the reply stays incomplete.
    msg.addData(QByteArray::fromHex("03"));
    QCOMPARE(msg.status(), 3);
    // The buffer is 03 03 00: address 03, then length 03 covering all three bytes, then check 00 =
    // 03^03. The reply is whole, and with no echo the message is the whole buffer.
    msg.addData(QByteArray::fromHex("0300"));
    QCOMPARE(msg.status(), 1);
    QCOMPARE(msg.message().toHex(), QByteArray("030300"));
    // Empty input gives a check byte of 0 and a length of -1.
    QCOMPARE(EcuMsg::xorCheckSum(QByteArray()), static_cast<unsigned char>(0));
    QCOMPARE(msg.getCheckSum(QByteArray()), static_cast<unsigned char>(0));
    QCOMPARE(msg.getActualMsgLength(QByteArray()), -1);
}

QTEST_GUILESS_MAIN(TstEcuMsg)
#include "tst_ecumsg.moc"

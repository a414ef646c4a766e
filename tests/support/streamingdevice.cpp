/*
 * Builds one simulated streaming device from its device text. A prefix or an exact name selects
 * the simulator, which is kept in the single matching owner pointer. AEM and PLX get a
 * PtyResponder started at the end. The 14point7, Innovate Serial and USBTin simulators are started
 * in their own branches. Innovate USB and MTS only get a script written into the working
 * directory. Any other name, such as a TechEdge one, leaves the pty with nothing attached. The
 * accessors branch on the same name or on which pointer is set.
 */
#include "streamingdevice.h"

#include "plxstream.h"

StreamingDevice::StreamingDevice(const QString &device, const WorkDir &wd, const QByteArray &aemLine,
                                 int lambdaSample)
    : name(device)
{
    if (device.startsWith("AEM")) {
        // The Boost variant sends a single value per line. The others send a tab-separated pair,
        // and a non-empty aemLine replaces either.
        QByteArray line = device.endsWith("Boost") ? QByteArray("15.3\r\n") : QByteArray("14.7\t1\r\n");
        if (!aemLine.isEmpty())
            line = aemLine;
        player = std::make_unique<PtyResponder>(dev);
        player->play(line, 64, 40);
    } else if (device.startsWith("PLX")) {
        player = std::make_unique<PtyResponder>(dev);
        player->play(PlxStream::frame({{6, 0, 96}}), 7, 40);
    } else if (device.startsWith("14point7")) {
        slc = std::make_unique<FourteenPoint7Controller>(dev);
        slc->setReading(0.0f, 51);
        slc->start();
    } else if (device == "Innovate Serial") {
        chain = std::make_unique<MtsChain>(dev);
        chain->setDevices({{"LM-2", "LM-2"}});
        chain->setData({lambdaPacket(lambdaSample)});
        chain->setIntervalMs(40);
        chain->start();
    } else if (device.startsWith("USBTin")) {
        can = std::make_unique<SlcanAdapter>(dev);
        can->stream(canFrames(), 20, true);
        can->start();
    } else if ((device == "Innovate USB" || device == "Innovate MTS") && lambdaSample >= 0) {
        wd.write("innovate/innovate.json", innovateScript(lambdaSample));
    }
    if (player)
        player->start();
}

QString StreamingDevice::port() const
{
    if (name == "Innovate USB")
        return QString();
    return name == "Innovate MTS" ? QStringLiteral("MTS-1") : dev.slavePath();
}

QString StreamingDevice::baud() const
{
    // 14point7 is checked first at 14400, Innovate and TechEdge get 19200, and the rest get 9600.
    if (name.startsWith("14point7"))
        return QStringLiteral("14400");
    return name.startsWith("Innovate") || name.startsWith("TechEdge") ? QStringLiteral("19200")
                                                                     : QStringLiteral("9600");
}

bool StreamingDevice::onPty() const
{
    return name != "Innovate USB" && name != "Innovate MTS";
}

QByteArray StreamingDevice::received() const
{
    // The constructor's branches set at most one pointer, so the first non-null one is the
    // device's. Innovate USB, MTS and TechEdge return empty.
    if (player)
        return player->received();
    if (slc)
        return slc->received();
    if (chain)
        return chain->received();
    if (can)
        return can->received();
    return QByteArray();
}

QByteArray StreamingDevice::lambdaPacket(int sample)
{
    return MtsChain::dataPacket(MtsChain::lambda(0, 147, sample));
}

QByteArray StreamingDevice::innovateScript(int sample)
{
    const QList<MtsChain::Device> lm2{{"LM-2", "LM-2"}};
    // The JSON is built by concatenation, with the replies hex-encoded. The same sample goes into
    // both the LM-2 data packet and the MTS samples, so both report the same reading.
    return "{\"lm2\": {\"ce\": \"" + MtsChain::namesReply(lm2).toHex() + "\", \"f3\": \""
           + MtsChain::typesReply(lm2).toHex() + "\", \"intervalMs\": 40, \"data\": [\"" + lambdaPacket(sample).toHex()
           + "\"]},"
             " \"mts\": {\"ports\": [\"MTS-1\"], \"connect\": {\"result\": 0}, \"intervalMs\": 50, \"inputs\": ["
             "{\"InputName\": \"LM-2 AFR\", \"InputUnit\": \"AFR\", \"InputDeviceName\": \"LM-2\", "
             "\"InputType\": 1, \"InputFunction\": 0, \"InputDeviceType\": 1, \"InputDeviceChannel\": 0, "
             "\"InputAFRMultiplier\": 14.7, \"InputMinValue\": 7.35, \"InputMaxValue\": 22.39, "
             "\"InputMinVolt\": 0, \"InputMaxVolt\": 5, \"samples\": ["
           + QByteArray::number(sample) + "]}]}}";
}

QList<QByteArray> StreamingDevice::canFrames()
{
    QList<QByteArray> lines;
    // Sends 100 identical frames on ID 0x0AA, with timestamps 0, 20, ..., 1980.
    for (int i = 0; i < 100; ++i)
        lines << SlcanAdapter::frameLine(0x0AA, QByteArray::fromHex("000000644000"), i * 20);
    return lines;
}

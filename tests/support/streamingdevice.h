#pragma once
// One external device streaming a steady reading on a pseudo-terminal of
// its own, as External source connects it by its device text ("AEM Boost",
// "PLX Real-Time", "USBTin CAN adapter", ...): an AEM gauge's lines, a PLX
// hub's frames, a 14Point7 controller and an Innovate MTS chain answering
// the program's requests, a USBtin adapter streaming while its channel is
// open. The LM-2 on USB and the MTS SDK answer from the Innovate stand-in,
// whose script is written into the working directory; a TechEdge
// controller sends nothing.
//
//     StreamingDevice rig("AEM Boost", wd);
//     setup.choose("AEM Boost", rig.port(), rig.baud());
#include "fourteenpoint7controller.h"
#include "mtschain.h"
#include "ptydevice.h"
#include "ptyresponder.h"
#include "slcanadapter.h"
#include "workdir.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class StreamingDevice
{
public:
    // aemLine: what an AEM gauge sends in place of its steady line;
    // lambdaSample: the sample of an Innovate lambda input; for the LM-2 and
    // the MTS SDK a negative one keeps the working directory's own script.
    StreamingDevice(const QString &device, const WorkDir &wd, const QByteArray &aemLine = QByteArray(),
                    int lambdaSample = 500);
    StreamingDevice(const StreamingDevice &) = delete;
    StreamingDevice &operator=(const StreamingDevice &) = delete;

    // What to choose in the setup window: the port (empty for the LM-2,
    // the stand-in's "MTS-1" for the SDK) and the baud rate.
    QString port() const;
    QString baud() const;
    // The device sits on a pseudo-terminal (not on USB or behind the SDK).
    bool onPty() const;
    PtyDevice &pty() { return dev; }
    // Everything the program sent the device (its requests and commands).
    QByteArray received() const;
    // The USBtin adapter, null for other devices.
    const SlcanAdapter *canAdapter() const { return can.get(); }

    // The LM-2 of the Innovate chains: one lambda record, 14.7 AFR at the
    // sample 500.
    static QByteArray lambdaPacket(int sample = 500);
    // The stand-in's script: an LM-2 on USB and an MTS port, both at 14.7
    // AFR at the sample 500.
    static QByteArray innovateScript(int sample = 500);
    // The CAN frames of an engine at 16 RPM, time-stamped 20 ms apart.
    static QList<QByteArray> canFrames();

private:
    QString name;
    PtyDevice dev;
    std::unique_ptr<PtyResponder> player;
    std::unique_ptr<FourteenPoint7Controller> slc;
    std::unique_ptr<MtsChain> chain;
    std::unique_ptr<SlcanAdapter> can;
};

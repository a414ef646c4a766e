/*
 * Keeps the Innovate configuration, which comes from three XML files: device definitions, sensor
 * definitions, and per-device input configurations. load() reads the three in that order, and the
 * input configurations copy sensor definitions, so sensor definitions must be loaded before them.
 * readFile decides for each file whether its data is replaced, emptied, or kept from the last good
 * read of the same absolute path, and it collects read problems in readErrors. Edits parse the
 * input file anew from disk, change or append elements, write it through SafeFile and emit
 * inputConfigChanged. Once watchFiles() has run, file watches report changes.
 */
#include "innovatemtsextconfig.h"

#include "filewatch.h"
#include "numbertext.h"
#include "safefile.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

// Missing and Broken are kept apart because only a broken file can keep its last good data. A
// missing file always empties it.
enum class Parse { Ok, Missing, Broken };

// error is set on both failure outcomes, and doc holds usable content only after Ok.
Parse parseFile(const QString &path, QDomDocument &doc, QString *error)
{
    QFile file(path);
    if (!file.exists()) {
        *error = QStringLiteral("no such file");
        return Parse::Missing;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return Parse::Broken;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&file, &message, &line, &column)) {
        *error = QStringLiteral("%1 at line %2, column %3").arg(message).arg(line).arg(column);
        return Parse::Broken;
    }
    return Parse::Ok;
}

// Only the direct child elements are taken, in document order. Text, comments and deeper elements
// are not.
QList<QDomElement> childElements(const QDomElement &parent)
{
    QList<QDomElement> list;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        list << e;
    return list;
}

// An input number or unit code; ok false for a text that is none (which
// is never taken as 0: that is a number of its own).
int integer(const QString &text, bool *ok)
{
    // The text is trimmed first, so " 2 " reads as 2, while "" or "x" leave ok false.
    return text.trimmed().toInt(ok);
}

// A unit number attribute: -999 when empty, missing or no number.
int unitNumber(const QString &attribute)
{
    bool ok = false;
    const int code = integer(attribute, &ok);
    return ok ? code : UnitConverter::NoUnit;
}

void setText(QDomElement element, const QString &text)
{
    // Every child is replaced with a single text node, so any markup inside the element is
    // dropped.
    while (element.hasChildNodes())
        element.removeChild(element.firstChild());
    element.appendChild(element.ownerDocument().createTextNode(text));
}

} // namespace

InnovateMTSExtConfig *InnovateMTSExtConfig::instance()
{
    // The instance is created on first use without a parent. Initialisation of the function-local
    // static happens once even if two threads call this at the same time.
    static InnovateMTSExtConfig *shared = new InnovateMTSExtConfig(nullptr);
    return shared;
}

InnovateMTSExtConfig::InnovateMTSExtConfig(QObject *parent)
    : QObject(parent)
    , logger(KelvoLog::get("innovate"))
    , inputConfigPath(QStringLiteral("config/InputConfigs.xml"))
    , sensorDefsPath(QStringLiteral("config/SensorDefs.xml"))
    , deviceDefsPath(QStringLiteral("config/DeviceDefs.xml"))
{
}

void InnovateMTSExtConfig::load()
{
    LOG4CPLUS_DEBUG(logger, ">ExtConfig::load()");
    // readErrors is cleared here, so it only ever lists the problems of the latest load.
    ++loads;
    readErrors.clear();
    // Device definitions do not depend on the other two files. Sensor definitions must come before
    // input configurations, which look up each function in sensorDefs.
    loadDeviceDefs();
    loadSensorDefs();
    loadInputConfigs();
    // Watches are refreshed only after watchFiles() has been called once, because a plain load
    // does not start watching.
    if (watching)
        watchCurrentFiles();
    LOG4CPLUS_DEBUG(logger, "<ExtConfig::load()");
}

void InnovateMTSExtConfig::watchFiles()
{
    watching = true;
    watchCurrentFiles();
}

void InnovateMTSExtConfig::watchCurrentFiles()
{
    const QStringList paths{inputConfigPath, sensorDefsPath, deviceDefsPath};
    // The watches are kept when the first one already covers the input file's absolute path.
    // Otherwise all three are rebuilt. Only the first path is compared.
    if (!watches.isEmpty() && watches.first()->path() == QFileInfo(paths.first()).absoluteFilePath())
        return;
    // The old watches are deleted, which also breaks their connections to filesChanged.
    qDeleteAll(watches);
    watches.clear();
    for (const QString &path : paths) {
        auto *watch = new FileWatch(path, this);
        connect(watch, &FileWatch::changed, this, &InnovateMTSExtConfig::filesChanged);
        watches << watch;
    }
}

// source holds the absolute path of the last good read. Read updates it. Emptied clears it, and
// the caller then empties its data. Kept leaves both alone. A missing file is only logged and adds
// nothing to readErrors.
InnovateMTSExtConfig::Outcome InnovateMTSExtConfig::readFile(const QString &path, QString &source, QDomDocument &doc)
{
    QString error;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    switch (parseFile(path, doc, &error)) {
    case Parse::Ok:
        source = absolute;
        return Outcome::Read;
    case Parse::Missing:
        LOG4CPLUS_WARN_FMT(logger, "%s not found! %s", KELVO_QS(path), KELVO_QS(error));
        source.clear();
        return Outcome::Emptied;
    case Parse::Broken:
        break;
    }
    const QString problem = path + QStringLiteral(" does not read: ") + error;
    // What came from another folder's file is no last good state of this one.
    if (source != absolute) {
        LOG4CPLUS_WARN_FMT(logger, "%s", KELVO_QS(problem));
        readErrors << problem;
        source.clear();
        return Outcome::Emptied;
    }
    LOG4CPLUS_WARN_FMT(logger, "%s; what was read of it before stays in use", KELVO_QS(problem));
    readErrors << problem + QStringLiteral("; the last good one stays in use");
    return Outcome::Kept;
}

void InnovateMTSExtConfig::loadDeviceDefs()
{
    LOG4CPLUS_DEBUG(logger, ">loadDeviceDefs");
    QDomDocument doc;
    const Outcome outcome = readFile(deviceDefsPath, deviceDefsSource, doc);
    if (outcome == Outcome::Kept)
        return;
    // The old definitions are cleared for both Read and Emptied, so a missing file leaves no
    // device definitions at all.
    deviceDefs.clear();
    if (outcome == Outcome::Emptied)
        return;
    LOG4CPLUS_DEBUG_FMT(logger, "root: %s", KELVO_QS(doc.documentElement().tagName()));
    // "dev" elements are found at any depth, not only under the root.
    const QDomNodeList devs = doc.elementsByTagName(QStringLiteral("dev"));
    for (int i = 0; i < devs.count(); ++i) {
        const QDomElement dev = devs.at(i).toElement();
        DeviceDef def;
        def.type = dev.attribute(QStringLiteral("type"));
        def.description = dev.attribute(QStringLiteral("description"));
        LOG4CPLUS_DEBUG_FMT(logger, "dev descr: %s", KELVO_QS(def.description));
        // Channel numbers are 1-based positions among the dev's child elements, whatever their
        // tags. Example: three child elements give the keys 1, 2 and 3.
        int channel = 0;
        for (const QDomElement &chan : childElements(dev)) {
            ++channel;
            const QString defaultFunc = chan.attribute(QStringLiteral("defaultFunc"));
            LOG4CPLUS_DEBUG_FMT(logger, "chan: %s", KELVO_QS(defaultFunc));
            def.defaultFunc.insert(channel, defaultFunc);
            // "function" elements are found at any depth under the channel, and an empty name
            // attribute is still listed.
            const QDomNodeList funcs = chan.elementsByTagName(QStringLiteral("function"));
            LOG4CPLUS_DEBUG_FMT(logger, "  funcs found: %d", funcs.count());
            QStringList names;
            for (int f = 0; f < funcs.count(); ++f) {
                const QString name = funcs.at(f).toElement().attribute(QStringLiteral("name"));
                LOG4CPLUS_DEBUG_FMT(logger, "func: %s", KELVO_QS(name));
                names << name;
            }
            def.functions.insert(channel, names);
        }
        // A later dev of the same type replaces the earlier one.
        deviceDefs.insert(def.type, def);
    }
    LOG4CPLUS_DEBUG_FMT(logger, "deviceDefs count: %d", deviceDefs.size());
    LOG4CPLUS_DEBUG(logger, "<loadDeviceDefs");
}

void InnovateMTSExtConfig::loadSensorDefs()
{
    QDomDocument doc;
    const Outcome outcome = readFile(sensorDefsPath, sensorDefsSource, doc);
    if (outcome == Outcome::Kept)
        return;
    sensorDefs.clear();
    if (outcome == Outcome::Emptied)
        return;
    LOG4CPLUS_DEBUG_FMT(logger, "root: %s", KELVO_QS(doc.documentElement().tagName()));
    // Configuration blocks are also found at any depth.
    const QDomNodeList blocks = doc.elementsByTagName(QStringLiteral("Configuration"));
    LOG4CPLUS_DEBUG_FMT(logger, "Configuration blocks found: %d", blocks.count());
    for (int i = 0; i < blocks.count(); ++i) {
        // Name, unit, minimum and maximum, by position whatever their tags.
        const QList<QDomElement> parts = childElements(blocks.at(i).toElement());
        SensorDef def;
        if (parts.size() > 0)
            def.name = parts.at(0).text();
        if (parts.size() > 1) {
            def.unit = parts.at(1).text();
            def.unitNum = unitNumber(parts.at(1).attribute(QStringLiteral("num")));
        }
        // A range bound that is no number (blank, "nan", text) spans no
        // range: a 0 there would clamp every value of the function to it.
        bool bounds = true;
        // k = 2 is the minimum and k = 3 the maximum. A block with fewer parts keeps SensorDef's
        // initial bounds. Example: "0" and "5" give min 0 and max 5, while "0" and "abc" drop the
        // whole definition.
        for (int k = 2; k < 4 && k < parts.size(); ++k) {
            bool ok = false;
            const double v = NumberText::toDouble(parts.at(k).text(), &ok);
            if (!ok) {
                LOG4CPLUS_WARN_FMT(logger, "%s: sensor %s: %s '%s' is no number; the definition is left out",
                                   KELVO_QS(sensorDefsPath), KELVO_QS(def.name), k == 2 ? "min" : "max",
                                   KELVO_QS(parts.at(k).text().left(64)));
                bounds = false;
                break;
            }
            (k == 2 ? def.min : def.max) = v;
        }
        if (!bounds)
            continue;
        // A later definition of the same name takes the place of the earlier.
        sensorDefs.insert(def.name, def);
        LOG4CPLUS_DEBUG_FMT(logger, "add sensor def:%s,%s,min:%f,max:%f", KELVO_QS(def.unit), KELVO_QS(def.name),
                            def.min, def.max);
    }
}

void InnovateMTSExtConfig::loadInputConfigs()
{
    QDomDocument doc;
    const Outcome outcome = readFile(inputConfigPath, inputConfigSource, doc);
    if (outcome == Outcome::Kept)
        return;
    inputConfigs.clear();
    inputConfigOrder.clear();
    if (outcome == Outcome::Emptied)
        return;
    // Every direct child of the root is taken as a device, whatever its tag. Inside it, only
    // "input" children count.
    for (const QDomElement &device : childElements(doc.documentElement())) {
        DeviceInputConfig config;
        config.prefix = device.attribute(QStringLiteral("SensorPrefix"));
        config.devType = device.attribute(QStringLiteral("devType"));
        LOG4CPLUS_DEBUG_FMT(logger, "SensorPrefix:%s,devType:'%s'", KELVO_QS(config.prefix),
                            KELVO_QS(config.devType));
        const QList<QDomElement> inputs = childElements(device);
        LOG4CPLUS_DEBUG_FMT(logger, "ChildNodes:%d", inputs.size());
        bool entered = false;
        for (const QDomElement &input : inputs) {
            if (input.tagName() != QLatin1String("input"))
                continue;
            const QList<QDomElement> parts = childElements(input);
            bool numbered = false;
            // The first part is the input number, and the second is the function name, which
            // carries the unitNum attribute.
            const int number = parts.size() > 0 ? integer(parts.at(0).text(), &numbered) : 0;
            if (!numbered) {
                LOG4CPLUS_WARN_FMT(logger, "%s: an input of %s has no number ('%s'); left out",
                                   KELVO_QS(inputConfigPath), KELVO_QS(config.prefix),
                                   KELVO_QS(parts.value(0).text().left(64)));
                continue;
            }
            const QString function = parts.size() > 1 ? parts.at(1).text() : QString();
            const int unitNum =
                parts.size() > 1 ? unitNumber(parts.at(1).attribute(QStringLiteral("unitNum"))) : UnitConverter::NoUnit;
            qDebug() << '"' + config.prefix + '"' << '"' + config.devType + '"' << ",configUnit:" << unitNum;
            // A function without a loaded sensor definition is left out, so that input gets no
            // result later.
            const auto def = sensorDefs.constFind(function);
            if (def == sensorDefs.constEnd()) {
                LOG4CPLUS_WARN_FMT(logger, "SensorConfig:%s not found!!(device:%s,type:'%s')", KELVO_QS(function),
                                   KELVO_QS(config.prefix), KELVO_QS(config.devType));
                continue;
            }
            // The copy takes the configured unit and the converter's name for it. That is how
            // shownUnit later tells it apart from the definition's own unit.
            SensorDef item = *def;
            item.unitNum = unitNum;
            item.unit = converter.unitName(unitNum);
            // Two inputs with the same number: the later one replaces the earlier.
            config.inputs.insert(number, item);
            entered = true;
            LOG4CPLUS_DEBUG_FMT(logger, "Added device:%s, input#%d,SensorFunc:%s", KELVO_QS(config.prefix), number,
                                KELVO_QS(function));
        }
        // Devices none of whose inputs is known stay unconfigured.
        if (!entered)
            continue;
        // inputConfigOrder keeps the first-seen order of prefixes. A repeated prefix replaces the
        // configuration but keeps its place.
        if (!inputConfigs.contains(config.prefix))
            inputConfigOrder << config.prefix;
        inputConfigs.insert(config.prefix, config);
    }
}

const SensorDef *InnovateMTSExtConfig::sensorDef(const QString &name) const
{
    const auto it = sensorDefs.constFind(name);
    // The pointer points into the hash, so it is good only until sensorDefs next changes, which a
    // load can do.
    return it == sensorDefs.constEnd() ? nullptr : &*it;
}

const DeviceInputConfig *InnovateMTSExtConfig::inputConfig(const QString &deviceName) const
{
    const auto it = inputConfigs.constFind(deviceName);
    return it == inputConfigs.constEnd() ? nullptr : &*it;
}

// Example: a definition in unit P with an input configured for unit Q. If the converter has a
// conversion from P to Q, the value is converted and shown in Q; if not, it is shown in P.
InnovateMTSExtConfig::ShownUnit InnovateMTSExtConfig::shownUnit(const SensorDef &item) const
{
    ShownUnit shown;
    shown.unit = item.unit;
    const SensorDef *def = sensorDef(item.name);
    if (!def || def->unit.isEmpty() || def->unit == item.unit)
        return shown;
    // Only between two units the converter knows, and only where it has a
    // conversion; otherwise the value stays in the definition's unit.
    const bool known = !converter.unitName(def->unitNum).isEmpty() && !converter.unitName(item.unitNum).isEmpty()
                       && def->unitNum != item.unitNum;
    const double probe = 1.0;
    // Converting a probe of 1.0 shows whether the converter has this pair, because convert returns
    // NoUnit when it has none.
    if (known && converter.convert(def->unitNum, item.unitNum, &probe) != UnitConverter::NoUnit) {
        shown.convertFrom = def->unitNum;
        shown.convertTo = item.unitNum;
    } else {
        shown.unit = def->unit;
    }
    return shown;
}

DeviceDef *InnovateMTSExtConfig::deviceDef(const QString &type)
{
    const auto it = deviceDefs.find(type);
    return it == deviceDefs.end() ? nullptr : &*it;
}

bool InnovateMTSExtConfig::writeInputConfigs(const QByteArray &bytes)
{
    SafeFile file(inputConfigPath, SafeFile::CreateFolder);
    if (!file.write(bytes)) {
        LOG4CPLUS_ERROR_FMT(logger, "can't open file error: %s", KELVO_QS(file.errorString()));
        // writeError keeps the reason for the caller, since the method itself only answers false.
        writeError = inputConfigPath + QStringLiteral(" cannot be written: ") + file.errorString();
        return false;
    }
    return true;
}

bool InnovateMTSExtConfig::updateSensorConfg(const InputConfigItem &, const InputConfigItem &item)
{
    writeError.clear();
    QDomDocument doc;
    QString error;
    // The file is parsed from disk rather than rebuilt from memory, so inputs and devices that
    // load() left out are written back unchanged.
    if (parseFile(inputConfigPath, doc, &error) != Parse::Ok) {
        LOG4CPLUS_ERROR_FMT(logger, "input config: %s: %s; left as it is", KELVO_QS(inputConfigPath),
                            KELVO_QS(error));
        writeError = inputConfigPath + QStringLiteral(" does not read: ") + error;
        return false;
    }
    bool changed = false;
    for (const QDomElement &device : childElements(doc.documentElement())) {
        const QString prefix = device.attribute(QStringLiteral("SensorPrefix"));
        LOG4CPLUS_DEBUG_FMT(logger, "SensorPrefix:%s", KELVO_QS(prefix));
        if (prefix != item.deviceName)
            continue;
        for (const QDomElement &input : childElements(device)) {
            if (input.tagName() != QLatin1String("input"))
                continue;
            const QList<QDomElement> parts = childElements(input);
            bool numbered = false;
            // An input is matched by its number. One with fewer than two parts, or with no number,
            // is skipped.
            if (parts.size() < 2 || integer(parts.at(0).text(), &numbered) != item.inputNumber || !numbered)
                continue;
            QDomElement config = parts.at(1);
            setText(config, item.function);
            qDebug() << "current unitNum:" << config.attribute(QStringLiteral("unitNum"));
            // Without a unit in item, the element's existing unitNum attribute stays as it is.
            if (item.unitNum != UnitConverter::NoUnit)
                config.setAttribute(QStringLiteral("unitNum"), item.unitNum);
            changed = true;
            // Only the first matching input of a device is changed. The outer loop goes on, so
            // every device element with the same prefix gets its own match changed.
            break;
        }
    }
    if (!changed) {
        LOG4CPLUS_WARN_FMT(logger, "no input %d of %s in %s: nothing written", item.inputNumber,
                           KELVO_QS(item.deviceName), KELVO_QS(inputConfigPath));
        writeError = QStringLiteral("%1 has no input %2 of %3").arg(inputConfigPath).arg(item.inputNumber).arg(item.deviceName);
        return false;
    }
    // The document is serialised with an indent of 1 and written only when an input was changed.
    if (!writeInputConfigs(doc.toByteArray(1)))
        return false;
    emit inputConfigChanged();
    return true;
}

bool InnovateMTSExtConfig::addNewConfig(const QString &name, const QString &type)
{
    writeError.clear();
    QDomDocument doc;
    QString error;
    switch (parseFile(inputConfigPath, doc, &error)) {
    case Parse::Ok:
        break;
    case Parse::Missing:
        LOG4CPLUS_INFO_FMT(logger, "can't open file error: %s; a new one is made", KELVO_QS(inputConfigPath));
        // A missing file starts a new document with an empty InputConfigs root, which the new
        // device is then appended to.
        doc = QDomDocument();
        doc.appendChild(doc.createElement(QStringLiteral("InputConfigs")));
        break;
    case Parse::Broken:
        LOG4CPLUS_ERROR_FMT(logger, "input config: %s: %s; left as it is", KELVO_QS(inputConfigPath),
                            KELVO_QS(error));
        writeError = inputConfigPath + QStringLiteral(" does not read: ") + error;
        return false;
    }
    const DeviceDef *def = deviceDef(type);
    if (!def) {
        LOG4CPLUS_WARN_FMT(logger, "no device definition of type '%s': no configuration for %s", KELVO_QS(type),
                           KELVO_QS(name));
        writeError = QStringLiteral("no device definition of type '%1'").arg(type);
        return false;
    }
    QDomElement root = doc.documentElement();
    // The duplicate check runs against the file on disk, so it also catches a device that load()
    // left out, for example one with no known input.
    for (const QDomElement &device : childElements(root)) {
        if (device.attribute(QStringLiteral("SensorPrefix")) == name) {
            LOG4CPLUS_DEBUG_FMT(logger, "%s is configured already", KELVO_QS(name));
            writeError = name + QStringLiteral(" is configured already");
            return false;
        }
    }
    QDomElement config = doc.createElement(QStringLiteral("InputConfig"));
    config.setAttribute(QStringLiteral("SensorPrefix"), name);
    config.setAttribute(QStringLiteral("devType"), type);
    int number = 0;
    // Inputs are numbered from 1 in the order defaultFunc iterates, not by its keys.
    for (auto it = def->defaultFunc.constBegin(); it != def->defaultFunc.constEnd(); ++it) {
        QDomElement input = doc.createElement(QStringLiteral("input"));
        QDomElement num = doc.createElement(QStringLiteral("number"));
        num.appendChild(doc.createTextNode(QString::number(++number)));
        QDomElement func = doc.createElement(QStringLiteral("config"));
        func.appendChild(doc.createTextNode(it.value()));
        if (const SensorDef *sensor = sensorDef(it.value())) {
            // A negative code writes no unitNum attribute, so a later load gives that input no
            // unit.
            const int code = converter.unitCode(sensor->unit);
            if (code >= 0)
                func.setAttribute(QStringLiteral("unitNum"), code);
        }
        input.appendChild(num);
        input.appendChild(func);
        config.appendChild(input);
    }
    root.appendChild(config);
    const QByteArray bytes = doc.toByteArray(1);
    if (!writeInputConfigs(bytes))
        return false;
    emit inputConfigChanged();
    LOG4CPLUS_DEBUG_FMT(logger, "xml:%s", bytes.constData());
    LOG4CPLUS_DEBUG(logger, "<addNewConfig");
    return true;
}

// Emits the change signal without writing anything, so listeners re-read the files as they are.
void InnovateMTSExtConfig::notifyInputConfigChanged()
{
    emit inputConfigChanged();
}

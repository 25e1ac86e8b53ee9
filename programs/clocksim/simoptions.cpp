/*
 * Builds the simulator's options from the command line. Parsing comes first, then help and
 * version, then the values are checked one after another, and the first problem ends the work with
 * a message in error. Options already stored by then stay stored, so the result is meant for use
 * only after a true return. Records read from a file come before generated ones.
 */
#include "simoptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

namespace {

// Empty parts are skipped and duplicates merge, so "3, 5,,3" gives the set of 3 and 5. A part that
// is not a number from 1 up ends the parse, with the numbers before it already inserted.
bool parseList(const QString& text, QSet<int>& numbers) {
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 1)
            return false;
        numbers.insert(n);
    }
    return true;
}

bool readRecords(const QString& path, QByteArrayList& records, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("impossible de lire le fichier des enregistrements %1 : %2")
                    .arg(path, file.errorString());
        return false;
    }
    // Splitting at LF and dropping one CR accepts both Unix and Windows line ends. Blank lines and
    // lines starting with # are not records; spaces within a line are kept as part of the data.
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        records.append(line);
    }
    return true;
}

// The number runs from 1000 to 9999 and then starts again, and the time moves on a minute per
// record and wraps after 1440. Index 1505 gives number 2505 and minute 65, so the record is "@2505
// 03030501050".
QByteArrayList generatedRecords(int count) {
    QByteArrayList records;
    for (int i = 0; i < count; ++i) {
        const int minutes = i % (24 * 60);
        // The padding to two digits keeps the records at one fixed length.
        records.append("@" + QByteArray::number(1000 + i % 9000) + " 030305" +
                       QByteArray::number(minutes / 60).rightJustified(2, '0') +
                       QByteArray::number(minutes % 60).rightJustified(2, '0') + "0");
    }
    return records;
}

}  // namespace

bool parseSimOptions(const QStringList& arguments, SimOptions& options, QString& error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Plays a time clock on a pseudo-terminal (its path is printed first) or on a serial device.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption device("device", "Serve on this serial device instead of a new pseudo-terminal.",
                                    "path");
    const QCommandLineOption records("records", "Punch records to serve: one packet's data per line.",
                                     "file");
    const QCommandLineOption generate("generate", "Serve n generated punch records of kind @.", "n");
    const QCommandLineOption received(
        "received", "Append every packet received (one per line) and <EOT> to this file.", "file");
    const QCommandLineOption baud("baud", "Pace the bytes in both directions as on a line at this rate.",
                                  "rate");
    const QCommandLineOption modem("modem",
                                   "Answer modem commands (ATZ, AT, ATDT) before the clock protocol.");
    const QCommandLineOption connect("connect-text", "The reply to the dial command (default CONNECT 1200).",
                                     "text");
    const QCommandLineOption wrongBcc("wrong-bcc", "Record answers sent with a wrong check byte.", "list");
    const QCommandLineOption lowBcc("low-bcc", "Record answers sent with a check byte below 0x30.", "list");
    const QCommandLineOption noise("noise", "Record answers preceded by noise and a stray ACK.", "list");
    const QCommandLineOption silent("silent", "ENQs left unanswered (by answer number).", "list");
    const QCommandLineOption longPacket("long-packet", "Record answers replaced by a 256-byte packet.",
                                        "list");
    const QCommandLineOption resend("resend-on-nak",
                                    "Send a refused record again at once on NAK (default: at the next ENQ).");
    const QCommandLineOption noAnswer("no-answer", "Answer nothing at all.");
    const QCommandLineOption sessions("sessions",
                                      "End after n dialogues closed by EOT (default 1, 0 = never).", "n");
    // An option must be registered here before parsing, or the parser rejects it as unknown.
    parser.addOptions({device, records, generate, received, baud, modem, connect, wrongBcc, lowBcc, noise,
                       silent, longPacket, resend, noAnswer, sessions});
    // parse() reports back, where process() would print and end the program by itself; the caller
    // chooses the stream and the exit status.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    // Looked at before the values, so a request for help is answered even beside a bad --baud or
    // an unreadable records file.
    if (parser.isSet("help")) {
        error = parser.helpText();
        return false;
    }
    if (parser.isSet("version")) {
        // Both come from the application object, so the caller has to set the name and version
        // before parsing.
        error = QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion();
        return false;
    }
    options.device = parser.value(device);
    if (parser.isSet(records) && !readRecords(parser.value(records), options.records, error))
        return false;
    bool ok = true;
    if (parser.isSet(generate)) {
        const int n = parser.value(generate).toInt(&ok);
        // Zero is accepted and adds no records; with no records file either, the first enquiry is
        // then answered with SUB.
        if (!ok || n < 0) {
            error = QStringLiteral("--generate attend un nombre d'enregistrements, pas %1")
                        .arg(parser.value(generate));
            return false;
        }
        // Appended, so --records and --generate can be combined.
        options.records += generatedRecords(n);
    }
    options.receivedFile = parser.value(received);
    if (parser.isSet(baud)) {
        options.baud = parser.value(baud).toInt(&ok);
        // An explicit 0 is refused, so leaving the option out is the way to run without pacing.
        if (!ok || options.baud <= 0) {
            error = QStringLiteral("--baud attend une vitesse positive, pas %1").arg(parser.value(baud));
            return false;
        }
    }
    if (parser.isSet(sessions)) {
        options.sessions = parser.value(sessions).toInt(&ok);
        // Unlike the baud rate, 0 is valid here and means that the simulator does not stop by
        // itself.
        if (!ok || options.sessions < 0) {
            error = QStringLiteral("--sessions attend un nombre de dialogues, pas %1")
                        .arg(parser.value(sessions));
            return false;
        }
    }
    options.modem = parser.isSet(modem);
    // The text goes out on the line as bytes. One that does not begin with CONNECT, such as
    // "BUSY", keeps the simulator in its modem phase.
    if (parser.isSet(connect))
        options.connectText = parser.value(connect).toLatin1();
    options.resendOnNak = parser.isSet(resend);
    options.noAnswer = parser.isSet(noAnswer);
    // Pairs each fault option with its set so that one loop parses them all. A new fault list
    // needs an entry here as well as in the registration above.
    const std::pair<const QCommandLineOption*, QSet<int>*> lists[] = {{&wrongBcc, &options.wrongBcc},
                                                                      {&lowBcc, &options.lowBcc},
                                                                      {&noise, &options.noise},
                                                                      {&silent, &options.silent},
                                                                      {&longPacket, &options.longPacket}};
    for (const auto& [option, set] : lists) {
        // An option that was not given leaves its set empty, so that fault does not occur.
        if (parser.isSet(*option) && !parseList(parser.value(*option), *set)) {
            error = QStringLiteral("--%1 attend des numéros à partir de 1 séparés par des virgules, pas %2")
                        .arg(option->names().first(), parser.value(*option));
            return false;
        }
    }
    return true;
}

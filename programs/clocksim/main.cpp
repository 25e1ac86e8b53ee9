/*
 * Turns the command line into options, opens the line, prints its path and runs the simulator on
 * its descriptor until the dialogues are done.
 */
#include <QCoreApplication>
#include <cstdio>

#include "clockprotocol/packetcodec.h"
#include "clocksimulator.h"
#include "simline.h"
#include "simoptions.h"

using namespace chronodex::clock;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("clocksim");
    QCoreApplication::setApplicationVersion(QStringLiteral(CHRONODEX_VERSION));
    SimOptions options;
    QString error;
    // Help and version also come back as false with their text in error, so the arguments are
    // looked at again to choose standard output and status 0 instead of standard error and 2.
    if (!parseSimOptions(app.arguments(), options, error)) {
        const QStringList& args = app.arguments();
        const bool help = args.contains("--help") || args.contains("-h") || args.contains("--version") ||
                          args.contains("-v");
        std::fprintf(help ? stdout : stderr, "%s\n", qPrintable(error));
        return help ? 0 : 2;
    }
    for (const QByteArray& record : options.records) {
        // This is a warning only; the record is still served.
        if (CalculateBCC(record) < 0x30)
            std::fprintf(
                stderr,
                "clocksim: l'enregistrement %s a un octet de contrôle sous 0x30 ; l'ordinateur le refuse\n",
                record.constData());
    }
    SimLine line;
    const bool opened = options.device.isEmpty() ? line.openPseudoTerminal(error)
                                                 : line.openDevice(options.device, options.baud, error);
    if (!opened) {
        std::fprintf(stderr, "clocksim: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(line.path()));
    // Standard output is block-buffered when it is a pipe, so a program waiting for the path would
    // not see it without the flush.
    std::fflush(stdout);
    ClockSimulator simulator(line.fd(), options);
    return simulator.run();
}

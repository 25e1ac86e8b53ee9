#include "cliparser.h"

#include "clicommand.h"
#include "clilanguage.h"

CliParser::CliParser(QString command, QString usage)
    : m_command(std::move(command)), m_usage(std::move(usage)) {
    // "-abc" is no bundle of letters: a single dash introduces a whole name, as "--" does.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
}

void CliParser::addFlag(const QString& name) {
    m_parser.addOption(QCommandLineOption(name));
}

void CliParser::addValueOption(const QString& name) {
    m_parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    m_valueOptions << name;
}

void CliParser::setPositionals(int min, int max, QString missing) {
    m_minPositionals = min;
    m_maxPositionals = max;
    m_missing = std::move(missing);
}

std::optional<int> CliParser::parse(const QStringList& args) {
    const QByteArray command = m_command.toUtf8();
    cliSetJson(args.contains(QLatin1String("--json")));
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        cliSetJson(false);
        cliOut() << m_usage;
        cliOut().flush();
        return 0;
    }
    if (!m_parser.parse(QStringList{m_command} + args)) {
        if (!m_parser.unknownOptionNames().isEmpty()) {
            const QString name = m_parser.unknownOptionNames().first();
            return cliUsageError(
                command.constData(),
                cliText("option inconnue %1", "unknown option %1")
                    .arg((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name));
        }
        // QCommandLineParser's other faults: a value option last without its value, a flag given a value.
        for (const QString& name : std::as_const(m_valueOptions))
            if (!args.isEmpty() &&
                (args.last() == QLatin1String("--") + name || args.last() == QLatin1String("-") + name))
                return cliUsageError(command.constData(),
                                     cliText("--%1 demande une valeur", "--%1 needs a value").arg(name));
        for (const QString& arg : args)
            if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('=')) &&
                !m_valueOptions.contains(arg.mid(2).section(QLatin1Char('='), 0, 0)))
                return cliUsageError(command.constData(),
                                     cliText("%1 ne prend pas de valeur", "%1 takes no value")
                                         .arg(arg.section(QLatin1Char('='), 0, 0)));
        return cliUsageError(command.constData(), m_parser.errorText());
    }
    // A value that looks like an option is an option given without its own value before it.
    for (const QString& name : std::as_const(m_valueOptions))
        for (const QString& value : m_parser.values(name))
            if (cliLooksLikeOption(value))
                return cliOptionLikeValue(command.constData(), QStringLiteral("--") + name, value);
    const QStringList positional = m_parser.positionalArguments();
    if (m_maxPositionals >= 0 && positional.size() > m_maxPositionals)
        return cliUsageError(
            command.constData(),
            cliText("argument en trop : %1", "unexpected argument %1").arg(positional.at(m_maxPositionals)));
    if (positional.size() < m_minPositionals)
        return cliUsageError(
            command.constData(),
            m_missing.isEmpty() ? cliText("il manque un argument", "an argument is missing") : m_missing);
    return std::nullopt;
}

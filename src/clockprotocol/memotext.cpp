/*
 * Turns clock bytes, program texts and link result codes into text on a TextSink. ShowChar and
 * both ShowText overloads end in showChars, differing in the predicate that decides which
 * characters survive; ShowLine adds the line end, and ShowLinkError builds its output from
 * ShowLine. No state is kept between calls: the unfinished last line lives in the sink, so
 * consecutive calls continue it.
 */
#include "memotext.h"

#include "linkresult.h"
#include "serialport.h"
#include "textsink.h"

namespace chronodex::clock {

namespace {

// Appends the run gathered so far and starts a new line where the text has LF.
template <typename Classify>
void showChars(TextSink& memo, const QString& chars, Classify printable) {
    // Gathering a run gives the sink one call per stretch of text: "AB\r\nC" becomes
    // appendText("AB"), newLine(), appendText("C").
    QString run;
    for (QChar c : chars) {
        // LF and CR are tested before the predicate, which would otherwise turn them into spaces.
        if (c == '\n') {
            if (!run.isEmpty())
                memo.appendText(run);
            run.clear();
            memo.newLine();
        } else if (c == '\r') {
            continue;
        } else {
            run += printable(c) ? c : QChar(' ');
        }
    }
    // Text without a final LF stays on the open line for the next call to extend.
    if (!run.isEmpty())
        memo.appendText(run);
}

bool printableByte(QChar c) {
    return c.unicode() >= 32 && c.unicode() <= 126;
}

// Tests single UTF-16 units, so a character stored as a surrogate pair shows as two spaces.
bool printableChar(QChar c) {
    return c.isPrint() && c.unicode() != 127;
}

}  // namespace

void ShowChar(TextSink& memo, char c) {
    ShowText(memo, QByteArray(1, c));
}

void ShowText(TextSink& memo, const QByteArray& bytes) {
    // Bytes from a clock are 8-bit: only 32..126 count as printable.
    showChars(memo, QString::fromLatin1(bytes), printableByte);
}

void ShowText(TextSink& memo, const QString& text) {
    showChars(memo, text, printableChar);
}

void ShowLine(TextSink& memo, const QString& text) {
    ShowText(memo, text);
    memo.newLine();
}

QString linkErrorText(int code) {
    switch (code) {
        case -1:
            return QStringLiteral("Mauvais port de communication");
        case -2:
            return QStringLiteral("Impossible à ouvrir le port de communication");
        case -3:
            return QStringLiteral("Port de communication déjà ouvert");
        case -4:
            return QStringLiteral("Problème à allouer la mémoire");
        case -5:
            return QStringLiteral("Erreur dans les paramètres");
        case -10:
            return QStringLiteral("Erreur équipement");
        case -11:
            return QStringLiteral("Largeur des mots non-supportés");
        case -12:
            return QStringLiteral("Vitesse de communication non-supportés");
        case -101:
            return QStringLiteral("Paramètre hors limites");
        case -102:
            return QStringLiteral("Problème de fichier DLL");
        case LinkResult::Refused:
            return QStringLiteral("Paquet de l'horloge refusé ou sans réponse");
        case LinkResult::PacketTooLong:
            return QStringLiteral("Paquet de l'horloge trop long");
        default:
            // The number keeps an unlisted code traceable: -7 gives "Erreur inconnue -7."
            return QStringLiteral("Erreur inconnue") + QString::asprintf(" %d.", code);
    }
}

bool ShowLinkError(TextSink& memo, int code, SerialPort& port) {
    if (code >= 0)
        return false;
    // Must come before linkErrorText, which has no case for this code and would call it unknown;
    // the port supplies both text and number.
    if (code == LinkResult::SystemError) {
        QString systemText;
        const int number = port.winError(systemText);
        // The cut to 119 characters happens before LF and CR are handled, so those count towards
        // it.
        ShowLine(memo, systemText.left(119));
        ShowLine(memo, QStringLiteral("Win32 error") + QString::asprintf(" %d.", number));
        return true;
    }
    ShowLine(memo, linkErrorText(code));
    return true;
}

}  // namespace chronodex::clock

#include "menumnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace chronodex::ui {

namespace {

// The key that reaches a character: a to z and digits. A menu compares the key typed with the
// marked character itself, so an accented letter is reached by no key of its own.
QChar keyOf(QChar c) {
    const QChar lower = c.toLower();
    return (lower >= QLatin1Char('a') && lower <= QLatin1Char('z')) ||
                   (lower >= QLatin1Char('0') && lower <= QLatin1Char('9'))
               ? lower
               : QChar();
}

// The plain letter under an accented one ("É" gives e), or a null character.
QChar baseLetterOf(QChar c) {
    const QString folded = QString(c).normalized(QString::NormalizationForm_D);
    return folded.isEmpty() ? QChar() : keyOf(folded.at(0));
}

// Position of the marked character in `caption`, or -1.
int markedPosition(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        // A doubled ampersand is a literal one: skip both, so "R&&D" has no mark.
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return -1;
}

QList<QAction*> visibleActions(const QWidget* menu) {
    QList<QAction*> out;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a;
    return out;
}

void assignTo(const QList<QAction*>& actions) {
    QStringList captions;
    for (QAction* a : actions)
        captions << a->text();
    const QStringList marked = withMnemonics(captions);
    for (int i = 0; i < actions.size(); ++i) {
        actions[i]->setText(marked[i]);
        if (QMenu* sub = actions[i]->menu())
            assignMnemonics(sub);
    }
}

}  // namespace

QString withoutMnemonic(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        // Drops the ampersand and keeps what follows, so "&&" becomes "&"; a lone one at the end
        // is kept.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption.at(i);
    }
    return out;
}

QStringList withMnemonics(const QStringList& captions) {
    QSet<QChar> taken;
    QList<int> chosen(captions.size(), -1);  // position in the plain caption
    QStringList plain;
    for (const QString& c : captions)
        plain << withoutMnemonic(c);

    // Marks already in a caption come first, in menu order.
    for (int i = 0; i < captions.size(); ++i) {
        const int at = markedPosition(captions[i]);
        if (at < 0)
            continue;
        const int plainAt = int(withoutMnemonic(captions[i].left(at - 1)).size());
        const QChar key = keyOf(plain[i].at(plainAt));
        if (!key.isNull() && !taken.contains(key)) {
            taken.insert(key);
            chosen[i] = plainAt;
        }
    }
    auto tryAt = [&](int i, int pos) {
        const QChar key = keyOf(plain[i].at(pos));
        if (key.isNull() || taken.contains(key))
            return false;
        taken.insert(key);
        chosen[i] = pos;
        return true;
    };
    // First every caption tries the starts of its words, so that a caption further down keeps
    // its initial from a caption above that can do with any letter. A word that starts with an
    // accented letter takes the same plain letter further on ("Étiqu&ettes" is reached with e).
    for (int i = 0; i < captions.size(); ++i) {
        const QString& text = plain[i];
        for (int pos = 0; pos < text.size() && chosen[i] < 0; ++pos) {
            if (pos > 0 && text.at(pos - 1).isLetterOrNumber())
                continue;
            if (tryAt(i, pos))
                break;
            const QChar base = keyOf(text.at(pos)).isNull() ? baseLetterOf(text.at(pos)) : QChar();
            if (base.isNull() || taken.contains(base))
                continue;
            for (int later = pos + 1; later < text.size(); ++later)
                if (keyOf(text.at(later)) == base && tryAt(i, later))
                    break;
        }
    }
    for (int i = 0; i < captions.size(); ++i)
        for (int pos = 0; pos < plain[i].size() && chosen[i] < 0; ++pos)
            tryAt(i, pos);

    QStringList out;
    for (int i = 0; i < captions.size(); ++i) {
        QString text = plain[i];
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (chosen[i] >= 0) {
            // Literal ampersands before the chosen letter were doubled.
            const int shift = int(plain[i].left(chosen[i]).count(QLatin1Char('&')));
            text.insert(chosen[i] + shift, QLatin1Char('&'));
        }
        out << text;
    }
    return out;
}

void assignMnemonics(QMenuBar* bar) {
    assignTo(visibleActions(bar));
}

void assignMnemonics(QMenu* menu) {
    assignTo(visibleActions(menu));
}

}  // namespace chronodex::ui

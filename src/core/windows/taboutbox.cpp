/*
 * Builds the about box completely in its constructor, as one column of texts with a row of buttons
 * below, and then fixes its size. versionText is static, so the version can be had without making
 * a dialog. OK closes the box; Imprimer prints it and leaves it open.
 */
#include "taboutbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include "ui/printwindow.h"
#include "ui/uicolors.h"

#ifndef CHRONODEX_VERSION_MAJOR
#define CHRONODEX_VERSION_MAJOR 0
#define CHRONODEX_VERSION_MINOR 0
#define CHRONODEX_VERSION_PATCH 0
#define CHRONODEX_VERSION_BUILD 0
#endif

namespace chronodex::core {

QString TAboutBox::versionText() {
    return QString::asprintf("%d.%d.%d.%d", CHRONODEX_VERSION_MAJOR, CHRONODEX_VERSION_MINOR,
                             CHRONODEX_VERSION_PATCH, CHRONODEX_VERSION_BUILD);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("À propos"));
    ui::paintBackground(this, ui::lightBlue());
    auto* column = new QVBoxLayout(this);
    auto* product = new QLabel(QStringLiteral("Chronodex"), this);
    QFont f = product->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    product->setFont(f);
    column->addWidget(product);
    column->addWidget(new QLabel(versionText(), this));
    auto* comment = new QLabel(
        QStringLiteral("Système de poinçon electronique pour calculer les heures travaillées des employées."),
        this);
    comment->setWordWrap(true);
    column->addWidget(comment);
    // The old box named the Windows version here; this one names the running system.
    column->addWidget(new QLabel(QStringLiteral("Version Windows - ") + QSysInfo::prettyProductName(), this));
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("Imprimer"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(ok);
    column->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, [this] { ui::printWindowImage(this); });
    // Comes after the layout is filled, because sizeHint is taken from its contents. A hint of 300
    // by 200 becomes 380 by 200; one wider than 380 is kept.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

}  // namespace chronodex::core

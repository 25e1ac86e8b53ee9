// createalias DATAFOLDER EXPORTFOLDER: makes the aliases QTA and QTA Export when missing.
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "core/aliascreation.h"
#include "db/installationsettings.h"
#include "ui/windowedapplication.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    chronodex::ui::setUpWindowedApplication(app, QStringLiteral("createalias"));
    QApplication::setApplicationDisplayName(QStringLiteral("Create Alias QTA"));
    const QStringList params = app.arguments().mid(1);
    if (params.size() != 2) {
        // Nothing is made; the empty window stays until the user closes it.
        QWidget form;
        form.setObjectName(QStringLiteral("FormAlias"));
        form.setWindowTitle(QStringLiteral("FormAlias"));
        form.show();
        return app.exec();
    }
    chronodex::db::AliasStore aliases(chronodex::db::installationSettingsPath());
    if (!chronodex::core::createMissingAliases(aliases, params[0], params[1]))
        QMessageBox::information(nullptr, QApplication::applicationDisplayName(),
                                 QStringLiteral("BDE non trouvé"));
    return 0;
}

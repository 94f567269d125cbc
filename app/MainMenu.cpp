#include "MainMenu.h"

#include "FormHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* Item(QMenu* menu, const char* name, const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

QMenu* Menu(QMenuBar& bar, const char* name) {
    QMenu* menu = bar.addMenu(QString());
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

} // namespace

MainMenu::MainMenu(QMenuBar& bar) : QObject(&bar) {
    bar.setObjectName(QStringLiteral("MainMenu1"));
    Datei = Menu(bar, "Datei");
    Init1 = Item(Datei, "Init1");
    Kommunikationschliessen1 = Item(Datei, "Kommunikationschliessen1");
    Datei->addSeparator();
    Beenden1 = Item(Datei, "Beenden1");

    Tools = Menu(bar, "Tools");
    Bussuche1 = Item(Tools, "Bussuche1", QKeySequence(Qt::CTRL | Qt::Key_F1));
    Optionen1 = Item(Tools, "Optionen1", QKeySequence(Qt::CTRL | Qt::Key_F2));
    Trace1 = Item(Tools, "Trace1", QKeySequence(Qt::CTRL | Qt::Key_F3));
    Language1 = Tools->addMenu(QString());
    Language1->setObjectName(QStringLiteral("Language1"));
    English1 = Item(Language1, "English1");
    Deutsch1 = Item(Language1, "Deutsch1");
    // The program checks the items itself; with a stored language other than 0 and 1 neither is.
    auto* languages = new QActionGroup(this);
    languages->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* item : {English1, Deutsch1}) {
        item->setCheckable(true);
        languages->addAction(item);
    }

    Hilfe = Menu(bar, "Hilfe");
    TrelvikHilfe1 = Item(Hilfe, "TrelvikHilfe1", QKeySequence(Qt::Key_F1));
    Hilfe->addSeparator();
    Info1 = Item(Hilfe, "Info1");
    retranslate();
}

void MainMenu::retranslate() {
    Datei->setTitle(MainText("Datei"));
    Init1->setText(MainText("Kommunikation öffnen"));
    Kommunikationschliessen1->setText(MainText("Kommunikation schliessen"));
    Beenden1->setText(MainText("Beenden"));
    Tools->setTitle(MainText("Tools"));
    Bussuche1->setText(MainText("Net scan..."));
    Optionen1->setText(MainText("Interface Einstellungen..."));
    Trace1->setText(MainText("Trace..."));
    Language1->setTitle(MainText("Sprache"));
    English1->setText(QStringLiteral("English"));
    Deutsch1->setText(QStringLiteral("Deutsch"));
    Hilfe->setTitle(MainText("Hilfe"));
    TrelvikHilfe1->setText(MainText("Trelvik-Hilfe"));
    Info1->setText(MainText("Info..."));
}

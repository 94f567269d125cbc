#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

// The main window's menu MainMenu1: "Datei", "Tools" and "Hilfe" with their items.
class MainMenu : public QObject {
    Q_OBJECT

public:
    explicit MainMenu(QMenuBar& bar);

    void retranslate();

    QMenu* Datei;
    QAction* Init1;
    QAction* Kommunikationschliessen1;
    QAction* Beenden1;
    QMenu* Tools;
    QAction* Bussuche1;
    QAction* Optionen1;
    QAction* Trace1;
    QMenu* Language1;
    QAction* English1;
    QAction* Deutsch1;
    QMenu* Hilfe;
    QAction* TrelvikHilfe1;
    QAction* Info1;
};

#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

// A titled group of radio items with one item index (-1 = none chosen).
class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    void setItemTexts(const QStringList& items);

signals:
    // The user chose an item (not emitted by setItemIndex).
    void itemClicked(int index);

private:
    QButtonGroup* buttons_;
    QVBoxLayout* layout_;
};

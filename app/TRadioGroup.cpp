/*
 * Builds a titled box of radio buttons whose QButtonGroup ids are their item positions, so one
 * index addresses an item in every method.
 */
#include "TRadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(6, 2, 6, 2);
    layout_->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_->addButton(button, i);
        layout_->addWidget(button);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::itemClicked);
}

int TRadioGroup::itemIndex() const {
    return buttons_->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    QAbstractButton* button = buttons_->button(index);
    if (button) {
        button->setChecked(true);
        return;
    }
    // No item: the group must allow an empty choice for a moment to clear it.
    buttons_->setExclusive(false);
    for (QAbstractButton* item : buttons_->buttons()) {
        item->setChecked(false);
    }
    buttons_->setExclusive(true);
}

int TRadioGroup::count() const {
    return static_cast<int>(buttons_->buttons().size());
}

void TRadioGroup::setItemTexts(const QStringList& items) {
    // Texts beyond the existing buttons are ignored, and a shorter list leaves the later buttons'
    // texts as they were.
    for (int i = 0; i < items.size(); ++i) {
        if (QAbstractButton* button = buttons_->button(i)) {
            button->setText(items[i]);
        }
    }
}

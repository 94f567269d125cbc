#pragma once

#include <QCache>
#include <QStaticText>
#include <QString>
#include <QStyledItemDelegate>

// Paints the trace's cells as the style does, but lays out each text once and keeps it for the
// next paints. A view following the end repaints mostly rows it painted a moment ago, and laying
// out their text again was most of what the open trace window cost.
class TraceCellDelegate : public QStyledItemDelegate {
public:
    // Enough for a few screens of rows in every column.
    static constexpr int kKeptTexts = 1024;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const QStaticText& laidOut(const QString& text, const QFont& font) const;

    mutable QCache<QString, QStaticText> texts_{kKeptTexts};
};

/*
 * Paints each trace cell in two steps. First the style draws the item with its text removed. Then
 * the delegate draws the text itself from a QStaticText that was laid out once and kept in a cache
 * keyed by the text. paint() asks laidOut() for the prepared text on every call. laidOut() returns
 * the cached entry or prepares a new one and hands it to the cache, which then owns it.
 */
#include "TraceCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <utility>

void TraceCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // Taking the text out of the option makes CE_ItemViewItem draw no text of its own; otherwise
    // the text would appear twice.
    const QString text = std::exchange(cell.text, QString());
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus frame as every item view has them.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (text.isEmpty()) {
        return;
    }
    // Picks the palette group the way the style does, so the text colour follows a disabled widget
    // or an unfocused window.
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
    const bool selected = cell.state & QStyle::State_Selected;
    // The margin the style leaves on either side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    painter->save();
    painter->setClipRect(cell.rect, Qt::IntersectClip);
    painter->setFont(cell.font);
    painter->setPen(
        cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const QStaticText& laid = laidOut(text, cell.font);
    // Centres the text vertically: a cell 20 pixels high with text 14 high puts the text 3 pixels
    // below the cell's top.
    const QPointF at(cell.rect.left() + margin,
                     cell.rect.top() + (cell.rect.height() - laid.size().height()) / 2);
    painter->drawStaticText(at, laid);
    painter->restore();
}

const QStaticText& TraceCellDelegate::laidOut(const QString& text, const QFont& font) const {
    if (QStaticText* kept = texts_.object(text)) {
        return *kept;
    }
    // The cache takes ownership and may delete an entry on a later insert, so the returned
    // reference is used before the next laidOut call.
    auto* laid = new QStaticText(text);
    laid->setTextFormat(Qt::PlainText);
    laid->prepare(QTransform(), font);
    texts_.insert(text, laid);
    return *laid;
}
